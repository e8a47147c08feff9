/*
 * Builds the two help dialogs: a scrolling rich-text page of first steps and a version box, both
 * framed by NewTextDialog with a single Close button. The dialogs are returned, not shown; they
 * are children of parent and are not deleted on close, so the same dialog can be shown again.
 */
#include "ui/help_dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "ui/dialogs.h"

#ifndef VORNEL_VERSION
// Without a version given by the build, the About box shows "unknown".
#define VORNEL_VERSION "unknown"
#endif

namespace vornel {

namespace {

// Rich text for the QTextBrowser; entities such as &gt; show as >. The menu names and shortcuts
// listed are plain text, not read from the real menus, so renaming a command or shortcut does not
// change this page.
const char* const kGettingStarted = R"(<h3>A first build</h3>
<ol>
<li><b>Settings &gt; Settings</b>: the paths of the C compiler (clang) and the assembler, and the compiler's
options.</li>
<li><b>Settings &gt; Cores collection</b>: the instruction-set files; the name on each file's ISET line is a
code configuration.</li>
<li><b>Files &gt; Create new project</b> (Ctrl+N): a name and a folder; the project opens in the tree.</li>
<li><b>Project &gt; Add C-source...</b> or <b>Add ASSM-source...</b>, or drop the files on the window; pick each
source's code configuration in the panel beside the tree.</li>
<li><b>Run &gt; CLang compile all</b> and <b>Assembler compile selected</b>: the LLVM files and the binary
objects join the tree as the tools write them.</li>
<li><b>Run &gt; Build all</b> (Ctrl+B) does all of it in one go: it compiles and assembles what is out of date,
at most "Parallel runs" at once, takes in the results and writes the process file. Its lines are in Build output
(Alt+0); Alt+1 shows its Issues, Alt+4 its Output, F6 goes to the next issue.</li>
<li><b>Project &gt; Add exported procedure entry</b> and <b>Add imported procedure entry</b>, then fill each
entry in its panel; select the root to set the process parameters.</li>
<li><b>Project &gt; Create process file</b> writes NAME.process into the project folder;
<b>Files &gt; Save project</b> (Ctrl+S) writes NAME.project.</li>
</ol>
<p>Right-click a node for the commands on it; Delete removes the selected file or entry from the project
(the file stays on disk), F2 renames it.</p>)";

QDialog* NewTextDialog(QWidget* parent, const char* name, const QString& title, QWidget* body) {
  auto* dialog = new QDialog(parent);
  dialog->setObjectName(QString::fromUtf8(name));
  dialog->setWindowTitle(title);
  // Closing only hides the dialog, so the pointer the caller holds stays valid.
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  // Reparenting the body here lets callers build it without a parent; the dialog then deletes it.
  body->setParent(dialog);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
  buttons->button(QDialogButtonBox::Close)->setDefault(true);
  buttons->button(QDialogButtonBox::Close)->setText(QObject::tr("&Close"));
  // The Close button has the reject role, so it and Escape both end the dialog as rejected.
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(dialog);
  // Stretch 1 gives the body all extra height when the dialog is resized.
  layout->addWidget(body, 1);
  layout->addWidget(buttons);
  return dialog;
}

}  // namespace

QDialog* NewGettingStartedDialog(QWidget* parent) {
  auto* text = new QTextBrowser;
  text->setObjectName("GettingStartedText");
  text->setHtml(QString::fromUtf8(kGettingStarted));
  QDialog* dialog = NewTextDialog(parent, "GettingStartedDlg", QObject::tr("Getting started"), text);
  dialog->resize(620, 440);
  return dialog;
}

QDialog* NewAboutDialog(QWidget* parent) {
  auto* text = new QLabel;
  text->setObjectName("AboutText");
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // %3 is the Qt the program was built with and %4 the one loaded at run time; the two can differ.
  text->setText(QObject::tr("<h3>%1 %2</h3><p>The project manager for Vornel processes.</p><p>Built with Qt %3, "
                            "running on Qt %4.</p>")
                    .arg(QString::fromUtf8(kAppTitle), QStringLiteral(VORNEL_VERSION),
                         QStringLiteral(QT_VERSION_STR), QString::fromUtf8(qVersion())));
  return NewTextDialog(parent, "AboutDlg", QObject::tr("About Vornel Manager"), text);
}

}  // namespace vornel
