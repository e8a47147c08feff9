/*
 * Tests the main window: menus and panel captions, when project actions are enabled, creating and
 * opening projects, which panel follows the selected node, how panel edits write the workspace,
 * process-file creation, in-place tree editing, and that Cancel on the save question ends each
 * command that asks it. Dialog answers are queued on m_dialogs before the action that uses them.
 * Nodes are reached by absolute index; in a new project with one C source and one binary, 0 is the
 * root, 2 the source and 8 the binary.
 */
#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStatusBar>
#include <QGroupBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <functional>

#include "ui/main_form.h"
#include "ui/project_tree_model.h"
#include "ui/spin_field.h"
#include "ui_test_support.h"

using namespace vornel;

class MainFormTest : public WindowTest {
  Q_OBJECT

 private:
  // Returns a node by its absolute index over the whole tree. The tests rely on the fixed
  // positions noted above.
  TreeNode* Node(int absoluteIndex) { return Ws().Tree().NodeAt(absoluteIndex); }
  // Returns the text of the form label for the named field. If the parent's layout is not a
  // QFormLayout or the field has no label, the result is an empty string.
  QString LabelFor(const char* name) {
    QWidget* field = Find(name);
    auto* form = qobject_cast<QFormLayout*>(field->parentWidget()->layout());
    auto* label = form ? qobject_cast<QLabel*>(form->labelForField(field)) : nullptr;
    return label ? label->text() : QString();
  }
  void CreateProject() { WindowTest::CreateProject("demo", false); }

 private slots:
  void windowComposition() {
    QCOMPARE(m_form->windowTitle(), QString("Vornel Manager"));
    QVERIFY(m_form->findChild<QSplitter*>("Splitter1"));
    QCOMPARE(m_form->Tree()->objectName(), QString("PTree"));
    // With no project open, all three editing panels are hidden.
    for (const char* panel : {"PPanel", "BinPanel", "SPanel"}) QVERIFY(Find(panel)->isHidden());

    QStringList menus;
    // '&' is removed so mnemonics do not affect the comparison. Separators appear as empty
    // strings.
    for (QAction* menu : m_form->menuBar()->actions()) menus << menu->text().remove('&');
    QCOMPARE(menus, QStringList({"Files", "Edit", "Project", "Run", "Settings", "Help"}));
    auto items = [this](const char* menu) {
      QStringList texts;
      for (QAction* item : m_form->findChild<QMenu*>(menu)->actions()) texts << item->text().remove('&');
      return texts;
    };
    QCOMPARE(items("RunItem"), QStringList({"CLang compile selected", "CLang compile all",
                                            "Assembler compile selected", "Assembler compile all", "Convert selected",
                                            "", "Compile", "Build all", "Rebuild all", "Stop build", "Clean",
                                            "Keep going", "", "Build output", "Show Issues", "Show Output",
                                            "Process image"}));
    QCOMPARE(items("Settings1"), QStringList({"Cores collection", "Settings"}));
    QStringList projectItems;
    for (QAction* item : m_form->findChild<QMenu*>("ProjectItem")->actions()) projectItems << item->text().remove('&');
    QCOMPARE(projectItems, QStringList({"Add C-source...", "Add ASSM-source...", "Add exported procedure entry",
                                        "Add imported procedure entry", "Add binary to project...", "Add folder...",
                                        "", "Create process file", "", "Build options...", "Make paths relative", "",
                                        "Remove from project", "Rename", "Exclude from build", "Include in build", "",
                                        "Group by folder", "Sort by name"}));
    QCOMPARE(items("HelpItem"), QStringList({"Getting started", "About Vornel Manager"}));
  }

  void settingsPanelControls() {
    // Captions, trailing spaces included, must match exactly. They are UTF-8 and compared through
    // fromUtf8.
    const struct { const char* name; const char* caption; } fields[] = {
        {"PNameEdit", "Process name: "}, {"CPLSpin", "Privilege level:"}, {"TaskEdit", "TASK ID:"},
        {"FlagsCheck", "Process flags:"}, {"EntrySelBox", "Entry point selector:"},
        {"EntryOffsetEdit", "Entry point offset:"}, {"MaxMemEdit", "Max allowable memory:"},
        {"MaxObjectsEdit", "Max objects count:"}, {"SysStackEdit", "System stack length: "},
        {"TimerEdit", "Process timer, \xC2\xB5s:"}, {"SysSpin", "System queue:"}, {"RegularSpin", "Regular queue:"},
        {"CPL0Spin", "CPL0"}, {"CPL1Spin", "CPL1"}, {"CPL2Spin", "CPL2"}, {"CPL3Spin", "CPL3"},
    };
    for (const auto& f : fields) QCOMPARE(LabelFor(f.name), QString::fromUtf8(f.caption));
    for (const char* stack : {"CPL0Spin", "CPL1Spin", "CPL2Spin", "CPL3Spin"}) {
      QCOMPARE(qobject_cast<QGroupBox*>(Find(stack)->parentWidget())->title(), QString("Stack sizes"));
    }
    auto* flags = Find<QListWidget>("FlagsCheck");
    QStringList items;
    for (int i = 0; i < flags->count(); ++i) items << flags->item(i)->text();
    QCOMPARE(items, QStringList({"Message processing", "Process switch", "Interrupt enable", "System error"}));
    QCOMPARE(Find<QComboBox>("EntrySelBox")->maxVisibleItems(), 16);
    // These are the field values shown before any project exists.
    QCOMPARE(Find<QLineEdit>("PNameEdit")->text(), QString("0"));
    QCOMPARE(Find<SpinField>("SysSpin")->Text(), std::string("8"));
    QCOMPARE(Find<SpinField>("CPL3Spin")->Text(), std::string("1024"));
  }

  void projectMenuFollowsTheProject() {
    // Without a project, each add action is disabled and triggering it fails. After CreateProject,
    // all of them are enabled.
    const char* const adds[] = {"AddCsource", "AddASMsource1", "AddExport", "AddImport", "AddbinarytoprojectItem"};
    for (const char* name : adds) {
      QVERIFY(!ActionEnabled(m_form.get(), name));
      QVERIFY(!TriggerAction(m_form.get(), name));
    }
    CreateProject();
    for (const char* name : adds) {
      QVERIFY(ActionEnabled(m_form.get(), name));
    }
  }

  void createProjectAsksAndBuilds() {
    // A nullopt save name stands for a cancelled save dialog. No project is made and no question
    // is asked.
    m_dialogs->saveNames.push_back(std::nullopt);  // cancelled: nothing changes
    QVERIFY(TriggerAction(m_form.get(), "Createproject"));
    QCOMPARE(m_form->GetWorkspace().Tree().Count(), 0);
    QVERIFY(m_dialogs->questions.isEmpty());

    // The chosen name keeps its .x ending. Answering yes to the folder question creates the folder
    // and makes it the project directory, with a trailing slash. The new tree has 13 nodes, and
    // max memory defaults to 1,073,741,824, that is 2^30.
    m_dialogs->saveNames.push_back(m_dir->filePath("demo.x"));
    m_dialogs->yesNo.push_back(true);
    QVERIFY(TriggerAction(m_form.get(), "Createproject"));
    QCOMPARE(m_dialogs->questions, QStringList{"Create project|Create project folder ?"});
    const Workspace& ws = m_form->GetWorkspace();
    QCOMPARE(ws.Tree().Count(), 13);
    QCOMPARE(QString::fromStdString(ws.ProjectDir()), m_dir->filePath("demo.x") + "/");
    QVERIFY(QDir(m_dir->filePath("demo.x")).exists());
    QCOMPARE(m_form->Tree()->model()->rowCount(), 1);
    QCOMPARE(m_form->Tree()->model()->index(0, 0).data().toString(), QString("demo.x"));
    QCOMPARE(Find<QLineEdit>("PNameEdit")->text(), QString("demo.x"));
    QCOMPARE(Find<QLineEdit>("MaxMemEdit")->text(), QString("1073741824"));
  }

  void panelRuleFollowsTheSelection() {
    CreateProject();
    // A 25-byte binary is added. Once selected, its object shows name a and length 128.
    m_dialogs->openNames.push_back(QStringList{Write("a.bin", QByteArray(25, 'x'))});
    QVERIFY(TriggerAction(m_form.get(), "AddbinarytoprojectItem"));
    m_dialogs->openNames.push_back(QStringList{Write("m.c", "int main;")});
    QVERIFY(TriggerAction(m_form.get(), "AddCsource"));

    auto visible = [this] {
      QStringList names;
      for (const char* p : {"PPanel", "BinPanel", "SPanel"}) {
        if (!Find(p)->isHidden()) names << p;
      }
      return names;
    };
    // The root shows the process panel. Category and placeholder nodes show no panel, a source
    // shows the source panel and a binary shows the binary panel.
    Click(Node(0));
    QCOMPARE(visible(), QStringList{"PPanel"});
    Click(Node(1));  // a category
    QCOMPARE(visible(), QStringList{});
    Click(Node(4));  // the "empty" placeholder under LLVM
    QCOMPARE(Node(4)->Kind(), nkEmpty);
    QCOMPARE(visible(), QStringList{});
    Click(Node(2));  // the C source
    QCOMPARE(visible(), QStringList{"SPanel"});
    Click(Node(8));  // the binary object
    QCOMPARE(Node(8)->Kind(), nkBinary);
    QCOMPARE(visible(), QStringList{"BinPanel"});
    QCOMPARE(Find<QLineEdit>("ObjNameEdit")->text(), QString("a"));
    QCOMPARE(Find<QLineEdit>("ObjLengthEdit")->text(), QString("128"));

    // A new project leaves no panel editing a node that is gone.
    CreateProject();
    QCOMPARE(visible(), QStringList{});
  }

  void panelEditsReachTheSelectedNode() {
    Workspace& ws = m_form->GetWorkspace();
    // Three configurations are set before the project, so both combo boxes offer three entries.
    ws.CodeConfigList() = {"CORE1", "RV", "DSP"};
    m_form->RefreshConfigurations();
    CreateProject();
    m_dialogs->openNames.push_back(QStringList{Write("a.bin", ""), Write("b.bin", "")});
    QVERIFY(TriggerAction(m_form.get(), "AddbinarytoprojectItem"));
    m_dialogs->openNames.push_back(QStringList{Write("m.c", "")});
    QVERIFY(TriggerAction(m_form.get(), "AddCsource"));

    Click(Node(2));
    auto* sourceBox = Find<QComboBox>("SourceConfigBox");
    // A new source has no configuration yet, so the combo shows no current item.
    QCOMPARE(sourceBox->currentIndex(), -1);
    sourceBox->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, so the signal is emitted by hand to stand for a
    // user choice.
    emit sourceBox->activated(1);
    QCOMPARE(Node(2)->Tag(), 1);

    Click(Node(9));  // b.bin
    auto* name = Find<QLineEdit>("ObjNameEdit");
    name->selectAll();
    QTest::keyClicks(name, "renamed");
    QCOMPARE(ws.Slots().At(Node(9)->Tag())->Name(), std::string("renamed"));
    QCOMPARE(ws.Slots().At(Node(8)->Tag())->Name(), std::string("a"));
    // Renaming edits the slot's name only. The node text stays the file name, stored relative
    // because the file sits in the project folder.
    QCOMPARE(Node(9)->Text(), std::string("b.bin"));  // in the project folder: stored relative
    // Of 80 typed characters, only 64 are kept.
    QTest::keyClicks(name, QString(80, 'n'));  // the field holds 64 bytes
    QCOMPARE(name->text().size(), 64);
    auto* configBox = Find<QComboBox>("CodeConfigBox");
    configBox->setCurrentIndex(2);
    emit configBox->activated(2);
    // Here, configuration index 2 is stored as 0x02000000, that is 2 << 24.
    QCOMPARE(ws.Slots().At(Node(9)->Tag())->ConfigWord(), 0x02000000u);

    Click(Node(8));
    QCOMPARE(name->text(), QString("a"));
    QCOMPARE(configBox->currentIndex(), 0);
    Click(Node(9));
    QCOMPARE(configBox->currentIndex(), 2);

    // With the root selected the binary panel is hidden and its edit reaches nothing.
    Click(Node(0));
    // The binary panel is hidden, so this edit must not change any slot. The name stays "renamed"
    // followed by 57 n's: 64 n's with the first 7 replaced.
    name->setText("stray");
    QCOMPARE(ws.Slots().At(Node(9)->Tag())->Name(), std::string(64, 'n').replace(0, 7, "renamed"));
  }

  void refusedPathsAreNamedAndTheOthersAdded() {
    CreateProject();
    // '|' separates the fields of project lines such as File0=util.c|CORE_A, so a path containing
    // it is refused and named in the error while ok.c is still added.
    const QString bad = m_dir->filePath("a|b.c");
    m_dialogs->openNames.push_back(QStringList{bad, m_dir->filePath("ok.c")});
    QVERIFY(TriggerAction(m_form.get(), "AddCsource"));
    QCOMPARE(m_dialogs->errors.size(), 1);
    QVERIFY(m_dialogs->errors[0].contains(bad));
    QCOMPARE(Node(2)->Text(), std::string("ok.c"));
    QCOMPARE(Node(1)->ChildCount(), 1);
  }

  void settingsFieldsWriteTheWorkspace() {
    CreateProject();
    Click(Node(0));
    const ProcessSettings& s = m_form->GetWorkspace().Settings();
    auto* task = Find<QLineEdit>("TaskEdit");
    task->selectAll();
    // The task ID is stored as the typed text.
    QTest::keyClicks(task, "1a");
    QCOMPARE(s.taskId, std::string("1a"));

    auto* flags = Find<QListWidget>("FlagsCheck");
    // All four flags start checked, and unchecking item 3 clears only flags[3].
    flags->item(3)->setCheckState(Qt::Unchecked);
    QCOMPARE(s.flags, (std::array<bool, 4>{true, true, true, false}));

    auto* cpl = Find<SpinField>("CPLSpin");
    // Stepping from 0 gives 1, and a further step of 10 stops at 3.
    cpl->stepBy(1);
    QCOMPARE(s.cpl, std::string("1"));
    cpl->stepBy(10);
    QCOMPARE(s.cpl, std::string("3"));
    auto* cplText = cpl->findChild<QLineEdit*>();
    cplText->clear();
    // While typing, 7 is accepted and stored. On focus out it is clamped back to 3 in both the
    // setting and the field.
    QTest::keyClicks(cplText, "7x");  // the letter is refused
    QCOMPARE(s.cpl, std::string("7"));
    QCOMPARE(s.CplValue(), 7);
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(cpl, &focusOut);
    QCOMPARE(s.cpl, std::string("3"));
    QCOMPARE(cpl->Text(), std::string("3"));

    auto* stack = Find<SpinField>("CPL0Spin");
    // One step from 1,048,560 gives 1,048,576, so a stack step is 16.
    stack->SetText("1048560");
    stack->stepBy(1);
    QCOMPARE(s.stacks[0], std::string("1048576"));
  }

  void createProcessFileReportsInTheStatusBar() {
    // Create process file stays disabled until the project holds a binary.
    QVERIFY(!ActionEnabled(m_form.get(), "CreateProcFile"));
    CreateProject();
    QVERIFY(!ActionEnabled(m_form.get(), "CreateProcFile"));
    m_dialogs->openNames.push_back(QStringList{Write("a.bin", QByteArray(25, 'x'))});
    QVERIFY(TriggerAction(m_form.get(), "AddbinarytoprojectItem"));
    QVERIFY(ActionEnabled(m_form.get(), "CreateProcFile"));

    Click(Node(8));
    // a.bin grows to 1,000 bytes after it was added. The written file is 128 + 34 × 32 = 1,216
    // bytes, and the object's length field updates to 1,088, that is 34 × 32. The status bar also
    // notes that no entry point is selected.
    Write("a.bin", QByteArray(1000, 'x'));  // grown since it was added
    QVERIFY(TriggerAction(m_form.get(), "CreateProcFile"));
    const QString path = m_dir->filePath("demo.process");
    QCOMPARE(QFileInfo(path).size(), 128 + 34 * 32);
    QCOMPARE(m_form->statusBar()->currentMessage(),
             QString("Process file written: %1 (%2 bytes); No entry point is selected").arg(path).arg(128 + 34 * 32));
    QCOMPARE(Find<QLineEdit>("ObjLengthEdit")->text(), QString("1088"));

    // A process name that is not a file name: nothing is written, and the bar says why.
    Find<QLineEdit>("PNameEdit")->setText("no/such");
    // A name with a path separator writes nothing. The reason goes to the status bar only, and no
    // error dialog appears.
    QVERIFY(TriggerAction(m_form.get(), "CreateProcFile"));
    QVERIFY(m_form->statusBar()->currentMessage().startsWith("Process file not written: "));
    QVERIFY(m_form->statusBar()->currentMessage().endsWith("Name= \"no/such\" cannot name a file: it holds a path separator"));
    QCOMPARE(m_dialogs->errors, QStringList{});
  }

  void treeTextsAreEditableInPlace() {
    // The tester checks the model's invariants for the rest of the test and reports failures
    // through QtTest.
    QAbstractItemModelTester tester(m_form->Tree()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    CreateProject();
    QAbstractItemModel* model = m_form->Tree()->model();
    // Under the root, the first child is the C sources category, and it is editable.
    const QModelIndex cSources = model->index(0, 0, model->index(0, 0));
    QVERIFY(model->flags(cSources) & Qt::ItemIsEditable);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    m_dialogs->openNames.push_back(QStringList{m_dir->filePath("x.c"), m_dir->filePath("y.c")});
    QVERIFY(TriggerAction(m_form.get(), "AddCsource"));
    // Adding two sources inserts two rows and removes one, the empty placeholder.
    QCOMPARE(inserted.size(), 2);
    QCOMPARE(removed.size(), 1);  // the placeholder
    const QModelIndex source = model->index(0, 0, cSources);
    // setData on a source renames its node's text.
    QVERIFY(model->setData(source, m_dir->filePath("renamed.c")));
    QCOMPARE(Node(2)->Text(), m_dir->filePath("renamed.c").toStdString());
  }

  void cancelEndsEachCommandThatAsks() {
    const QString other = Write("other.project", "[Global Settings]\r\nName=other\r\n");
    // Each command asks whether to save the open project. Cancel is queued first, and it must end
    // the command with the project unchanged, the window still visible and nothing saved.
    const struct {
      const char* name;
      std::function<void()> command;
    } commands[] = {
        {"create", [&] { QVERIFY(TriggerAction(m_form.get(), "Createproject")); }},
        {"open", [&] { QVERIFY(TriggerAction(m_form.get(), "Openproject")); }},
        {"recent", [&] { m_form->OpenRecentProject(other.toStdString()); }},
        {"exit", [&] { QVERIFY(TriggerAction(m_form.get(), "ExitItem")); }},
        {"close", [&] { QVERIFY(!m_form->close()); }},
    };
    CreateProject();
    m_form->show();
    for (const auto& c : commands) {
      m_dialogs->yesNoCancel.push_back(Dialogs::Answer::Cancel);
      c.command();
      // An empty queue shows the Cancel answer was used.
      QVERIFY2(m_dialogs->yesNoCancel.empty(), c.name);
      QVERIFY2(m_dialogs->questions.last() == "Confirmation|Save project ?", c.name);
      QVERIFY2(Ws().Tree().Root()->Text() == "demo", c.name);  // nothing else was asked or done
      QVERIFY2(m_form->isVisible(), c.name);
      QVERIFY2(!QFile::exists(m_dir->filePath("demo.project")), c.name);
    }
  }

  void aProjectNamedOnTheCommandLineOpensAsARecentItem() {
    const QString project = Write("given.project", "[Global Settings]\r\nName=given\r\n");
    // Opening from the command line adds the project to the recent list, sets the window title and
    // expands the C sources category. No save question is asked because the unchanged new project
    // has nothing to save.
    m_form->OpenFromCommandLine(project.toStdString());
    QCOMPARE(Ws().Tree().Root()->Text(), std::string("given"));
    QCOMPARE(Ws().RecentList(), std::vector<std::string>{project.toStdString()});
    QCOMPARE(m_form->windowTitle(), QString("given - Vornel Manager"));
    QVERIFY(m_form->Tree()->isExpanded(Model()->IndexOf(Category(nkCSources))));
    QVERIFY(m_dialogs->questions.isEmpty());  // nothing to save yet: no question
  }
};

// QTEST_MAIN supplies main. The .moc include is needed for the Q_OBJECT class in this file.
QTEST_MAIN(MainFormTest)
#include "main_form_test.moc"
