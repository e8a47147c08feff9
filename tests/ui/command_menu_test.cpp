/*
 * Checks the main window's menus through its menu bar and actions. The first test requires every
 * top-level menu, and every non-separator item within one menu, to carry an access letter unique
 * among its siblings. The second reaches each leaf item by real key presses. The third checks that
 * the standard shortcuts sit on the named actions and act on the window. Dialog answers come from
 * the queues in m_dialogs (save names, yes/no, modal hooks, open names), which the test fills in
 * the order the commands will consume them.
 */
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include "ui_test_support.h"

using namespace vornel;

class CommandMenuTest : public WindowTest {
  Q_OBJECT

 private slots:
  // QKeySequence::mnemonic reads the letter after the '&' in a text and gives an empty sequence
  // when there is none. Menu letters must differ across the whole bar, but item letters only
  // within one menu.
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
    // The bar's menus must appear in exactly this order with these six letters, so adding or
    // reordering a menu means updating this list.
    QCOMPARE(menuKeys, QStringList({"Alt+F", "Alt+E", "Alt+P", "Alt+R", "Alt+S", "Alt+H"}));
  }

  // Through real key presses: Alt and the menu's letter open it, the item's letter then
  // triggers the item. The item's handlers are disconnected first, so nothing runs.
  void everyItemIsReachedByPressingItsLetters() {
    // Key presses only open popups in an active, visible window.
    ShowActive(m_form.get());
    int reachedItems = 0;
    for (QAction* menuAction : m_form->menuBar()->actions()) {
      QMenu* menu = menuAction->menu();
      for (QAction* item : menu->actions()) {
        // Submenu entries are skipped because pressing their letter opens another popup and does
        // not trigger the action.
        if (item->isSeparator() || item->menu()) continue;
        const QKeySequence menuKey = QKeySequence::mnemonic(menuAction->text());
        const QKeySequence itemKey = QKeySequence::mnemonic(item->text());
        // menuKey[0].key() is the first key of the sequence without its modifier; Alt is added
        // back here.
        QTest::keyClick(m_form.get(), static_cast<Qt::Key>(menuKey[0].key()), Qt::AltModifier);
        // The popup opens through the event loop, so QTRY waits for it instead of checking once.
        QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(menu));
        // The menu's own update may have disabled it for the present state.
        item->setEnabled(true);
        // Disconnecting every receiver keeps the item's real command from running. The spy
        // connects afterwards and counts only the emission itself.
        QObject::disconnect(item, &QAction::triggered, nullptr, nullptr);
        QSignalSpy reached(item, &QAction::triggered);
        QTest::keyClick(menu, static_cast<Qt::Key>(itemKey[0].key()));
        QVERIFY2(reached.count() == 1, qPrintable(menuAction->text() + " > " + item->text()));
        // The next Alt press must reach the window, so the loop waits until this popup has closed.
        QTRY_VERIFY(!menu->isVisible());
        ++reachedItems;
      }
    }
    // The lower bound catches a loop that passes while visiting almost nothing, for example if the
    // menus lose their items.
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
    for (const auto& s : shortcuts) {
      // shortcut() is also what the menu item displays, so one comparison covers both the shown
      // key and the bound key.
      const QKeySequence shown = Find<QAction>(s.action)->shortcut();
      QVERIFY2(shown == s.keys, qPrintable(QString("%1 has %2").arg(s.action, shown.toString())));
    }

    ShowActive(m_form.get());
    // The New command consumes one save name and one yes/no answer, in that order.
    m_dialogs->saveNames.push_back(m_dir->filePath("demo"));
    m_dialogs->yesNo.push_back(false);
    QTest::keySequence(m_form.get(), QKeySequence::New);
    QVERIFY(Ws().Tree().Root());
    QTest::keySequence(m_form.get(), QKeySequence::Save);
    QVERIFY(QFile::exists(m_dir->filePath("demo.project")));
    // The hook accepts only the getting-started dialog. The queue being empty afterwards proves
    // that dialog opened and used the hook.
    m_dialogs->modal.push_back([](QDialog& dialog) { return dialog.objectName() == "GettingStartedDlg"; });
    QTest::keySequence(m_form.get(), QKeySequence::HelpContents);
    QVERIFY(m_dialogs->modal.empty());

    // Delete acts on the tree; in a text field it stays the field's own.
    m_dialogs->openNames.push_back(QStringList{"/p/a.c"});
    // One C source is added so the tree's Delete has something to remove. After removal, the
    // category shows its "empty" placeholder.
    QVERIFY(TriggerAction(m_form.get(), "AddCsource"));
    m_form->Tree()->setFocus();
    m_dialogs->yesNo.push_back(true);
    QTest::keyClick(m_form->Tree(), Qt::Key_Delete);
    QCOMPARE(Texts(nkCSources), std::vector<std::string>{"empty"});
    Click(Ws().Tree().Root());
    auto* name = Find<QLineEdit>("PNameEdit");
    name->setFocus();
    name->setCursorPosition(0);
    // With the cursor at 0, Delete removes the field's first character, turning "demo" into "emo".
    QTest::keyClick(name, Qt::Key_Delete);
    QCOMPARE(name->text(), QString("emo"));
    // The two questions come from New and from the tree's Delete; the field's Delete must not add
    // a third.
    QCOMPARE(m_dialogs->questions.size(), 2);  // no removal was asked for
  }
};

QTEST_MAIN(CommandMenuTest)
#include "command_menu_test.moc"
