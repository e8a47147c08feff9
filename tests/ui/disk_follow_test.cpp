#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTest>

#include <chrono>
#include <filesystem>

#include "ui/project_tree_model.h"
#include "ui_test_support.h"

using namespace vornel;

class DiskFollowTest : public WindowTest {
  Q_OBJECT

 private slots:
  void theTreeFollowsTheDisk() {
    CreateProject("demo", true);
    const QString source = Write("demo/util.c", "int f(void) { return 1; }\n");
    const QString llvm = Write("demo/util.llvm", "; compiled\n");
    m_form->AddDroppedFiles({source.toStdString(), llvm.toStdString()});
    TreeNode* llvmNode = Category(nkLlvmFiles)->Child(0);
    QCOMPARE(llvmNode->Text(), std::string("util.llvm"));  // inside the project folder: stored relative
    QVERIFY(!llvmNode->Missing() && !llvmNode->OutOfDate());

    // Deleted outside (a failed compile deletes its output): marked at once; back again: unmarked.
    QVERIFY(QFile::remove(llvm));
    QTRY_VERIFY_WITH_TIMEOUT(llvmNode->Missing(), 2000);
    QCOMPARE(Model()->IndexOf(llvmNode).data(Qt::ToolTipRole).toString(), QString("File not found"));
    Write("demo/util.llvm", "; compiled again\n");
    QTRY_VERIFY_WITH_TIMEOUT(!llvmNode->Missing(), 2000);

    // The source changed after its output: the output is out of date until it is written again.
    namespace fs = std::filesystem;
    fs::last_write_time(source.toStdString(), fs::last_write_time(llvm.toStdString()) + std::chrono::seconds(5));
    QTRY_VERIFY_WITH_TIMEOUT(llvmNode->OutOfDate(), 2000);
    QVERIFY(Model()->IndexOf(llvmNode).data(Qt::ToolTipRole).toString().startsWith("Out of date"));
    fs::last_write_time(llvm.toStdString(), fs::last_write_time(source.toStdString()) + std::chrono::seconds(5));
    QTRY_VERIFY_WITH_TIMEOUT(!llvmNode->OutOfDate(), 2000);
  }

  // F2 to a path that is not there marks the node at once; the path is
  // followed from then on, so the file made there unmarks it.
  void aRenamedPathIsCheckedAtOnceAndWatched() {
    CreateProject("demo", true);
    const QString source = Write("demo/util.c", "int f;\n");
    m_form->AddDroppedFiles({source.toStdString()});
    TreeNode* node = Category(nkCSources)->Child(0);
    QVERIFY(!node->Missing());
    const QModelIndex index = Model()->IndexOf(node);
    QVERIFY(Model()->setData(index, QString("lib/utils.c"), Qt::EditRole));
    QCOMPARE(node->Text(), std::string("lib/utils.c"));
    QVERIFY(node->Missing());
    QCOMPARE(Model()->IndexOf(node).data(Qt::ToolTipRole).toString(), QString("File not found"));
    QDir(m_dir->path()).mkpath("demo/lib");
    QTest::qWait(50);  // the new folder is taken in with the next recheck
    Write("demo/lib/utils.c", "int f;\n");
    QTRY_VERIFY_WITH_TIMEOUT(!node->Missing(), 3000);
    // Renamed back onto a file that is there: no mark.
    QVERIFY(QFile::remove(m_dir->filePath("demo/lib/utils.c")));
    QTRY_VERIFY_WITH_TIMEOUT(node->Missing(), 3000);
    QVERIFY(Model()->setData(Model()->IndexOf(node), QString("util.c"), Qt::EditRole));
    QVERIFY(!node->Missing());
  }

  // A large project is watched through its folders, one watch each: a file
  // deleted in any of them is marked, a folder made anew is taken in again,
  // and opening another project lets the old folders go.
  void aLargeProjectIsWatchedThroughItsFolders() {
    CreateProject("demo", true);
    std::vector<std::string> files;
    for (int i = 0; i < 1000; ++i)
      files.push_back(Write(QStringLiteral("demo/m%1/u%2.c").arg(i % 10).arg(i), "int x;\n").toStdString());
    m_form->AddDroppedFiles(files);
    QTRY_VERIFY_WITH_TIMEOUT(m_form->findChild<QSocketNotifier*>("DiskWatcher"), 2000);
    TreeNode* last = nullptr;
    for (int i = 0; i < Category(nkCSources)->ChildCount(); ++i) {
      if (Category(nkCSources)->Child(i)->Text() == "m9/u999.c") last = Category(nkCSources)->Child(i);
    }
    QVERIFY(last && !last->Missing());
    QVERIFY(QFile::remove(QString::fromStdString(files.back())));
    QTRY_VERIFY_WITH_TIMEOUT(last->Missing(), 2000);

    // The folder itself goes and comes back with the file: seen again.
    QVERIFY(QDir(m_dir->filePath("demo/m9")).removeRecursively());
    QTest::qWait(300);
    Write("demo/m9/u999.c", "int y;\n");
    QTRY_VERIFY_WITH_TIMEOUT(!last->Missing(), 3000);
  }
};

QTEST_MAIN(DiskFollowTest)
#include "disk_follow_test.moc"
