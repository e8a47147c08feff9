// The window in daily use: faults met by driving it for real.
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QDockWidget>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QUrl>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QUndoStack>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "project/entries.h"
#include "ui/build_output_pane.h"
#include "ui/run_commands.h"
#include "ui/main_form.h"
#include "ui/path_completer.h"
#include "ui/project_tree_model.h"
#include "ui_test_support.h"

using namespace vornel;

// Each test makes its own project with CreateProject and drives the window as a user would:
// through actions, the tree model, key presses and the panes.
class DailyWorkTest : public WindowTest {
  Q_OBJECT

 private:

 private slots:
  // After renaming the middle import and removing the first, the selection, panel and edits must
  // follow the renamed node to its entry in the shifted list, not to the row it held before.
  void aRenamedEntryKeepsItsOwnEntry() {
    CreateProject("demo", false);
    for (int i = 0; i < 3; ++i) QVERIFY(TriggerAction(m_form.get(), "AddImport"));
    Ws().ImportList() = {"p0:e0", "p1:e1", "p2:e2"};
    TreeNode* renamed = Category(nkImports)->Child(1);
    // F2's edit, as the tree's editor ends it.
    QVERIFY(Model()->setData(Model()->IndexOf(renamed), QString("Start"), Qt::EditRole));
    Click(Category(nkImports)->Child(0));
    m_dialogs->yesNo.push_back(true);
    // The queued yes answers the removal question. Child 0 and its entry "p0:e0" go, so every
    // later entry moves up by one.
    QVERIFY(TriggerAction(m_form.get(), "RemoveItem"));
    QCOMPARE(Ws().Tree().Selected(), renamed);
    QCOMPARE(renamed->Text(), std::string("Start"));
    // A default name follows its position, so the former third node now reads "Import 1", while
    // the renamed node keeps "Start".
    QCOMPARE(Category(nkImports)->Child(1)->Text(), std::string("Import 1"));
    auto* process = m_form->findChild<QLineEdit*>("ImpProcEdit");
    QCOMPARE(process->text(), QString("p1"));
    Ws().ClearModified();
    QTest::keyClicks(process, "x");
    // Typing into the process field rewrites only the renamed node's entry, which is now at index
    // 0.
    QCOMPARE(Ws().ImportList(), (std::vector<std::string>{"p1x:e1", "p2:e2"}));
    QVERIFY(Ws().Modified());
    Click(Category(nkImports)->Child(1));
    QCOMPARE(process->text(), QString("p2"));
  }

  void fileNodesShowShortNamesAndTheFilterFindsThem() {
    CreateProject("demo", true);
    const QString inside = Write("demo/src/util.c", "");
    const QString outside = Write("other/main.c", "");
    m_form->AddDroppedFiles({inside.toStdString(), outside.toStdString()});
    const QModelIndex util = Model()->IndexOf(Category(nkCSources)->Child(0));
    const QModelIndex main = Model()->IndexOf(Category(nkCSources)->Child(1));
    // A file inside the project folder shows its relative path. A file outside shows only its
    // name, and its folder goes in kFolderRole.
    QCOMPARE(util.data().toString(), QString("src/util.c"));
    QVERIFY(!util.data(ProjectTreeModel::kFolderRole).isValid() || util.data(ProjectTreeModel::kFolderRole).toString().isEmpty());
    QCOMPARE(main.data().toString(), QString("main.c"));
    QCOMPARE(main.data(ProjectTreeModel::kFolderRole).toString(), m_dir->filePath("other"));
    for (const auto& [index, path] : {std::pair{util, inside}, std::pair{main, outside}}) {
      QCOMPARE(index.data(Qt::ToolTipRole).toString(), path);
    }
    // The stored text stays the path as stored: relative inside the project folder.
    QCOMPARE(util.data(Qt::EditRole).toString(), QString("src/util.c"));
    // The file outside the project is stored with its full path, so EditRole gives the whole path
    // back.
    QCOMPARE(main.data(Qt::EditRole).toString(), outside);
    QCOMPARE(Category(nkCSources)->Child(0)->Text(), std::string("src/util.c"));

    ShowActive(m_form.get());
    m_form->Tree()->setFocus();
    // Ctrl+F must show the filter and move focus into it.
    QTest::keyClick(m_form.get(), Qt::Key_F, Qt::ControlModifier);
    auto* filter = m_form->findChild<QLineEdit*>("TreeFilter");
    QVERIFY(filter->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), filter);
    // Matching ignores case: "UTIL" finds "src/util.c" and hides "main.c".
    QTest::keyClicks(filter, "UTIL");
    QTreeView* tree = m_form->Tree();
    QVERIFY(!tree->isRowHidden(util.row(), util.parent()));
    QVERIFY(tree->isRowHidden(main.row(), main.parent()));
    const QModelIndex binaries = Model()->IndexOf(Category(nkBinaries));
    QVERIFY(!tree->isRowHidden(binaries.row(), binaries.parent()));  // categories stay
    // Row 0 under an empty category is its placeholder node. The filter hides it but keeps the
    // category row.
    QVERIFY(tree->isRowHidden(0, binaries));                       // their placeholders go
    // Entries are found by their text too.
    QVERIFY(TriggerAction(m_form.get(), "AddImport"));
    Ws().ImportList() = {"kernel:util_open"};
    filter->setFocus();
    filter->setText("util_open");
    // The import row stays visible because its entry text contains "util_open", while the file row
    // no longer matches.
    QVERIFY(!tree->isRowHidden(0, Model()->IndexOf(Category(nkImports))));
    QVERIFY(tree->isRowHidden(util.row(), util.parent()));
    // Escape empties and hides the filter, shows every row again, and returns focus to the tree.
    QTest::keyClick(filter, Qt::Key_Escape);
    QVERIFY(filter->text().isEmpty() && !filter->isVisible());
    QVERIFY(!tree->isRowHidden(main.row(), main.parent()));
    QCOMPARE(QApplication::focusWidget(), tree);
  }

  void aSourceOpensInTheEditor() {
    CreateProject("demo", true);
    const QString source = Write("demo/util.c", "");
    m_form->AddDroppedFiles({source.toStdString()});
    QStringList started;
    // The starter records the program and arguments instead of running anything.
    m_form->Runs().SetEditorStarter([&](const QString& program, const QStringList& args) {
      started << program << args;
      return true;
    });
    // The command is split into program and arguments. %f becomes the node's full path and %l the
    // line, which is 1 when opening from the tree.
    Ws().Tools.EditorCommand = "kate %f --line %l";
    ShowActive(m_form.get());
    Click(Category(nkCSources)->Child(0));
    m_form->Tree()->setFocus();
    QTest::keyClick(m_form->Tree(), Qt::Key_Return);
    QCOMPARE(started, QStringList({"kate", source, "--line", "1"}));
    started.clear();
    QVERIFY(TriggerAction(m_form.get(), "OpenInEditor"));
    // The menu action goes through the same starter, so again four parts are passed.
    QCOMPARE(started.size(), 4);
    // A category is not a file: Enter opens nothing.
    started.clear();
    Click(Category(nkCSources));
    QTest::keyClick(m_form->Tree(), Qt::Key_Return);
    QVERIFY(started.isEmpty());
  }

  void issuesAreKeptPerBuildAndWalkedWithF6() {
    CreateProject("demo", false);
    QList<QUrl> opened;
    m_form->Runs().SetUrlOpener([&](const QUrl& url) {
      opened << url;
      return true;
    });
    BuildOutputPane* pane = m_form->OutputPane();
    // StartIssuesOf opens a run for one source under an id. RunFinished delivers that run's
    // diagnostics, with the third argument true when any were found.
    const auto run = [pane](int id, const QString& source, std::vector<Diagnostic> found) {
      pane->StartIssuesOf(id, source);
      pane->RunFinished(id, "done", !found.empty(), found);
    };
    run(1, "/p/a.c", {{"/p/a.c", 3, 1, Severity::Error, "old"}});
    run(2, "/p/b.c", {{"/p/b.c", 7, 1, Severity::Warning, "unused"}, {"/p/b.h", 2, 0, Severity::Error, "bad"}});
    QCOMPARE(pane->IssueCount(), 3);
    // Issues are kept per source: the new, clean run of a.c drops a.c's old error and leaves b.c's
    // warning and error.
    run(3, "/p/a.c", {});  // a.c fixed and compiled again
    QCOMPARE(pane->IssueCount(), 2);
    QCOMPARE(pane->IssueCounts(), (std::pair<int, int>{1, 1}));

    QVERIFY(TriggerAction(m_form.get(), "NextIssue"));
    QVERIFY(TriggerAction(m_form.get(), "NextIssue"));
    // The issue list wraps, so walking goes b.c, b.h, then b.c again; PreviousIssue then steps
    // back to b.h. Each step opens its file through the URL opener.
    QVERIFY(TriggerAction(m_form.get(), "NextIssue"));  // round to the first again
    QVERIFY(TriggerAction(m_form.get(), "PreviousIssue"));
    QStringList files;
    for (const QUrl& url : opened) files << url.toLocalFile();
    QCOMPARE(files, QStringList({"/p/b.c", "/p/b.h", "/p/b.c", "/p/b.h"}));
    QCOMPARE(m_form->findChild<QAction*>("NextIssue")->shortcut(), QKeySequence(Qt::Key_F6));
    QCOMPARE(m_form->findChild<QAction*>("PreviousIssue")->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F6));

    // The count label is only refreshed when a build ends. A new project empties the issues and
    // resets the label.
    emit m_form->Runs().BuildEnded();
    QCOMPARE(m_form->findChild<QLabel*>("IssueCountLabel")->text(), QString("1 error, 1 warning"));
    CreateProject("next", false);
    QCOMPARE(pane->IssueCount(), 0);
    QCOMPARE(m_form->findChild<QLabel*>("IssueCountLabel")->text(), QString("0 errors, 0 warnings"));
  }

  void tabAndShiftF10ReachWhatTheyShould() {
    CreateProject("demo", false);
    ShowActive(m_form.get());
    Click(Ws().Tree().Root());
    m_form->Tree()->setFocus();
    // From the tree, Tab must land on a visible control inside PPanel, the panel shown for the
    // root node.
    QTest::keyClick(m_form->Tree(), Qt::Key_Tab);
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus && focus->isVisible());
    QVERIFY2(m_form->findChild<QWidget*>("PPanel")->isAncestorOf(focus), qPrintable(focus->objectName()));

    m_form->Tree()->setFocus();
    // Shift+F10 opens the node's context menu as the active popup.
    QTest::keyClick(m_form->Tree(), Qt::Key_F10, Qt::ShiftModifier);
    QTRY_VERIFY(QApplication::activePopupWidget());
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu && menu->objectName() == "NodeMenu");
    menu->close();
  }

  void dialogButtonsAndRecentItemsHaveAccessLetters() {
    // In each dialog, every button and every label with a buddy needs an '&' followed by a
    // character. Compared in lower case, that character must differ from every other one in the
    // same dialog.
    for (const char* name : {"SetForm", "ISetDlg"}) {
      auto* dialog = m_form->findChild<QDialog*>(name);
      QVERIFY(dialog);
      QSet<QChar> letters;
      QStringList texts;
      for (QPushButton* button : dialog->findChildren<QPushButton*>()) texts << button->text();
      for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->buddy()) texts << label->text();
      }
      QVERIFY(!texts.isEmpty());
      for (const QString& text : texts) {
        const qsizetype amp = text.indexOf('&');
        QVERIFY2(amp >= 0 && amp + 1 < text.size(), qPrintable(QString(name) + ": " + text));
        const QChar letter = text.at(amp + 1).toLower();
        QVERIFY2(!letters.contains(letter), qPrintable(QString(name) + ": " + text));
        letters.insert(letter);
      }
    }
    // The recent menu is filled when Files1 is about to show. Items are numbered &1, &2, and a '&'
    // inside a path is doubled so it shows as itself instead of marking a letter.
    Ws().RecentList() = {"/p/one.project", "/p/a&b.project"};
    auto* recent = m_form->findChild<QMenu*>("Lastprojects");
    QVERIFY(recent);
    emit m_form->findChild<QMenu*>("Files1")->aboutToShow();
    QStringList captions;
    for (QAction* item : recent->actions()) captions << item->text();
    QCOMPARE(captions, QStringList({"&1 /p/one.project", "&2 /p/a&&b.project"}));
  }

  void fileDialogsOpenInTheProjectFolder() {
    CreateProject("demo", true);
    // File dialogs start in the project folder, which carries a trailing slash.
    QCOMPARE(m_dialogs->StartFolder(), m_dir->filePath("demo") + "/");
  }
};

QTEST_MAIN(DailyWorkTest)
#include "daily_work_test.moc"
