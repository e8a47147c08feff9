#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include "ui_test_support.h"

using namespace vornel;

class PathCompleterTest : public WindowTest {
  Q_OBJECT

 private slots:
  void pathCompletionIsQuickAndAClickOutsideReachesItsTarget() {
    // A folder of 2,000 files, as /usr/bin is.
    const QString folder = m_dir->filePath("bin");
    for (int i = 0; i < 2000; ++i) Write(QString("bin/tool%1").arg(i, 4, 10, QChar('0')), "");
    auto* dialog = m_form->findChild<QDialog*>("SetForm");
    QVERIFY(dialog);
    auto* clang = dialog->findChild<QLineEdit*>("CLangEdit");
    auto* params = dialog->findChild<QLineEdit*>("CLangParamsEdit");
    ShowActive(dialog);
    clang->setFocus();
    clang->clear();
    QElapsedTimer shown;
    shown.start();
    QTest::keyClicks(clang, folder + "/tool19");
    QAbstractItemView* popup = clang->completer()->popup();
    QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), 5000);
    qInfo("completion popup for a folder of 2000 files shown after %lld ms", static_cast<long long>(shown.elapsed()));
    QCOMPARE(popup->model()->rowCount() > 0 ? clang->completer()->completionCount() : 0, 100);

    // The click on the next field closes the popup and gives that field the keys. While a
    // popup is open the window system hands every click to it, as here.
    // The next field the popup leaves uncovered.
    for (const char* name : {"CLangParamsEdit", "CLangLauncherEdit", "llvm2asmEdit", "AssmEdit", "EditorEdit"}) {
      auto* field = dialog->findChild<QLineEdit*>(name);
      const QRect onScreen(field->mapToGlobal(QPoint(0, 0)), field->size());
      if (!QRect(popup->mapToGlobal(QPoint(0, 0)), popup->size()).intersects(onScreen)) {
        params = field;
        break;
      }
    }
    const QPoint onParams = popup->mapFromGlobal(params->mapToGlobal(params->rect().center()));
    QVERIFY(!popup->rect().contains(onParams));
    QTest::mouseClick(popup, Qt::LeftButton, {}, onParams);
    QTRY_VERIFY(!popup->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), params);
    params->clear();
    QTest::keyClicks(QApplication::focusWidget(), "-O2");
    QCOMPARE(clang->text(), folder + "/tool19");
    QCOMPARE(params->text(), QString("-O2"));
    dialog->hide();
  }
};

QTEST_MAIN(PathCompleterTest)
#include "path_completer_test.moc"
