#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QUndoStack>
#include <QTreeView>

#include "ui_test_support.h"

using namespace vornel;

class UndoHistoryTest : public WindowTest {
  Q_OBJECT

 private slots:
  void everyChangeIsUndoneAndTheUnsavedMarkFollows() {
    CreateProject("demo", true);
    QVERIFY(Ws().Modified());  // a new project is not on disk: a fresh history keeps the mark
    m_dialogs->openNames.push_back(QStringList{Write("a.c", "")});
    QVERIFY(TriggerAction(m_form.get(), "AddCsource"));
    QVERIFY(TriggerAction(m_form.get(), "Saveproject"));
    QVERIFY(!Ws().Modified());
    m_dialogs->openNames.push_back(QStringList{Write("util.c", "")});
    QVERIFY(TriggerAction(m_form.get(), "AddCsource"));
    QVERIFY(TriggerAction(m_form.get(), "AddImport"));
    Click(Category(nkCSources)->Child(1));
    m_dialogs->yesNo.push_back(true);
    QVERIFY(TriggerAction(m_form.get(), "RemoveItem"));
    auto* undo = m_form->findChild<QAction*>("Undo");
    auto* redo = m_form->findChild<QAction*>("Redo");
    QCOMPARE(undo->text(), QString("&Undo Remove util.c"));
    QVERIFY(m_form->findChild<QMenu*>("EditItem")->actions().contains(undo));

    // Typing in one field is one step, named after the field.
    Click(Category(nkImports)->Child(0));
    auto* process = m_form->findChild<QLineEdit*>("ImpProcEdit");
    process->setFocus();
    QTest::keyClicks(process, "fs");
    QTRY_COMPARE(undo->text(), QString("&Undo Edit Process name"));
    QCOMPARE(Ws().ImportList().front(), std::string("fs:"));
    m_form->Tree()->setFocus();
    undo->trigger();
    QCOMPARE(Ws().ImportList().front(), std::string(":"));
    QCOMPARE(undo->text(), QString("&Undo Remove util.c"));

    undo->trigger();
    QCOMPARE(Category(nkCSources)->ChildCount(), 2);
    QCOMPARE(Category(nkCSources)->Child(1)->Text(), Write("util.c", "").toStdString());
    undo->trigger();  // the import
    undo->trigger();  // util.c added: back at the saved state
    QCOMPARE(Category(nkCSources)->ChildCount(), 1);
    QCOMPARE(Category(nkImports)->Child(0)->Kind(), nkEmpty);
    QVERIFY(!Ws().Modified());
    QVERIFY(!m_form->windowTitle().contains('*'));
    QCOMPARE(undo->text(), QString("&Undo Add C-source"));  // a.c, before the save

    // Redo by both keys; the mark comes back with the first step.
    QCOMPARE(redo->shortcuts(), QList<QKeySequence>({QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")}));
    redo->trigger();
    QVERIFY(Ws().Modified());
    redo->trigger();
    redo->trigger();
    QCOMPARE(Category(nkCSources)->ChildCount(), 1);
    QCOMPARE(Category(nkCSources)->Child(0)->Text(), Write("a.c", "").toStdString());
    QCOMPARE(Category(nkImports)->Child(0)->Kind(), nkImport);

    // Opening a project starts a new history.
    m_dialogs->yesNo.push_back(false);
    m_dialogs->openName.push_back(m_dir->filePath("demo/demo.project"));
    QVERIFY(TriggerAction(m_form.get(), "Openproject"));
    QCOMPARE(m_form->History()->count(), 0);
  }
};

QTEST_MAIN(UndoHistoryTest)
#include "undo_history_test.moc"
