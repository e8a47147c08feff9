#include "ui/dialogs.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace vornel {

std::optional<QString> QtDialogs::SaveFileName(QWidget* parent) {
  const QString name = QFileDialog::getSaveFileName(parent, QString(), StartFolder(), QString(), nullptr,
                                                    QFileDialog::DontConfirmOverwrite);
  if (name.isEmpty()) return std::nullopt;
  return name;
}

std::optional<QStringList> QtDialogs::OpenFileNames(QWidget* parent) {
  const QStringList names = QFileDialog::getOpenFileNames(parent, QString(), StartFolder());
  if (names.isEmpty()) return std::nullopt;
  return names;
}

std::optional<QString> QtDialogs::OpenFileName(QWidget* parent, const QString& title) {
  QFileDialog dialog(parent, title, StartFolder());
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first();
}

bool QtDialogs::AskYesNo(QWidget* parent, const QString& caption, const QString& text) {
  return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
         QMessageBox::Yes;
}

Dialogs::Answer QtDialogs::AskYesNoCancel(QWidget* parent, const QString& caption, const QString& text) {
  switch (QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                QMessageBox::Yes)) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel;
  }
}

void QtDialogs::ShowError(QWidget* parent, const QString& text) {
  QMessageBox::critical(parent, QString::fromUtf8(kAppTitle), text);
}

}  // namespace vornel

namespace vornel {

bool QtDialogs::RunModal(QDialog& dialog) { return dialog.exec() == QDialog::Accepted; }

}  // namespace vornel
