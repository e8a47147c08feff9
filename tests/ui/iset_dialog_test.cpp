/*
 * Tests the instruction-set list dialog: button enablement, reordering, and what OK and Cancel do
 * through the Cores collection action. Modal dialogs are answered by lambdas queued on m_dialogs;
 * each acts on the dialog and returns whether it was accepted. On OK, the listed files are scanned
 * for ISET lines to rebuild the code configuration list and both configuration combo boxes, and
 * the result is applied to the open project as one undoable step.
 */
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <QAction>
#include <algorithm>

#include "project/workspace.h"
#include "toolchain/tool_commands.h"
#include "ui/iset_dialog.h"
#include "ui/main_form.h"
#include "ui_test_support.h"

using namespace vornel;

class ISetDialogTest : public WindowTest {
  Q_OBJECT

 private:
  // Returns the enabled buttons in a fixed order (Add, Delete, Up, Down), so results are compared
  // with ordered lists.
  static QStringList Buttons(ISetDialog& d) {
    QStringList enabled;
    for (const char* name : {"ISetAdd", "ISetDelete", "ISetUp", "ISetDown"}) {
      if (d.findChild<QPushButton*>(name)->isEnabled()) enabled << name;
    }
    return enabled;
  }
  static QListWidget* List(QDialog& d) { return d.findChild<QListWidget*>("IList"); }

 private slots:
  void buttonStatesFollowTheList() {
    ISetDialog dialog(*m_dialogs);
    dialog.SetPaths({});
    QCOMPARE(Buttons(dialog), QStringList{"ISetAdd"});

    std::vector<std::string> paths;
    for (int i = 0; i < 32; ++i) paths.push_back("/isets/" + std::to_string(i));
    dialog.SetPaths(paths);
    QCOMPARE(List(dialog)->currentRow(), 0);  // the first line gets selected
    // At 32 paths Add is disabled, and it comes back once a delete leaves 31, so 32 entries is the
    // limit. On row 0, Up is off and Down is on.
    QCOMPARE(Buttons(dialog), QStringList({"ISetDelete", "ISetDown"}));
    dialog.ISetDeleteClick();
    QCOMPARE(List(dialog)->count(), 31);
    QCOMPARE(List(dialog)->currentRow(), 0);
    QCOMPARE(Buttons(dialog), QStringList({"ISetAdd", "ISetDelete", "ISetDown"}));

    m_dialogs->openName.push_back(QString("/isets/new"));
    // The queued open name answers the file dialog. The new path is appended at the end and the
    // selection stays where it was.
    dialog.ISetAddClick();
    QCOMPARE(List(dialog)->count(), 32);
    QCOMPARE(List(dialog)->item(31)->text(), QString("/isets/new"));
    QCOMPARE(List(dialog)->currentRow(), 0);  // the new line is not selected
    QVERIFY(!Buttons(dialog).contains("ISetAdd"));

    List(dialog)->setCurrentRow(31);
    // On the last row, Up is on and Down is off.
    QCOMPARE(Buttons(dialog), QStringList({"ISetDelete", "ISetUp"}));
  }

  void moveUpAndDown() {
    ISetDialog dialog(*m_dialogs);
    dialog.SetPaths({"/a", "/b", "/c"});
    List(dialog)->setCurrentRow(1);
    // Moving row 1 up swaps /a and /b, and the selection follows the moved line to row 0.
    dialog.ISetUpClick();
    QCOMPARE(dialog.Paths(), (std::vector<std::string>{"/b", "/a", "/c"}));
    QCOMPARE(List(dialog)->currentRow(), 0);
    QVERIFY(!Buttons(dialog).contains("ISetUp"));
    // Two moves down carry /b from row 0 to row 2, where Down turns off.
    dialog.ISetDownClick();
    dialog.ISetDownClick();
    QCOMPARE(dialog.Paths(), (std::vector<std::string>{"/a", "/c", "/b"}));
    QCOMPARE(List(dialog)->currentRow(), 2);
    QVERIFY(!Buttons(dialog).contains("ISetDown"));
  }

  void okRescansAndCancelKeepsEverything() {
    // The scan uppercases the name and drops a trailing ';' comment. Only the first ISET line in a
    // file counts, so LATER is ignored. A file with no ISET adds no configuration, and RV-32 with
    // CRLF yields RV.
    const QString core = Write("core.iset", "; a core\n  iset core1 ; comment\nISET LATER\n");
    const QString none = Write("none.iset", "nothing here\n");
    const QString rv = Write("rv.iset", "ISET RV-32\r\n");
    Workspace& ws = m_form->GetWorkspace();
    auto* binaryBox = m_form->findChild<QComboBox*>("CodeConfigBox");
    auto* sourceBox = m_form->findChild<QComboBox*>("SourceConfigBox");

    m_dialogs->modal.push_back([&](QDialog& d) {
      auto& dialog = static_cast<ISetDialog&>(d);
      m_dialogs->openName.push_back(core);
      dialog.ISetAddClick();
      m_dialogs->openName.push_back(none);
      dialog.ISetAddClick();
      m_dialogs->openName.push_back(rv);
      dialog.ISetAddClick();
      return true;
    });
    QVERIFY(TriggerAction(m_form.get(), "Corescollection"));
    // All three paths are kept even though none.iset gave no configuration.
    QCOMPARE(ws.ISetList().size(), std::size_t{3});
    QCOMPARE(ws.CodeConfigList(), (std::vector<std::string>{"CORE1", "RV"}));
    QCOMPARE(ComboItems(binaryBox), QStringList({"CORE1", "RV"}));
    QCOMPARE(ComboItems(sourceBox), QStringList({"CORE1", "RV"}));

    int shown = 0;
    // Returning false cancels the dialog, so its delete never reaches the workspace.
    m_dialogs->modal.push_back([&](QDialog& d) {
      auto& dialog = static_cast<ISetDialog&>(d);
      shown = List(dialog)->count();
      dialog.ISetDeleteClick();
      return false;
    });
    QVERIFY(TriggerAction(m_form.get(), "Corescollection"));
    QCOMPARE(shown, 3);  // filled from the collection
    QCOMPARE(ws.ISetList().size(), std::size_t{3});
    QCOMPARE(ws.CodeConfigList(), (std::vector<std::string>{"CORE1", "RV"}));
  }

  // Instruction sets added while a project is open: its sources and objects
  // take their configurations at once, their compiles those options, and
  // one undo puts it all back.
  void okAppliesTheNewSetsToTheOpenProject() {
    // The project puts a source and a binary on CORE_A and gives CORE_A compiler options while the
    // workspace has no configurations.
    Write("demo/util.c", "int f;\n");
    Write("demo/boot.bin", QByteArray(64, '\0'));
    const QString project = Write("demo/demo.project",
                                  "[Global Settings]\r\nName=demo\r\n[C-sources]\r\nFile0=util.c|CORE_A\r\n"
                                  "[Binary]\r\nObject0=boot.bin|boot|CORE_A\r\n"
                                  "[Build options]\r\nCompiler options CORE_A=-DCORE_A\r\n");
    m_form->OpenFromCommandLine(project.toStdString());
    Workspace& ws = m_form->GetWorkspace();
    TreeNode* source = Category(nkCSources)->Child(0);
    TreeNode* binary = Category(nkBinaries)->Child(0);
    // An unknown configuration name is kept as UnlistedConfig, with tag -1.
    QCOMPARE(source->UnlistedConfig(), std::string("CORE_A"));
    QCOMPARE(source->Tag(), -1);
    // Checks whether the compile options for the source's current tag include -DCORE_A. At tag -1
    // they do not.
    const auto hasCoreOption = [&] {
      const std::vector<std::string> words = CompileOptions(ws, source->Tag()).words;
      return std::find(words.begin(), words.end(), "-DCORE_A") != words.end();
    };
    QVERIFY(!hasCoreOption());

    const QString other = Write("other.iset", "ISET CORE_B\n");
    const QString core = Write("core.iset", "ISET CORE_A\n");
    m_dialogs->modal.push_back([&](QDialog& d) {
      static_cast<ISetDialog&>(d).SetPaths({other.toStdString(), core.toStdString()});
      return true;
    });
    QVERIFY(TriggerAction(m_form.get(), "Corescollection"));
    // CORE_A is second in the scanned order [CORE_B, CORE_A], so the source's tag and the binary's
    // ConfigIndex both become 1, and the unlisted names clear.
    QCOMPARE(source->Tag(), 1);
    QCOMPARE(source->UnlistedConfig(), std::string());
    QCOMPARE(ws.Slots().At(binary->Tag())->ConfigIndex(), 1);
    QCOMPARE(binary->UnlistedConfig(), std::string());
    QVERIFY(hasCoreOption());
    Click(source);
    QCOMPARE(m_form->findChild<QComboBox*>("SourceConfigBox")->currentText(), QString("CORE_A"));

    // The sets changed again: the names stay, their places follow.
    m_dialogs->modal.push_back([&](QDialog& d) {
      // With only CORE_A listed, it moves to index 0 and the source's tag follows.
      static_cast<ISetDialog&>(d).SetPaths({core.toStdString()});
      return true;
    });
    QVERIFY(TriggerAction(m_form.get(), "Corescollection"));
    QCOMPARE(source->Tag(), 0);

    auto* undo = m_form->findChild<QAction*>("Undo");
    // The undo text names the action. Two undos revert both collection changes, bringing back the
    // unlisted CORE_A and empty lists.
    QCOMPARE(undo->text(), QString("&Undo Cores collection"));
    undo->trigger();
    undo->trigger();
    // The node is fetched again after the undos instead of reusing the earlier pointer.
    source = Category(nkCSources)->Child(0);
    QCOMPARE(source->UnlistedConfig(), std::string("CORE_A"));
    QCOMPARE(ws.CodeConfigList(), std::vector<std::string>{});
    QVERIFY(ws.ISetList().empty());
  }

  // The scan stops at the first file that cannot be opened. CORE1 before it is read and RV after
  // it is not, the error names the missing path, and all three paths stay in the list.
  void aMissingFileEndsTheScanWithAMessage() {
    const QString core = Write("core.iset", "ISET CORE1\n");
    const QString missing = m_dir->filePath("missing.iset");
    const QString rv = Write("rv.iset", "ISET RV\n");
    m_dialogs->modal.push_back([&](QDialog& d) {
      static_cast<ISetDialog&>(d).SetPaths({core.toStdString(), missing.toStdString(), rv.toStdString()});
      return true;
    });
    QVERIFY(TriggerAction(m_form.get(), "Corescollection"));
    QCOMPARE(m_dialogs->errors, QStringList{"Cannot open file \"" + missing + "\". No such file or directory."});
    QCOMPARE(m_form->GetWorkspace().CodeConfigList(), std::vector<std::string>{"CORE1"});
    QCOMPARE(ComboItems(m_form->findChild<QComboBox*>("CodeConfigBox")), QStringList{"CORE1"});
    QCOMPARE(m_form->GetWorkspace().ISetList().size(), std::size_t{3});  // kept, failing path included
  }
};

// QTEST_MAIN supplies main. The .moc include is required for the Q_OBJECT class in this file.
QTEST_MAIN(ISetDialogTest)
#include "iset_dialog_test.moc"
