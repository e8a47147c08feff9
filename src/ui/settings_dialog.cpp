/*
 * A modal tool dialog for the workspace's tool settings. The constructor lays out one labelled
 * line edit per setting in a two-column grid, with a browse button beside each tool path, a label
 * naming the settings file, the allow-missing check and OK/Cancel. Load copies the workspace into
 * the widgets, and Store copies them back. Store rewrites a text setting only when its field's
 * text differs from what Load showed, so bytes that Local and Bytes would not carry through
 * unchanged stay as they were.
 */
#include "ui/settings_dialog.h"

#include <QCheckBox>
#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "project/workspace.h"
#include "ui/dialogs.h"
#include "ui/path_completer.h"
#include "ui/widget_text.h"

namespace vornel {

SettingsDialog::SettingsDialog(Dialogs& dialogs, QWidget* parent) : QDialog(parent), m_dialogs(dialogs) {
  setObjectName("SetForm");
  setWindowTitle(tr("Settings"));
  setWindowFlag(Qt::Tool);
  setModal(true);

  auto* grid = new QGridLayout(this);
  // Each addRow uses two grid rows: the label on the first, across both columns, then the edit and
  // any button on the second.
  int row = 0;
  // Paths can be typed or pasted, completed from the file system.
  auto addRow = [&](const char* name, const char* caption, bool isPath, const char* buttonName,
                    const char* buttonCaption = nullptr) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromUtf8(name));
    edit->setMinimumWidth(420);
    edit->setClearButtonEnabled(isPath);
    // Kept so that Load can call Forget on each completer at every new use.
    if (isPath) m_completers.push_back(new PathCompleter(edit));
    auto* label = new QLabel(QString::fromUtf8(caption), this);
    label->setBuddy(edit);
    grid->addWidget(label, row++, 0, 1, 2);
    grid->addWidget(edit, row, 0);
    if (buttonName) {
      auto* button = new QPushButton(QString::fromUtf8(buttonCaption), this);
      button->setObjectName(QString::fromUtf8(buttonName));
      // Not auto-default, so Enter in a field reaches OK, the dialog's default button, rather than
      // a browse button that last had focus.
      button->setAutoDefault(false);
      grid->addWidget(button, row, 1);
      // The edit is captured, so each button fills its own field.
      connect(button, &QPushButton::clicked, this, [this, edit] { Browse(edit); });
    }
    ++row;
    return edit;
  };
  // Every label and button has a letter of its own; a label's letter goes to its field.
  m_clang = addRow("CLangEdit", "C&Lang path:", true, "CLangBtn", "&Browse...");
  m_clangParams = addRow("CLangParamsEdit", "CLang command line o&ptions", false, nullptr);
  // Typed rather than browsed: usually a bare name such as distcc, found in PATH.
  m_clangLauncher =
      addRow("CLangLauncherEdit", "Compiler la&uncher (such as distcc; empty for none):", false, nullptr);
  m_clangParams->setToolTip(
      tr("Given before the project's build options, which therefore win. Split into words as a shell splits them "
         "(quotes and backslashes; nothing expanded). The output path follows \"-o\", added after all options."));
  m_llvm2asm = addRow("llvm2asmEdit", "LL&VM to ASSM path:", true, "llvm2asmBtn", "Bro&wse...");
  m_llvm2asmParams = addRow("llvm2asmParamsEdit", "LLVM to ASSM parame&ters", false, nullptr);
  m_llvm2asmParams->setToolTip(tr("Given before the project's converter options; the LLVM file, \"-o\" and the "
                                  "ASSM file follow them."));
  m_assm = addRow("AssmEdit", "Asse&mbler path:", true, "AssmBtn", "Brow&se...");
  m_parallelRuns = addRow("ParallelRunsEdit", "Parallel &runs (empty or 0: one per processor):", false, nullptr);
  m_runTimeLimit = addRow("RunTimeLimitEdit", "Run time l&imit in seconds (empty or 0: no limit):", false, nullptr);
  // 0 to 1000000 stops negative numbers from being typed. Each validator is parented to its edit
  // and is deleted with it.
  for (QLineEdit* count : {m_parallelRuns, m_runTimeLimit}) count->setValidator(new QIntValidator(0, 1000000, count));
  m_editor = addRow("EditorEdit", "&Editor command (%f: the file, %l: the line; empty: the desktop's default)", false,
                    nullptr);

  // Which file these settings live in: the window and vornel read the same one.
  m_file = new QLabel(this);
  m_file->setObjectName("SettingsFileLabel");
  m_file->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_file->setWordWrap(true);
  grid->addWidget(m_file, row++, 0, 1, 2);

  m_allowMissing = new QCheckBox(tr("Build &all writes the process file even when objects are left out"), this);
  m_allowMissing->setObjectName("AllowMissingCheck");
  m_allowMissing->setToolTip(tr("Otherwise an object that cannot be read or could not join fails the build, "
                                "as without --allow-missing on the command line"));
  grid->addWidget(m_allowMissing, row++, 0, 1, 2);

  auto* ok = new QPushButton(tr("&OK"), this);
  ok->setObjectName("BitBtn2");
  ok->setDefault(true);
  auto* cancel = new QPushButton(tr("&Cancel"), this);
  cancel->setObjectName("BitBtn1");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  grid->addLayout(buttons, row, 0, 1, 2);
  // Neither button stores anything: Store is called by whoever ran the dialog.
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void SettingsDialog::Load(const Workspace& workspace) {
  for (PathCompleter* completer : m_completers) completer->Forget();
  m_clang->setText(Local(workspace.Tools.CLangPath));
  m_clangParams->setText(Local(workspace.Tools.CLangParams));
  m_clangLauncher->setText(Local(workspace.Tools.CLangLauncher));
  m_llvm2asm->setText(Local(workspace.Tools.Llvm2AsmPath));
  m_llvm2asmParams->setText(Local(workspace.Tools.Llvm2AsmParams));
  m_assm->setText(Local(workspace.Tools.AssmPath));
  m_editor->setText(Local(workspace.Tools.EditorCommand));
  // An empty SettingsFile means the settings are kept in memory only.
  m_file->setText(workspace.SettingsFile.empty()
                      ? tr("These settings are not kept in a file.")
                      : tr("Settings file: %1 (relative paths are taken from its folder)").arg(Local(workspace.SettingsFile)));
  // Zero or negative shows as an empty field, matching the captions: ParallelRuns 0 shows "", and
  // 8 shows "8".
  const auto countText = [](int n) { return n > 0 ? QString::number(n) : QString(); };
  m_parallelRuns->setText(countText(workspace.Tools.ParallelRuns));
  m_runTimeLimit->setText(countText(workspace.Tools.RunTimeLimit));
  m_allowMissing->setChecked(workspace.Tools.AllowMissingObjects);
}

void SettingsDialog::Store(Workspace& workspace) const {
  // A field the user left alone keeps its bytes, whatever the edit shows.
  const auto store = [](const QLineEdit* edit, std::string& setting) {
    // Example: a stored path that Local shows differently from its bytes, when not edited,
    // compares equal and keeps its bytes; once typed over, it is stored as Bytes of the new text.
    if (edit->text() != Local(setting)) setting = Bytes(edit->text());
  };
  store(m_clang, workspace.Tools.CLangPath);
  store(m_clangParams, workspace.Tools.CLangParams);
  store(m_llvm2asm, workspace.Tools.Llvm2AsmPath);
  store(m_llvm2asmParams, workspace.Tools.Llvm2AsmParams);
  store(m_assm, workspace.Tools.AssmPath);
  store(m_editor, workspace.Tools.EditorCommand);
  store(m_clangLauncher, workspace.Tools.CLangLauncher);
  // Empty or non-numeric text converts to 0, and max turns anything negative into 0, the "one per
  // processor" and "no limit" values.
  workspace.Tools.ParallelRuns = std::max(0, m_parallelRuns->text().toInt());
  workspace.Tools.RunTimeLimit = std::max(0, m_runTimeLimit->text().toInt());
  workspace.Tools.AllowMissingObjects = m_allowMissing->isChecked();
}

void SettingsDialog::Browse(QLineEdit* edit) {
  // A cancelled file dialog gives no path and leaves the field's text as it was.
  if (const auto path = m_dialogs.OpenFileName(this, QString())) edit->setText(*path);
}

void SettingsDialog::CLangBtnClick() { Browse(m_clang); }
void SettingsDialog::llvm2asmBtnClick() { Browse(m_llvm2asm); }
void SettingsDialog::AssmBtnClick() { Browse(m_assm); }

}  // namespace vornel
