/*
 * Implements each question of Dialogs with the toolkit's standard dialogs, plus one form built
 * here to choose a folder and a file pattern. The file dialogs start in StartFolder(). A cancelled
 * or empty choice comes back as std::nullopt, so callers test the optional rather than an empty
 * string.
 */
#include "ui/dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QMessageBox>

namespace vornel {

std::optional<QString> QtDialogs::SaveFileName(QWidget* parent) {
  // DontConfirmOverwrite: picking an existing file asks nothing here, and the name is returned as
  // chosen.
  const QString name = QFileDialog::getSaveFileName(parent, QString(), StartFolder(), QString(), nullptr,
                                                    QFileDialog::DontConfirmOverwrite);
  if (name.isEmpty()) return std::nullopt;
  return name;
}

std::optional<QStringList> QtDialogs::OpenFileNames(QWidget* parent, const QString& filter) {
  const QStringList names = QFileDialog::getOpenFileNames(parent, QString(), StartFolder(), filter);
  if (names.isEmpty()) return std::nullopt;
  return names;
}

std::optional<Dialogs::FolderChoice> QtDialogs::ChooseFolder(QWidget* parent, const QString& title,
                                                             const QString& pattern) {
  // The dialog is on the stack; the widgets and layouts created with it as parent are deleted with
  // it when the function returns.
  QDialog dialog(parent);
  dialog.setObjectName("AddFolderDlg");
  dialog.setWindowTitle(title);
  auto* form = new QFormLayout(&dialog);
  auto* folder = new QLineEdit(StartFolder(), &dialog);
  folder->setObjectName("AddFolderEdit");
  folder->setMinimumWidth(380);
  auto* browse = new QPushButton(QObject::tr("Browse..."), &dialog);
  auto* row = new QHBoxLayout;
  row->addWidget(folder);
  row->addWidget(browse);
  form->addRow(QObject::tr("Folder:"), row);
  auto* filter = new QLineEdit(pattern, &dialog);
  filter->setObjectName("AddFolderPattern");
  filter->setToolTip(QObject::tr("Files whose name matches, such as *.c or test_*; with a / the path below the folder, "
                                 "such as src/**/*.c"));
  form->addRow(QObject::tr("Pattern:"), filter);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  form->addRow(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // The browser starts at the folder typed so far; a cancelled browse returns an empty string and
  // leaves the typed folder unchanged.
  QObject::connect(browse, &QPushButton::clicked, &dialog, [&] {
    const QString chosen = QFileDialog::getExistingDirectory(&dialog, title, folder->text());
    if (!chosen.isEmpty()) folder->setText(chosen);
  });
  // OK with an empty folder field counts as a cancel; the pattern may be empty and is returned as
  // typed.
  if (dialog.exec() != QDialog::Accepted || folder->text().isEmpty()) return std::nullopt;
  return FolderChoice{folder->text(), filter->text()};
}

std::optional<QString> QtDialogs::OpenFileName(QWidget* parent, const QString& title) {
  // A QFileDialog object in AnyFile mode is used so the name of a file that does not exist can be
  // typed and accepted.
  QFileDialog dialog(parent, title, StartFolder());
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first();
}

bool QtDialogs::AskYesNo(QWidget* parent, const QString& caption, const QString& text) {
  // Yes is the default button; any result other than Yes, including closing the box, gives false.
  return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
         QMessageBox::Yes;
}

Dialogs::Answer QtDialogs::AskYesNoCancel(QWidget* parent, const QString& caption, const QString& text) {
  switch (QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                QMessageBox::Yes)) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    // Every result other than Yes and No, such as Escape or closing the box, maps to Cancel.
    default: return Answer::Cancel;
  }
}

void QtDialogs::ShowError(QWidget* parent, const QString& text) {
  // The caption is always kAppTitle; only the text comes from the caller.
  QMessageBox::critical(parent, QString::fromUtf8(kAppTitle), text);
}

}  // namespace vornel

namespace vornel {

// Only Accepted counts as OK; a rejected or closed dialog gives false.
bool QtDialogs::RunModal(QDialog& dialog) { return dialog.exec() == QDialog::Accepted; }

}  // namespace vornel
