/*
 * Qt tests that drive the project tree view of a real window with mouse and keyboard events. Each
 * test builds a project through the WindowTest helpers and calls ShowActive so the view receives
 * input. It then maps between tree nodes and view rows with ProjectTreeModel::IndexOf and NodeOf.
 * The checks cover two things: a click on a node the program selected itself must not open an
 * inline editor, and type-ahead search must match a node's file name as well as its shown text.
 */
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include <algorithm>

#include "ui/project_tree_model.h"
#include "ui_test_support.h"

using namespace vornel;

class ProjectTreeViewTest : public WindowTest {
  Q_OBJECT

 private:
  // Gives the centre of the node's row in viewport coordinates, so mouse events land on that node;
  // the rectangle is only meaningful once the window is shown and laid out.
  QPoint Centre(const TreeNode* node) { return m_form->Tree()->visualRect(Model()->IndexOf(node)).center(); }

 private slots:
  // Adding two imports and removing one leaves the program, not the user, selecting Import 0, so
  // the later click lands on the row that is already current.
  void aClickOnTheNodeTheProgramSelectedDoesNotRenameIt() {
    CreateProject("demo", false);
    QVERIFY(TriggerAction(m_form.get(), "AddImport"));
    QVERIFY(TriggerAction(m_form.get(), "AddImport"));
    m_dialogs->yesNo.push_back(true);
    QVERIFY(TriggerAction(m_form.get(), "RemoveItem"));
    ShowActive(m_form.get());
    const TreeNode* selected = Ws().Tree().Selected();
    QCOMPARE(selected, Category(nkImports)->Child(0));
    QTest::mouseClick(m_form->Tree()->viewport(), Qt::LeftButton, {}, Centre(selected));
    // A delayed edit would start only after the double click interval, so waiting 100 ms longer
    // gives any such editor time to appear before the check.
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    const auto editors = m_form->Tree()->viewport()->findChildren<QLineEdit*>();
    QVERIFY(std::none_of(editors.begin(), editors.end(), [](QLineEdit* e) { return e->isVisible(); }));
    // Delete removes the node instead of erasing an editor's text.
    m_dialogs->yesNo.push_back(true);
    QTest::keyClick(m_form->Tree(), Qt::Key_Delete);
    // Only one import was left, so deleting it brings back the placeholder row of kind nkEmpty.
    QCOMPARE(Category(nkImports)->Child(0)->Kind(), nkEmpty);
  }

  void typingANameFindsTheNodeByItsFileName() {
    CreateProject("demo", true);
    const QString util = Write("demo/src/util.c", "");
    const QString main = Write("demo/src/main.c", "");
    m_form->AddDroppedFiles({main.toStdString(), util.toStdString()});
    // The files are added main first, so util.c is row 1, and its files sit under the project
    // folder so they are shown relative to it.
    const TreeNode* utilNode = Category(nkCSources)->Child(1);
    QCOMPARE(Model()->IndexOf(utilNode).data().toString(), QString("src/util.c"));
    ShowActive(m_form.get());
    Click(Ws().Tree().Root());
    QTreeView* tree = m_form->Tree();
    tree->setFocus();
    // The shown text begins with "src/", so matching "u" proves the search also looks at the bare
    // file name.
    QTest::keyClick(tree, Qt::Key_U);
    QCOMPARE(ProjectTreeModel::NodeOf(tree->currentIndex()), utilNode);
    QCOMPARE(Ws().Tree().Selected(), utilNode);
    // The shown text still counts: "s" finds the first "src/..." node after the current one.
    tree->keyboardSearch(QString());
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    QTest::keyClick(tree, Qt::Key_S);
    QCOMPARE(ProjectTreeModel::NodeOf(tree->currentIndex()), Category(nkCSources)->Child(0));
  }
};

QTEST_MAIN(ProjectTreeViewTest)
#include "project_tree_view_test.moc"
