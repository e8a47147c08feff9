#include <QAbstractItemModelTester>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include "ui/project_tree_model.h"
#include "ui_test_support.h"

using namespace vornel;

class ProjectTreeModelTest : public WindowTest {
  Q_OBJECT

 private slots:
  void theTreeExpandsSelectsAndDecorates() {
    CreateProject("demo", false);
    QTreeView* tree = m_form->Tree();
    QVERIFY(!(tree->editTriggers() & QAbstractItemView::DoubleClicked));  // a double click expands
    QVERIFY(tree->expandsOnDoubleClick());
    QCOMPARE(tree->textElideMode(), Qt::ElideMiddle);
    for (NodeKind kind = nkCSources; kind <= nkImports; ++kind) QVERIFY(tree->isExpanded(Model()->IndexOf(Category(kind))));

    const QString path = Write("a/very/long/folder/name/hello.llvm", "");
    m_dialogs->openNames.push_back(QStringList{Write("x.c", ""), path});
    m_dialogs->yesNo.push_back(true);  // taken as a C source all the same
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

  // A build's results join one at a time; the view is told of them in one
  // insert per category, and always before any other change to the tree.
  void heldAppendsAreShownInOneInsertBeforeAnyOtherChange() {
    CreateProject("demo", false);
    QAbstractItemModelTester tester(Model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    ProjectTree& tree = Ws().Tree();
    TreeNode* llvm = Category(nkLlvmFiles);
    const QModelIndex category = Model()->IndexOf(llvm);
    QCOMPARE(Model()->rowCount(category), 1);  // the placeholder
    QSignalSpy inserted(Model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(Model(), &QAbstractItemModel::dataChanged);

    Model()->HoldAppends(true);
    const auto add = [&](TreeNode* parent, const char* name) {
      TreeNode* node = tree.AddChild(parent, name);
      node->SetKind(nkLlvmFile);
      return node;
    };
    for (const char* name : {"a.llvm", "b.llvm", "c.llvm"}) add(llvm, name);
    QCOMPARE(Model()->rowCount(category), 1);
    QVERIFY(!Model()->index(1, 0, category).isValid());
    QCOMPARE(inserted.count(), 0);
    tree.SetText(llvm->Child(2), "b2.llvm");  // not shown yet: nothing to repaint
    QCOMPARE(changed.count(), 0);

    // Removing the placeholder shows the held rows first, so its row is still 0.
    QSignalSpy removed(Model(), &QAbstractItemModel::rowsRemoved);
    tree.RemoveEmptyEntry(nkLlvmFiles);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted[0][1].toInt(), 1);
    QCOMPARE(inserted[0][2].toInt(), 3);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed[0][1].toInt(), 0);
    QCOMPARE(Model()->rowCount(category), 3);
    QCOMPARE(Model()->index(1, 0, category).data().toString(), QString("b2.llvm"));

    // A child of a held node comes with it.
    TreeNode* d = add(llvm, "d.llvm");
    add(d, "inner");
    add(llvm, "e.llvm");
    QCOMPARE(Model()->rowCount(category), 3);
    Model()->HoldAppends(false);
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(inserted[1][1].toInt(), 3);
    QCOMPARE(inserted[1][2].toInt(), 4);
    QCOMPARE(Model()->rowCount(category), 5);
    QCOMPARE(Model()->rowCount(Model()->IndexOf(d)), 1);

    // Not held: each append is shown at once.
    add(llvm, "f.llvm");
    QCOMPARE(inserted.count(), 3);
    QCOMPARE(Model()->rowCount(category), 6);
  }
};

QTEST_MAIN(ProjectTreeModelTest)
#include "project_tree_model_test.moc"
