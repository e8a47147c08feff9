/*
 * Drives the window's "add" commands with scripted dialog answers and checks what reaches the
 * project tree. Each test queues answers on m_dialogs (files to open, a folder choice, yes/no
 * replies) before the TriggerAction that asks for them, then reads back the questions, errors and
 * file filters the window showed. The cases cover a folder add that takes only new C sources, the
 * filter each add dialog offers, a many-row selection configured, excluded and removed together
 * with undo, and a 10,000-source folder add that is timed only when asked for.
 */
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTreeView>
#include <QTest>
#include <QUndoStack>
#include <memory>
#include <set>

#include "project/project_options.h"
#include "ui/project_tree_model.h"
#include "ui_test_support.h"

using namespace vornel;

class AddManyTest : public WindowTest {
  Q_OBJECT

 private slots:
  // 500 sources in nested folders, headers and other files beside them, two
  // of the sources already in the project.
  void addFolderTakesEachNewSourceOnceWithTheDefaultConfiguration() {
    CreateProject("demo", false);
    Ws().CodeConfigList() = {"CORE_A", "CORE_B"};
    ProjectOptions options = Ws().Options();
    // CORE_B is entry 1 of the configuration list, which is why every added source's Tag is 1
    // below.
    options.defaultConfig = "CORE_B";
    Ws().SetOptions(options);
    QStringList sources;
    // Spreads the sources over m0..m4 and d0..d24; i = 37 gives library/m2/d12/f37.c. Every tenth
    // source also gets a header, 50 in all, which the C-sources folder add must skip.
    for (int i = 0; i < 500; ++i) {
      const QString folder = QString("library/m%1/d%2/").arg(i % 5).arg(i % 25);
      sources << Write(folder + QString("f%1.c").arg(i), "int x;\n");
      if (i % 10 == 0) Write(folder + QString("f%1.h").arg(i), "");
    }
    // README and boot.asm are files of other kinds that the C-sources folder add must also leave
    // out.
    Write("library/README", "");
    Write("library/m0/boot.asm", "");
    // f0.c and f7.c are added first, so the folder add finds 500 − 2 = 498 new sources, the count
    // its question names.
    m_dialogs->openNames.push_back(QStringList{sources[0], sources[7]});
    QVERIFY(TriggerAction(m_form.get(), "AddCsource"));
    // Taken so the whole folder add can be shown to be a single undo step.
    const int stepsBefore = m_form->History()->count();

    Click(Category(nkCSources));
    // The folder answer keeps the pattern the window offers and only picks the folder.
    m_dialogs->folders.push_back([this](const QString& pattern) {
      return Dialogs::FolderChoice{m_dir->filePath("library"), pattern};
    });
    m_dialogs->yesNo.push_back(true);
    QVERIFY(TriggerAction(m_form.get(), "AddFolderItem"));
    QCOMPARE(m_dialogs->questions.last(), QString("Add folder: C-sources|Add 498 C sources from library/?"));

    const TreeNode* category = Category(nkCSources);
    QCOMPARE(category->ChildCount(), 500);
    std::set<std::string> texts;
    for (int row = 0; row < category->ChildCount(); ++row) {
      const TreeNode* node = category->Child(row);
      QVERIFY(texts.insert(node->Text()).second);
      QVERIFY(node->Text().ends_with(".c"));
      // Tag 1 is CORE_B's index.
      QCOMPARE(node->Tag(), 1);
    }
    QCOMPARE(Category(nkAssmSources)->Child(0)->Kind(), nkEmpty);  // the C-sources' folder add takes C sources only
    QCOMPARE(m_form->History()->count(), stepsBefore + 1);
    m_form->History()->undo();
    // Undoing the folder add leaves the two sources of the earlier step.
    QCOMPARE(Category(nkCSources)->ChildCount(), 2);

    // Added again: nothing is new, nothing is asked.
    m_form->History()->redo();
    Click(Category(nkCSources));
    m_dialogs->folders.push_back([this](const QString& pattern) {
      return Dialogs::FolderChoice{m_dir->filePath("library"), pattern};
    });
    QVERIFY(TriggerAction(m_form.get(), "AddFolderItem"));
    QCOMPARE(Category(nkCSources)->ChildCount(), 500);

    // A folder that is not there is named, and nothing changes.
    m_dialogs->folders.push_back([this](const QString& pattern) {
      return Dialogs::FolderChoice{m_dir->filePath("nowhere"), pattern};
    });
    QVERIFY(TriggerAction(m_form.get(), "AddFolderItem"));
    // This is the first error of the test, so the count is 1.
    QCOMPARE(m_dialogs->errors.size(), 1);
    QVERIFY2(m_dialogs->errors.last().startsWith("Cannot read the folder \"" + m_dir->filePath("nowhere")),
             qPrintable(m_dialogs->errors.last()));
    QCOMPARE(Category(nkCSources)->ChildCount(), 500);
  }

  void theAddDialogsFilterByKindAndAskBeforeTakingOtherFiles() {
    CreateProject("demo", false);
    const QString header = Write("lib/a.h", ""), source = Write("lib/a.c", "");
    m_dialogs->openNames.push_back(QStringList{source, header});
    // The "no" turns down the header the C-source dialog was given, so only a.c is added.
    m_dialogs->yesNo.push_back(false);
    QVERIFY(TriggerAction(m_form.get(), "AddCsource"));
    QCOMPARE(m_dialogs->openFilters.last(), QString("C sources (*.c);;All files (*)"));
    QVERIFY(m_dialogs->questions.last().contains(header));
    QCOMPARE(Texts(nkCSources), std::vector<std::string>{"lib/a.c"});

    m_dialogs->openNames.push_back(QStringList{header});
    m_dialogs->yesNo.push_back(true);
    QVERIFY(TriggerAction(m_form.get(), "AddCsource"));
    QCOMPARE(Texts(nkCSources), (std::vector<std::string>{"lib/a.c", "lib/a.h"}));

    // An empty answer is a cancelled dialog; only the filter it offered is checked.
    m_dialogs->openNames.push_back(std::nullopt);
    QVERIFY(TriggerAction(m_form.get(), "AddASMsource1"));
    QCOMPARE(m_dialogs->openFilters.last(), QString("Assembler sources (*.asm *.s);;All files (*)"));
    m_dialogs->openNames.push_back(std::nullopt);
    QVERIFY(TriggerAction(m_form.get(), "AddbinarytoprojectItem"));
    QCOMPARE(m_dialogs->openFilters.last(), QString("Binary objects (*.BIN *.bin);;All files (*)"));
  }

  // A selection of 100 sources takes one configuration in one step; the
  // context menu offers what applies to all; Delete asks once.
  void aSelectionOfManyIsConfiguredExcludedAndRemovedAtOnce() {
    CreateProject("demo", false);
    Ws().CodeConfigList() = {"CORE_A", "CORE_B"};
    m_form->RefreshConfigurations();
    QStringList paths;
    for (int i = 0; i < 100; ++i) paths << Write(QString("src/f%1.c").arg(i), "");
    m_dialogs->openNames.push_back(paths);
    QVERIFY(TriggerAction(m_form.get(), "AddCsource"));
    // Undo and redo rebuild the tree: the category is looked up afresh each time.
    const auto category = [this] { return Category(nkCSources); };
    QTreeView* tree = m_form->Tree();
    Click(category()->Child(0));
    // Selects rows 0 to 99, all the sources, on top of the clicked first row.
    tree->selectionModel()->select(QItemSelection(Model()->IndexOf(category()->Child(0)), Model()->IndexOf(category()->Child(99))),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(m_form->SelectedNodes().size(), std::size_t{100});

    QUndoStack* history = m_form->History();
    const int steps = history->count();
    // Index 1 is CORE_B. QTRY waits because the change can land after the pick's own event.
    Pick("SourceConfigBox", 1);
    QTRY_COMPARE(history->count(), steps + 1);
    for (int row = 0; row < 100; ++row) QCOMPARE(category()->Child(row)->Tag(), 1);
    // Shown in grey beside each source.
    QCOMPARE(Model()->IndexOf(category()->Child(99)).data(ProjectTreeModel::kConfigRole).toString(), QString("CORE_B"));
    history->undo();
    // -1 is the Tag these sources had before the pick, since this project sets no default
    // configuration.
    for (int row = 0; row < 100; ++row) QCOMPARE(category()->Child(row)->Tag(), -1);
    history->redo();

    // Narrows the selection to rows 0 to 9.
    tree->selectionModel()->select(QItemSelection(Model()->IndexOf(category()->Child(0)), Model()->IndexOf(category()->Child(9))),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    std::unique_ptr<QMenu> menu(m_form->NodeMenu(category()->Child(0)));
    QStringList offered;
    for (QAction* action : menu->actions()) offered << action->objectName();
    // With several rows selected, only the actions that apply to all of them are offered.
    QCOMPARE(offered, QStringList({"ExcludeFromBuildItem", "RemoveItem"}));
    QVERIFY(TriggerAction(m_form.get(), "ExcludeFromBuildItem"));
    for (int row = 0; row < 100; ++row) QCOMPARE(category()->Child(row)->Excluded(), row < 10);
    // Ctrl-clicked out of the selection, the current node is left alone.
    tree->selectionModel()->select(Model()->IndexOf(category()->Child(0)),
                                   QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    // Row 0 taken out of the selection leaves 9 selected. It is selected again below so the
    // removal covers 10.
    QCOMPARE(m_form->SelectedNodes().size(), std::size_t{9});
    tree->selectionModel()->select(Model()->IndexOf(category()->Child(0)),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);

    // One "yes" is queued because the removal asks a single question for all 10 rows.
    m_dialogs->yesNo.push_back(true);
    QVERIFY(TriggerAction(m_form.get(), "RemoveItem"));
    QVERIFY(m_dialogs->questions.last().startsWith("Remove from project|Remove 10 items from the project?"));
    QCOMPARE(category()->ChildCount(), 90);
    // With f0 to f9 gone, f10 is now the first row.
    QCOMPARE(category()->Child(0)->Text(), std::string("src/f10.c"));
    history->undo();
    QCOMPARE(category()->ChildCount(), 100);
  }

  // Timing for the note: "Add folder..." of 10,000 sources.
  void addFolderOfTenThousand() {
    // Skipped unless the environment variable is set, so normal runs do not pay for 10,000 files.
    if (qEnvironmentVariableIsEmpty("VORNEL_TIME_ADD_FOLDER")) QSKIP("set VORNEL_TIME_ADD_FOLDER to time it");
    CreateProject("demo", false);
    // Spreads the sources over 10 top folders and 100 second-level folders.
    for (int i = 0; i < 10000; ++i) Write(QString("big/m%1/d%2/f%3.c").arg(i % 10).arg(i % 100).arg(i), "");
    m_dialogs->folders.push_back(
        [this](const QString& pattern) { return Dialogs::FolderChoice{m_dir->filePath("big"), pattern}; });
    m_dialogs->yesNo.push_back(true);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(TriggerAction(m_form.get(), "AddFolderItem"));
    // Reports the time of the add alone, measured from just before the action to its return.
    qInfo("Add folder... of 10000 sources: %lld ms", static_cast<long long>(timer.elapsed()));
    QCOMPARE(Category(nkCSources)->ChildCount(), 10000);
  }
};

QTEST_MAIN(AddManyTest)
#include "add_many_test.moc"
