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
};

QTEST_MAIN(DiskFollowTest)
#include "disk_follow_test.moc"
