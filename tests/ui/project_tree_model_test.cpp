#include <QApplication>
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
};

QTEST_MAIN(ProjectTreeModelTest)
#include "project_tree_model_test.moc"
