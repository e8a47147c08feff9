/*
 * Checks that a project whose listed files are partly absent, or whose configuration names are not
 * among this machine's code configurations, still loads every entry into the tree. Each test
 * starts a window with the configurations RISC and DSP. It queues the project path as the answer
 * to the open dialog, then reads the tree model's tooltip and icon roles, the status bar and the
 * property combo boxes. The first test also repairs one path through setData and reopens a
 * complete project. The second checks how picks in a selector keep or drop the unlisted name.
 */
#include <QApplication>
#include <QComboBox>
#include <QIcon>
#include <QLineEdit>
#include <QStatusBar>
#include <QStyle>
#include <QTest>
#include <QTreeView>

#include "ui/main_form.h"
#include "ui/project_tree_model.h"
#include "ui_test_support.h"

using namespace vornel;

// A project whose files are partly gone, and whose configurations this
// machine partly lacks, opens whole and says so.
class MissingEntriesTest : public WindowTest {
  Q_OBJECT

  QVariant Data(const TreeNode* node, int role) {
    // Reads a role through the view's model, so the test sees what the view paints. The cast
    // assumes the tree view's model is a ProjectTreeModel, whose IndexOf maps a node to its index.
    auto* model = static_cast<ProjectTreeModel*>(m_form->Tree()->model());
    return model->data(model->IndexOf(node), role);
  }

  void Open(const QString& project) {
    // The queued name answers the next open-file dialog; the test fails at once if the action
    // cannot be triggered.
    m_dialogs->openName.push_back(project);
    QVERIFY(TriggerAction(m_form.get(), "Openproject"));
  }

 private slots:
  void init() {
    StartWindow();
    // The list is set before RefreshConfigurations so the selectors offer exactly RISC and DSP;
    // any other name in a project counts as unlisted.
    Ws().CodeConfigList() = {"RISC", "DSP"};
    m_form->RefreshConfigurations();
  }
  void cleanup() { FinishWindow(); }

  void missingFilesAreMarkedAndCounted() {
    const QString present = Write("a.c", "int a;");
    const QString gone = m_dir->filePath("gone.c");
    const QString bin = Write("b.BIN", "x");
    // File0 and Object0 point at paths that are never written, so two of the four entries are
    // missing, which is the 2 in the status message.
    const QString project =
        Write("demo.project", ("[C-sources]\nFile0=" + gone + "|\nFile1=" + present + "|\n[Binary]\nObject0=" +
                               m_dir->filePath("gone.BIN") + "|gone|RISC\nObject1=" + bin + "|b|DSP\n")
                                  .toUtf8());
    Open(project);
    QCOMPARE(m_form->statusBar()->currentMessage(),
             QString("2 files of the project were not found; they are marked in the tree"));

    const TreeNode* sources = Category(nkCSources);
    const TreeNode* binaries = Category(nkBinaries);
    QCOMPARE(sources->ChildCount(), 2);
    QCOMPARE(binaries->ChildCount(), 2);
    // Child(0) of each category is the missing entry, since each was listed first in the project
    // file.
    for (const TreeNode* node : {sources->Child(0), binaries->Child(0)}) {
      QCOMPARE(Data(node, Qt::ToolTipRole).toString(), QString("File not found"));
      QVERIFY(!Data(node, Qt::DecorationRole).value<QIcon>().isNull());
    }
    // The category node is checked too: although it holds a missing child, it carries neither the
    // tooltip nor the warning icon.
    const std::vector<const TreeNode*> found = {sources->Child(1), binaries->Child(1), sources};
    const QImage warning = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16).toImage();
    for (const TreeNode* node : found) {
      QVERIFY(Data(node, Qt::ToolTipRole).toString() != QString("File not found"));
      QVERIFY(Data(node, Qt::DecorationRole).value<QIcon>().pixmap(16).toImage() != warning);
    }
    // A missing binary has no file to measure, and its length field is expected to read 0.
    Click(binaries->Child(0));
    QCOMPARE(Find<QLineEdit>("ObjLengthEdit")->text(), QString("0"));

    // The path put right in place is no longer missing.
    auto* model = m_form->Tree()->model();
    auto* treeModel = static_cast<ProjectTreeModel*>(model);
    // Setting an existing path on the missing source clears its Missing flag straight away,
    // without reopening.
    QVERIFY(model->setData(treeModel->IndexOf(sources->Child(0)), present));
    QVERIFY(!sources->Child(0)->Missing());

    // A project with nothing missing says only that it was opened.
    m_form->statusBar()->clearMessage();
    // A project is already loaded, so opening asks "Save project ?" first; this No answers it.
    m_dialogs->yesNo.push_back(false);
    const QString whole = Write("whole.project", ("[C-sources]\nFile0=" + present + "|\n").toUtf8());
    Open(whole);
    QCOMPARE(m_form->statusBar()->currentMessage(), "Opened " + whole);
  }

  void anUnlistedConfigurationShowsAsSuchUntilPicked() {
    const QString source = Write("a.c", "");
    const QString bin = Write("b.BIN", "");
    Open(Write("demo.project",
               ("[C-sources]\nFile0=" + source + "|CORE9\n[Binary]\nObject0=" + bin + "|b|CORE9\n").toUtf8()));
    const QString shown = "CORE9 (not in the instruction sets)";

    Click(Category(nkCSources)->Child(0));
    auto* sourceBox = Find<QComboBox>("SourceConfigBox");
    // The unlisted name is appended after the listed ones with a suffix, and it is the current
    // item.
    QCOMPARE(ComboItems(sourceBox), QStringList({"RISC", "DSP", shown}));
    QCOMPARE(sourceBox->currentText(), shown);
    // Index 2 is the appended item, so the source's UnlistedConfig stays CORE9.
    Pick("SourceConfigBox", 2);  // the kept name itself: nothing changes
    QCOMPARE(Category(nkCSources)->Child(0)->UnlistedConfig(), std::string("CORE9"));

    Click(Category(nkBinaries)->Child(0));
    auto* binaryBox = Find<QComboBox>("CodeConfigBox");
    QCOMPARE(binaryBox->currentText(), shown);
    // Index 1 is DSP; picking a listed name clears the binary's UnlistedConfig.
    Pick("CodeConfigBox", 1);
    QCOMPARE(Category(nkBinaries)->Child(0)->UnlistedConfig(), std::string());

    // Shown again after the pick, the selector holds the list's names only.
    Click(Category(nkCSources)->Child(0));
    QCOMPARE(ComboItems(sourceBox), QStringList({"RISC", "DSP", shown}));
    Click(Category(nkBinaries)->Child(0));
    // With no unlisted name kept, the binary's box drops the appended item and shows the picked
    // DSP.
    QCOMPARE(ComboItems(binaryBox), QStringList({"RISC", "DSP"}));
    QCOMPARE(binaryBox->currentText(), QString("DSP"));
  }
};

QTEST_MAIN(MissingEntriesTest)
#include "missing_entries_test.moc"
