#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTextBrowser>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollArea>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include <fstream>

#include "project/entries.h"
#include "ui/integer_validator.h"
#include "ui/main_form.h"
#include "ui/project_tree_model.h"
#include "ui/screen_bounds.h"
#include "ui/widget_text.h"
#include "ui_test_support.h"

using namespace vornel;

// Stands in for the desktop's opener of local files.
class FolderOpener : public QObject {
  Q_OBJECT

 public slots:
  void Open(const QUrl& url) { opened << url.toLocalFile(); }

 public:
  QStringList opened;
};

class WindowMannersTest : public WindowTest {
  Q_OBJECT

 private:
  ProjectTreeModel* Model() { return static_cast<ProjectTreeModel*>(m_form->Tree()->model()); }
  QString Title() { return m_form->windowTitle(); }
  std::vector<std::string> Texts(NodeKind kind) {
    std::vector<std::string> texts;
    const TreeNode* category = Category(kind);
    for (int i = 0; i < category->ChildCount(); ++i) texts.push_back(category->Child(i)->Text());
    return texts;
  }
  void ShowActive() {
    m_form->show();
    QApplication::setActiveWindow(m_form.get());
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
  }
  // Two objects a and b, the entry point on b, two exports on a and b.
  void ProjectWithObjectsAndExports() {
    CreateProject("demo", false);
    m_dialogs->openNames.push_back(QStringList{Write("a.bin", "1"), Write("b.bin", "2")});
    QVERIFY(TriggerAction(m_form.get(), "AddbinarytoprojectItem"));
    QVERIFY(TriggerAction(m_form.get(), "AddExport"));
    QVERIFY(TriggerAction(m_form.get(), "AddExport"));
    Ws().ExportList() = {"ea:0:0:1", "eb:0:1:2"};
    Ws().Settings().entrySelector = 1;
  }

 private slots:
  void init() { StartWindow(); }
  void cleanup() { FinishWindow(); }

  void everyMenuAndItemHasItsOwnAccessLetter() {
    QStringList menuKeys;
    for (QAction* menuAction : m_form->menuBar()->actions()) {
      const QKeySequence key = QKeySequence::mnemonic(menuAction->text());
      QVERIFY2(!key.isEmpty(), qPrintable(menuAction->text()));
      QVERIFY2(!menuKeys.contains(key.toString()), qPrintable(menuAction->text()));
      menuKeys << key.toString();
      QStringList itemKeys;
      for (QAction* item : menuAction->menu()->actions()) {
        if (item->isSeparator()) continue;
        const QKeySequence itemKey = QKeySequence::mnemonic(item->text());
        QVERIFY2(!itemKey.isEmpty(), qPrintable(item->text()));
        QVERIFY2(!itemKeys.contains(itemKey.toString()), qPrintable(item->text()));
        itemKeys << itemKey.toString();
      }
    }
    QCOMPARE(menuKeys, QStringList({"Alt+F", "Alt+E", "Alt+P", "Alt+R", "Alt+S", "Alt+H"}));
  }

  // Through real key presses: Alt and the menu's letter open it, the item's letter then
  // triggers the item. The item's handlers are disconnected first, so nothing runs.
  void everyItemIsReachedByPressingItsLetters() {
    ShowActive();
    int reachedItems = 0;
    for (QAction* menuAction : m_form->menuBar()->actions()) {
      QMenu* menu = menuAction->menu();
      for (QAction* item : menu->actions()) {
        if (item->isSeparator() || item->menu()) continue;
        const QKeySequence menuKey = QKeySequence::mnemonic(menuAction->text());
        const QKeySequence itemKey = QKeySequence::mnemonic(item->text());
        QTest::keyClick(m_form.get(), static_cast<Qt::Key>(menuKey[0].key()), Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(menu));
        // The menu's own update may have disabled it for the present state.
        item->setEnabled(true);
        QObject::disconnect(item, &QAction::triggered, nullptr, nullptr);
        QSignalSpy reached(item, &QAction::triggered);
        QTest::keyClick(menu, static_cast<Qt::Key>(itemKey[0].key()));
        QVERIFY2(reached.count() == 1, qPrintable(menuAction->text() + " > " + item->text()));
        QTRY_VERIFY(!menu->isVisible());
        ++reachedItems;
      }
    }
    QVERIFY(reachedItems > 20);
  }

  void standardShortcutsAreShownAndWork() {
    const struct {
      const char* action;
      QKeySequence keys;
    } shortcuts[] = {
        {"Createproject", QKeySequence::New},     {"Openproject", QKeySequence::Open},
        {"Saveproject", QKeySequence::Save},      {"ExitItem", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {"RemoveItem", QKeySequence::Delete},     {"RenameItem", QKeySequence(Qt::Key_F2)},
        {"GettingStarted", QKeySequence::HelpContents},
    };
    for (const auto& s : shortcuts) QCOMPARE(Find<QAction>(s.action)->shortcut(), s.keys);

    ShowActive();
    m_dialogs->saveNames.push_back(m_dir->filePath("demo"));
    m_dialogs->yesNo.push_back(false);
    QTest::keySequence(m_form.get(), QKeySequence::New);
    QVERIFY(Ws().Tree().Root());
    QTest::keySequence(m_form.get(), QKeySequence::Save);
    QVERIFY(QFile::exists(m_dir->filePath("demo.project")));
    m_dialogs->modal.push_back([](QDialog& dialog) { return dialog.objectName() == "GettingStartedDlg"; });
    QTest::keySequence(m_form.get(), QKeySequence::HelpContents);
    QVERIFY(m_dialogs->modal.empty());

    // Delete acts on the tree; in a text field it stays the field's own.
    m_dialogs->openNames.push_back(QStringList{"/p/a.c"});
    QVERIFY(TriggerAction(m_form.get(), "AddCsource"));
    m_form->Tree()->setFocus();
    m_dialogs->yesNo.push_back(true);
    QTest::keyClick(m_form->Tree(), Qt::Key_Delete);
    QCOMPARE(Texts(nkCSources), std::vector<std::string>{"empty"});
    Click(Ws().Tree().Root());
    auto* name = Find<QLineEdit>("PNameEdit");
    name->setFocus();
    name->setCursorPosition(0);
    QTest::keyClick(name, Qt::Key_Delete);
    QCOMPARE(name->text(), QString("emo"));
    QCOMPARE(m_dialogs->questions.size(), 2);  // no removal was asked for
  }

  void removingEachKindRenumbersAndAdjustsTheSelectors() {
    ProjectWithObjectsAndExports();
    QVERIFY(TriggerAction(m_form.get(), "AddImport"));
    QVERIFY(TriggerAction(m_form.get(), "AddImport"));
    m_dialogs->openNames.push_back(QStringList{"/p/x.asm"});
    QVERIFY(TriggerAction(m_form.get(), "AddASMsource1"));

    // The first object: b moves to position 0 in both selectors, a's export loses its object.
    Click(Category(nkBinaries)->Child(0));
    m_dialogs->yesNo.push_back(true);
    QVERIFY(TriggerAction(m_form.get(), "RemoveItem"));
    QVERIFY(m_dialogs->questions.last().contains("Export 0 is left without an object."));
    QCOMPARE(ComboItems(Find<QComboBox>("EntrySelBox")), QStringList{"b"});
    QCOMPARE(ComboItems(Find<QComboBox>("ExpObjBox")), QStringList{"b"});
    QCOMPARE(Find<QComboBox>("EntrySelBox")->currentIndex(), 0);
    QCOMPARE(Ws().ExportList(), (std::vector<std::string>{"ea:0::1", "eb:0:0:2"}));
    QVERIFY(QFile::exists(m_dir->filePath("a.bin")));

    // The first export: Export 1 becomes Export 0 and shows its entry.
    Click(Category(nkExports)->Child(0));
    m_dialogs->yesNo.push_back(true);
    QVERIFY(TriggerAction(m_form.get(), "RemoveItem"));
    QCOMPARE(Texts(nkExports), std::vector<std::string>{"Export 0"});
    QCOMPARE(Ws().Tree().Selected(), Category(nkExports)->Child(0));
    QCOMPARE(Find<QComboBox>("ExpObjBox")->currentText(), QString("b"));

    Click(Category(nkImports)->Child(1));
    m_dialogs->yesNo.push_back(true);
    QVERIFY(TriggerAction(m_form.get(), "RemoveItem"));
    QCOMPARE(Texts(nkImports), std::vector<std::string>{"Import 0"});

    // Answering No keeps the source; Yes takes it and brings back "empty".
    Click(Category(nkAssmSources)->Child(0));
    m_dialogs->yesNo.push_back(false);
    QVERIFY(TriggerAction(m_form.get(), "RemoveItem"));
    QCOMPARE(Texts(nkAssmSources), std::vector<std::string>{"/p/x.asm"});
    m_dialogs->yesNo.push_back(true);
    QVERIFY(TriggerAction(m_form.get(), "RemoveItem"));
    QCOMPARE(Texts(nkAssmSources), std::vector<std::string>{"empty"});

    // Categories, placeholders and the root cannot be removed.
    for (const TreeNode* node : std::initializer_list<const TreeNode*>{Ws().Tree().Root(), Category(nkAssmSources), Category(nkAssmSources)->Child(0)}) {
      Click(node);
      QVERIFY(!ActionEnabled(m_form.get(), "RemoveItem"));
    }
  }

  void theTitleFollowsEveryKindOfChange() {
    QCOMPARE(Title(), QString("Vornel Manager"));
    CreateProject("demo", false);
    QCOMPARE(Title(), QString("demo* - Vornel Manager"));
    QVERIFY(TriggerAction(m_form.get(), "Saveproject"));
    QCOMPARE(Title(), QString("demo - Vornel Manager"));
    QVERIFY(m_form->statusBar()->currentMessage().startsWith("Saved "));

    const auto expectChange = [this](const char* what, const std::function<void()>& step) {
      QVERIFY(TriggerAction(m_form.get(), "Saveproject"));
      QCOMPARE(Title(), QString("demo - Vornel Manager"));
      step();
      QVERIFY2(Title() == "demo* - Vornel Manager", what);
    };
    expectChange("settings field", [&] {
      Click(Ws().Tree().Root());
      QTest::keyClicks(Find<QLineEdit>("MaxObjectsEdit"), "7");
    });
    expectChange("flag", [&] {
      auto* flags = Find<QListWidget>("FlagsCheck");
      flags->item(0)->setCheckState(flags->item(0)->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    expectChange("add export", [&] { QVERIFY(TriggerAction(m_form.get(), "AddExport")); });
    expectChange("export flags", [&] { Find<QCheckBox>("MsgBox")->click(); });
    expectChange("add import", [&] { QVERIFY(TriggerAction(m_form.get(), "AddImport")); });
    expectChange("import field", [&] { QTest::keyClicks(Find<QLineEdit>("ImpProcEdit"), "p"); });
    expectChange("rename in place", [&] {
      QVERIFY(Model()->setData(Model()->IndexOf(Category(nkImports)->Child(0)), "Import 0 renamed"));
    });
    expectChange("add binary", [&] {
      m_dialogs->openNames.push_back(QStringList{Write("o.bin", "")});
      QVERIFY(TriggerAction(m_form.get(), "AddbinarytoprojectItem"));
    });
    expectChange("object name", [&] { QTest::keyClicks(Find<QLineEdit>("ObjNameEdit"), "x"); });
    expectChange("remove", [&] {
      m_dialogs->yesNo.push_back(true);
      QVERIFY(TriggerAction(m_form.get(), "RemoveItem"));
    });

    // Opening clears the mark and names the opened project.
    m_dialogs->yesNo.push_back(false);
    m_dialogs->openName.push_back(m_dir->filePath("demo.project"));
    QVERIFY(TriggerAction(m_form.get(), "Openproject"));
    QCOMPARE(Title(), QString("demo - Vornel Manager"));
    QVERIFY(m_form->statusBar()->currentMessage().startsWith("Opened "));
  }

  void cancelEndsEachCommandThatAsks() {
    const QString other = Write("other.project", "[Global Settings]\r\nName=other\r\n");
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
    CreateProject("demo", false);
    m_form->show();
    for (const auto& c : commands) {
      m_dialogs->yesNoCancel.push_back(Dialogs::Answer::Cancel);
      c.command();
      QVERIFY2(m_dialogs->yesNoCancel.empty(), c.name);
      QVERIFY2(m_dialogs->questions.last() == "Confirmation|Save project ?", c.name);
      QVERIFY2(Ws().Tree().Root()->Text() == "demo", c.name);  // nothing else was asked or done
      QVERIFY2(m_form->isVisible(), c.name);
      QVERIFY2(!QFile::exists(m_dir->filePath("demo.project")), c.name);
    }
  }

  void droppedFilesJoinByExtensionAndOthersAreNamed() {
    CreateProject("demo", false);
    const QStringList files = {Write("main.c", ""), Write("boot.BIN", "12"), Write("notes.txt", ""),
                               Write("lib.s", ""), Write("hello.llvm", ""), Write("README", "")};
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& file : files) urls << QUrl::fromLocalFile(file);
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_form.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_form.get(), &drop);

    // Dropped into the project's folder: stored relative to it.
    QCOMPARE(Texts(nkCSources), std::vector<std::string>{"main.c"});
    QCOMPARE(Texts(nkLlvmFiles), std::vector<std::string>{"hello.llvm"});
    QCOMPARE(Texts(nkAssmSources), std::vector<std::string>{"lib.s"});
    QCOMPARE(Texts(nkBinaries), std::vector<std::string>{"boot.BIN"});
    QCOMPARE(Ws().ObjectNames(), std::vector<std::string>{"boot"});
    QCOMPARE(m_dialogs->errors.size(), 1);
    QVERIFY(m_dialogs->errors[0].endsWith("Not added:\n" + files[2] + "\n" + files[5]));
    QCOMPARE(Ws().Tree().Selected(), Category(nkBinaries)->Child(0));  // the last one added is shown

    // Without a project nothing is added, and the box says so.
    StartWindow();
    QDragEnterEvent enterAgain(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_form.get(), &enterAgain);
    QDropEvent again(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_form.get(), &again);
    QCOMPARE(Ws().Tree().Count(), 0);
    QCOMPARE(m_dialogs->errors.size(), 1);
    QVERIFY(m_dialogs->errors[0].startsWith("No project is open"));
  }

  // A desktop sends a name that is not UTF-8 percent-encoded byte for byte.
  void aDroppedNameKeepsItsBytes() {
    CreateProject("demo", false);
    const std::string path = m_dir->path().toStdString() + "/caf\xE9.c";
    std::ofstream(path) << "int x;\n";
    QMimeData mime;
    mime.setUrls({QUrl::fromEncoded("file://" + QUrl::toPercentEncoding(m_dir->path(), "/") + "/caf%E9.c")});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_form.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_form.get(), &drop);
    QCOMPARE(Texts(nkCSources), std::vector<std::string>{"caf\xE9.c"});
    QCOMPARE(FileUrlPath(FileUrl(path)), path);
  }

  void boundsAreClampedToTheScreen() {
    const struct {
      QRect bounds, expected;
    } cases[] = {
        {{100, 100, 400, 300}, {100, 100, 400, 300}},  // fits: unchanged
        {{1500, 900, 400, 300}, {1200, 700, 400, 300}},  // off the bottom right: moved in
        {{-50, -20, 400, 300}, {0, 0, 400, 300}},
        {{650, 238, 2736, 1550}, {0, 0, 1600, 1000}},  // twice the designed size: shrunk
    };
    for (const auto& c : cases) QCOMPARE(ClampedBounds(c.bounds, QRect(0, 0, 1600, 1000)), c.expected);
    QCOMPARE(ClampedBounds(QRect(0, 0, 300, 200), QRect(1600, 0, 1280, 1024)), QRect(1600, 0, 300, 200));

    const QRect available = QApplication::primaryScreen()->availableGeometry();
    const QString settings = Write("VornelManager.ini", "[Position]\nLeft=5000\nTop=4000\nWidth=9000\nHeight=100\n");
    MainForm form(*m_dialogs, settings.toStdString());
    QVERIFY(available.contains(form.geometry()));
    QCOMPARE(form.geometry().height(), 100);
    QVERIFY(m_form->findChild<QScrollArea*>("PanelScroll")->widget()->findChild<QWidget*>("PPanel"));
  }

  void theTreeExpandsSelectsAndDecorates() {
    CreateProject("demo", false);
    QTreeView* tree = m_form->Tree();
    QVERIFY(!(tree->editTriggers() & QAbstractItemView::DoubleClicked));  // a double click expands
    QVERIFY(tree->expandsOnDoubleClick());
    QCOMPARE(tree->textElideMode(), Qt::ElideMiddle);
    for (NodeKind kind = nkCSources; kind <= nkImports; ++kind) QVERIFY(tree->isExpanded(Model()->IndexOf(Category(kind))));

    const QString path = Write("a/very/long/folder/name/hello.llvm", "");
    m_dialogs->openNames.push_back(QStringList{Write("x.c", ""), path});
    QVERIFY(TriggerAction(m_form.get(), "AddCsource"));
    const TreeNode* added = Category(nkCSources)->Child(1);
    QCOMPARE(Ws().Tree().Selected(), added);
    QCOMPARE(tree->currentIndex(), Model()->IndexOf(added));
    QCOMPARE(Model()->IndexOf(added).data(Qt::ToolTipRole).toString(), path);
    QVERIFY(!Model()->IndexOf(Category(nkCSources)).data(Qt::ToolTipRole).isValid());
    const QModelIndex empty = Model()->IndexOf(Category(nkLlvmFiles)->Child(0));
    QCOMPARE(empty.data(Qt::ForegroundRole).value<QBrush>().color(),
             QApplication::palette().color(QPalette::Disabled, QPalette::Text));
    QVERIFY(!Model()->IndexOf(added).data(Qt::ForegroundRole).isValid());
    for (const TreeNode* node : std::initializer_list<const TreeNode*>{Ws().Tree().Root(), Category(nkCSources), added}) {
      QVERIFY(!Model()->IndexOf(node).data(Qt::DecorationRole).value<QIcon>().isNull());
    }
    QVERIFY(TriggerAction(m_form.get(), "AddExport"));
    QCOMPARE(Ws().Tree().Selected(), Category(nkExports)->Child(0));
    QVERIFY(!Find<QWidget>("ExpPanel")->isHidden());
  }

  void theContextMenuOffersWhatActsOnTheNode() {
    CreateProject("demo", false);
    m_dialogs->openNames.push_back(QStringList{"/p/a.c"});
    QVERIFY(TriggerAction(m_form.get(), "AddCsource"));
    m_dialogs->openNames.push_back(QStringList{"/p/b.asm"});
    QVERIFY(TriggerAction(m_form.get(), "AddASMsource1"));
    QVERIFY(TriggerAction(m_form.get(), "AddImport"));
    const auto names = [this](const TreeNode* node) {
      Click(node);
      std::unique_ptr<QMenu> menu(m_form->NodeMenu(node));
      QStringList shown;
      for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) shown << action->objectName();
      }
      return shown;
    };
    QCOMPARE(names(Category(nkCSources)->Child(0)),
             QStringList({"CLangcompileselected", "RemoveItem", "RenameItem", "OpenInEditor", "CopyPath", "OpenFolder"}));
    QCOMPARE(names(Category(nkAssmSources)->Child(0)),
             QStringList({"Assemblercompileselected", "RemoveItem", "RenameItem", "OpenInEditor", "CopyPath", "OpenFolder"}));
    QCOMPARE(names(Category(nkImports)->Child(0)), QStringList({"RemoveItem", "RenameItem"}));
    QCOMPARE(names(Category(nkExports)), QStringList({"AddExport", "RenameItem"}));
    QCOMPARE(names(Ws().Tree().Root()), QStringList({"Saveproject", "RenameItem"}));
    QCOMPARE(names(Category(nkLlvmFiles)->Child(0)), QStringList{});

    Click(Category(nkCSources)->Child(0));
    QVERIFY(TriggerAction(m_form.get(), "CopyPath"));
    QCOMPARE(QApplication::clipboard()->text(), QString("/p/a.c"));

    // The folder goes to the desktop's opener; a relative path is taken from the project folder.
    FolderOpener opener;
    QDesktopServices::setUrlHandler("file", &opener, "Open");
    QVERIFY(TriggerAction(m_form.get(), "OpenFolder"));
    Ws().Tree().SetText(Category(nkCSources)->Child(0), "src/b.c");
    QVERIFY(TriggerAction(m_form.get(), "OpenFolder"));
    QDesktopServices::unsetUrlHandler("file");
    QCOMPARE(opener.opened,
             QStringList({"/p", QString::fromStdString(Ws().ProjectDir()) + "src"}));
  }

  void formsValidateAndNameTheField() {
    IntegerValidator validator;
    const struct {
      const char* text;
      QValidator::State state;
    } cases[] = {
        {"12", QValidator::Acceptable}, {" -$1F", QValidator::Acceptable}, {"0x10", QValidator::Acceptable},
        {"", QValidator::Intermediate}, {"-", QValidator::Intermediate},   {"0x", QValidator::Intermediate},
        {"12abc", QValidator::Invalid}, {"1 2", QValidator::Invalid},      {"0xG", QValidator::Invalid},
    };
    for (const auto& c : cases) {
      QString text = c.text;
      int pos = 0;
      QVERIFY2(validator.validate(text, pos) == c.state, c.text);
    }

    CreateProject("demo", false);
    Click(Ws().Tree().Root());
    auto* memory = Find<QLineEdit>("MaxMemEdit");
    memory->clear();
    QTest::keyClicks(memory, "12abc");
    QCOMPARE(memory->text(), QString("12"));  // letters are not taken
    memory->setText("12abc");                 // as a project file may hold it
    QVERIFY(TriggerAction(m_form.get(), "Saveproject"));
    QCOMPARE(m_dialogs->errors, QStringList{"Max allowable memory: '12abc' is not a valid integer value."});

    QVERIFY(Find<QPushButton>("ISetOK")->isDefault());
    QCOMPARE(Find<QPushButton>("CLangBtn")->text(), QString("&Browse..."));
    QVERIFY(!Find<QLineEdit>("CLangEdit")->isReadOnly());
    QVERIFY(Find<QLineEdit>("CLangEdit")->completer());
  }

  void aProjectNamedOnTheCommandLineOpensAsARecentItem() {
    const QString project = Write("given.project", "[Global Settings]\r\nName=given\r\n");
    m_form->OpenFromCommandLine(project.toStdString());
    QCOMPARE(Ws().Tree().Root()->Text(), std::string("given"));
    QCOMPARE(Ws().RecentList(), std::vector<std::string>{project.toStdString()});
    QCOMPARE(Title(), QString("given - Vornel Manager"));
    QVERIFY(m_form->Tree()->isExpanded(Model()->IndexOf(Category(nkCSources))));
    QVERIFY(m_dialogs->questions.isEmpty());  // nothing to save yet: no question
  }

  void helpShowsGettingStartedAndTheVersions() {
    QString about;
    m_dialogs->modal.push_back([&](QDialog& dialog) {
      about = dialog.findChild<QLabel*>("AboutText")->text();
      return true;
    });
    QVERIFY(TriggerAction(m_form.get(), "About"));
    QVERIFY(about.contains("Vornel Manager"));
    QVERIFY(about.contains(QString::fromUtf8(qVersion())));
    QString steps;
    m_dialogs->modal.push_back([&](QDialog& dialog) {
      steps = dialog.findChild<QTextBrowser*>("GettingStartedText")->toPlainText();
      return true;
    });
    QVERIFY(TriggerAction(m_form.get(), "GettingStarted"));
    QVERIFY(steps.contains("Create new project"));
  }
};

QTEST_MAIN(WindowMannersTest)
#include "window_manners_test.moc"
