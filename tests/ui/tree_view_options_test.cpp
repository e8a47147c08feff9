#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include "project/removal.h"
#include "ui/project_tree_model.h"
#include "ui_test_support.h"

using namespace vornel;

class TreeViewOptionsTest : public WindowTest {
  Q_OBJECT

  // The shown rows below index: a folder row as "name/" with its rows after it, a file by its text.
  QStringList Rows(const QModelIndex& parent) {
    QStringList rows;
    for (int row = 0; row < Model()->rowCount(parent); ++row) {
      const QModelIndex index = Model()->index(row, 0, parent);
      if (const TreeNode* node = ProjectTreeModel::NodeOf(index)) {
        rows << index.data().toString();
        // The node finds its own row back, and its row its parent.
        if (Model()->IndexOf(node) != index || Model()->parent(index) != parent) rows << "(index does not map back)";
      } else {
        rows << ProjectTreeModel::FolderRowName(index) + "/" << "(" << Rows(index) << ")";
      }
    }
    return rows;
  }
  QStringList SourceRows() { return Rows(Model()->IndexOf(Category(nkCSources))); }
  QByteArray Saved() {
    [&] { QVERIFY(TriggerAction(m_form.get(), "Saveproject")); }();
    QFile file(m_dir->filePath("demo.project"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

 private slots:
  void groupingAndSortingChangeTheViewOnly() {
    for (const char* name : {"src/b/z.c", "src/a/y.c", "top.c", "src/a/x.c", "src/w.c"}) Write(name, "int x;\n");
    m_dialogs->openName.push_back(
        Write("demo.project", "[C-sources]\nFile0=src/b/z.c\nFile1=src/a/y.c\nFile2=top.c\nFile3=src/a/x.c\n"));
    QVERIFY(TriggerAction(m_form.get(), "Openproject"));
    QAbstractItemModelTester tester(Model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    const std::vector<std::string> order = Texts(nkCSources);
    const QByteArray before = Saved();
    QCOMPARE(SourceRows(), QStringList({"src/b/z.c", "src/a/y.c", "top.c", "src/a/x.c"}));

    // Folders in the order of their first file, files in the project's order.
    QVERIFY(TriggerAction(m_form.get(), "GroupByFolderItem"));
    QVERIFY(Ws().TreeGroupByFolder);
    QCOMPARE(SourceRows(), QStringList({"src/", "(", "b/", "(", "z.c", ")", "a/", "(", "y.c", "x.c", ")", ")", "top.c"}));

    // The filter hides the rows that do not match, and a folder with none that does.
    auto* filter = Find<QLineEdit>("TreeFilter");
    filter->setText("x.c");
    const QModelIndex sources = Model()->IndexOf(Category(nkCSources));
    const QModelIndex src = Model()->index(0, 0, sources);
    const auto hidden = [this](const QModelIndex& at) { return m_form->Tree()->isRowHidden(at.row(), at.parent()); };
    QVERIFY(!hidden(src));
    QVERIFY(hidden(Model()->index(0, 0, src)));   // b/
    QVERIFY(!hidden(Model()->index(1, 0, src)));  // a/
    QVERIFY(hidden(Model()->index(0, 0, Model()->index(1, 0, src))));   // y.c
    QVERIFY(!hidden(Model()->index(1, 0, Model()->index(1, 0, src))));  // x.c
    QVERIFY(hidden(Model()->index(1, 0, sources)));                     // top.c
    filter->clear();
    QVERIFY(!hidden(Model()->index(1, 0, sources)));

    // A source under a folder row shows its panel.
    const TreeNode* x = Category(nkCSources)->Child(3);
    Click(x);
    QCOMPARE(Ws().Tree().Selected(), x);
    QVERIFY(Find<QComboBox>("SourceConfigBox")->isVisibleTo(m_form.get()));

    // A source added while grouped joins its folder; the project's order and bytes do not change with the view.
    QVERIFY(Ws().AddSources(nkCSources, {m_dir->filePath("src/w.c").toStdString()}).empty());
    QCOMPARE(SourceRows(),
             QStringList({"src/", "(", "b/", "(", "z.c", ")", "a/", "(", "y.c", "x.c", ")", "w.c", ")", "top.c"}));
    QVERIFY(RemoveFromProject(Ws(), Category(nkCSources)->Child(4)));
    QCOMPARE(Texts(nkCSources), order);
    QCOMPARE(Saved(), before);

    // By name: folders first, then files, each by name.
    QVERIFY(TriggerAction(m_form.get(), "SortByNameItem"));
    QCOMPARE(SourceRows(), QStringList({"src/", "(", "a/", "(", "x.c", "y.c", ")", "b/", "(", "z.c", ")", ")", "top.c"}));
    QVERIFY(TriggerAction(m_form.get(), "GroupByFolderItem"));
    QCOMPARE(SourceRows(), QStringList({"top.c", "src/a/x.c", "src/a/y.c", "src/b/z.c"}));
    QCOMPARE(Texts(nkCSources), order);
    QCOMPARE(Saved(), before);

    QVERIFY(TriggerAction(m_form.get(), "SortByNameItem"));
    QCOMPARE(SourceRows(), QStringList({"src/b/z.c", "src/a/y.c", "top.c", "src/a/x.c"}));
  }
};

QTEST_MAIN(TreeViewOptionsTest)
#include "tree_view_options_test.moc"
