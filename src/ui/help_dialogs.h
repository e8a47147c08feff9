#pragma once

class QDialog;
class QWidget;

namespace vornel {

// "Getting started": the first steps of a typical build.
QDialog* NewGettingStartedDialog(QWidget* parent);
// "About Vornel Manager": the program's and Qt's versions.
QDialog* NewAboutDialog(QWidget* parent);

}  // namespace vornel
