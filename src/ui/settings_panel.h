#pragma once

#include <QWidget>
#include <array>

#include "project/workspace.h"

class QLineEdit;
class QListWidget;
class QComboBox;
class QFormLayout;
class QLabel;

namespace vornel {

class SpinField;

// The panel of the process settings (`PPanel`): each field writes the user's
// change straight into the workspace's settings.
class SettingsPanel : public QWidget {
  Q_OBJECT

 public:
  SettingsPanel(Workspace& workspace, QWidget* parent = nullptr);

  // Shows the settings and the object names as the workspace holds them.
  void Refresh();

 private:
  QLineEdit* AddLineEdit(const char* name, const char* caption, std::string ProcessSettings::*field);
  SpinField* AddSpin(const char* name, const char* caption, SpinRange range, std::string* field);

  Workspace& m_ws;
  QFormLayout* m_form;
  std::vector<std::pair<QLineEdit*, std::string ProcessSettings::*>> m_edits;
  std::vector<std::pair<SpinField*, std::string*>> m_spins;
  QListWidget* m_flags;
  QComboBox* m_entrySel;
  QLabel* m_buildOptions;
  bool m_refreshing = false;
};

}  // namespace vornel
