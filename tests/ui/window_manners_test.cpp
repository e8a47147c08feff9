/*
 * Checks window-level behaviour of the main form. The tests cover the title's unsaved mark after
 * each kind of edit, the clamping of a saved position to the primary screen, the contents of the
 * help dialogs, and the saving and restoring of the dock, the output tab and the splitter sizes.
 * Most checks use the fixture's m_form. The placement and layout tests build their own MainForm
 * from a settings file written into the temporary folder, sharing the fixture's scripted dialogs.
 * Help dialogs are read through modal scripts that capture a widget's text and return true.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTest>
#include <QTextBrowser>
#include <QTreeView>

#include <functional>

#include "ui/build_output_pane.h"
#include "ui/main_form.h"
#include "ui/project_tree_model.h"
#include "ui_test_support.h"

using namespace vornel;

class WindowMannersTest : public WindowTest {
  Q_OBJECT

 private:
  QString Title() { return m_form->windowTitle(); }

 private slots:
  void theTitleFollowsEveryKindOfChange() {
    QCOMPARE(Title(), QString("Vornel Manager"));
    CreateProject("demo", false);
    QCOMPARE(Title(), QString("demo* - Vornel Manager"));
    QVERIFY(TriggerAction(m_form.get(), "Saveproject"));
    QCOMPARE(Title(), QString("demo - Vornel Manager"));
    QVERIFY(m_form->statusBar()->currentMessage().startsWith("Saved "));
    QVERIFY(TriggerAction(m_form.get(), "Saveproject"));  // nothing new: not written again, and said so
    QVERIFY2(m_form->statusBar()->currentMessage().endsWith("holds the project already: nothing to save"),
             qPrintable(m_form->statusBar()->currentMessage()));

    // Each step starts by saving and confirming the mark is gone, then runs one edit and requires
    // the mark back. The steps build on each other: the import field and the rename act on the
    // import added just before them. The what text names the failing step in the message.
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
      // Flipping whatever state the first flag has makes this a change whichever way it started.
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

  void aSavedPlacementOffTheScreenIsClampedToIt() {
    const QRect available = QApplication::primaryScreen()->availableGeometry();
    // The saved place has large Left, Top and Width values. The form must move and shrink into the
    // available area, yet keep the Height of 100 because it already fits.
    const QString settings = Write("VornelManager.ini", "[Position]\nLeft=5000\nTop=4000\nWidth=9000\nHeight=100\n");
    MainForm form(*m_dialogs, settings.toStdString());
    QVERIFY(available.contains(form.geometry()));
    QCOMPARE(form.geometry().height(), 100);
    // The fixture's window must hold its PPanel inside the PanelScroll area.
    QVERIFY(m_form->findChild<QScrollArea*>("PanelScroll")->widget()->findChild<QWidget*>("PPanel"));

    // Larger than the screen and above it: the title bar stays on the screen,
    // also where the window system has not told the frame yet.
    const QString tall = Write("tall.ini", QStringLiteral("[Position]\nLeft=0\nTop=%1\nWidth=800\nHeight=%2\n")
                                               .arg(available.top() - 300)
                                               .arg(available.height() * 2)
                                               .toUtf8());
    // Top is 300 pixels above the available area and Height is twice its height; for example, top
    // 0 and height 1000 give Top=-300 and Height=2000. The title bar is measured with
    // PM_TitleBarHeight rather than the frame, and it must start inside the area, as must the
    // window's bottom.
    MainForm big(*m_dialogs, tall.toStdString());
    const int title = big.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &big);
    QVERIFY(title > 0);
    QVERIFY2(big.geometry().top() - title >= available.top(), qPrintable(QString::number(big.geometry().top())));
    QVERIFY(big.geometry().bottom() <= available.bottom());
  }

  void helpShowsGettingStartedAndTheVersions() {
    QString about;
    // Runs in place of the About dialog's modal loop, reading the label and returning true as OK.
    m_dialogs->modal.push_back([&](QDialog& dialog) {
      about = dialog.findChild<QLabel*>("AboutText")->text();
      return true;
    });
    QVERIFY(TriggerAction(m_form.get(), "About"));
    QVERIFY(about.contains("Vornel Manager"));
    // qVersion gives the runtime Qt version, which the About text must include.
    QVERIFY(about.contains(QString::fromUtf8(qVersion())));
    QString steps;
    m_dialogs->modal.push_back([&](QDialog& dialog) {
      steps = dialog.findChild<QTextBrowser*>("GettingStartedText")->toPlainText();
      return true;
    });
    QVERIFY(TriggerAction(m_form.get(), "GettingStarted"));
    QVERIFY(steps.contains("Create new project"));
  }

  void theLayoutIsRememberedAndAltZeroTogglesTheOutput() {
    const QString settings = Write("VornelManager.ini", "");
    QList<int> sizes;
    {
      // The first form lives in its own scope, so it is closed and destroyed before the second
      // form reads the same settings file.
      MainForm form(*m_dialogs, settings.toStdString());
      form.show();
      auto* dock = form.findChild<QDockWidget*>("BuildOutputDock");
      QCOMPARE(form.findChild<QAction*>("BuildOutputToggle")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_0));
      dock->show();
      // The dock area, tab 1 and the splitter sizes are the values the second form must reproduce.
      form.addDockWidget(Qt::TopDockWidgetArea, dock);
      form.OutputPane()->SetCurrentTab(1);
      auto* splitter = form.findChild<QSplitter*>("Splitter1");
      splitter->setSizes({200, 600});
      // Read back because the splitter may adjust the requested 200 and 600; only the first size
      // is compared later.
      sizes = splitter->sizes();
      QVERIFY(form.close());
    }
    QVERIFY(QFile(settings).size() > 0);
    MainForm again(*m_dialogs, settings.toStdString());
    again.show();
    // The restored layout is checked only after the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    auto* dock = again.findChild<QDockWidget*>("BuildOutputDock");
    QCOMPARE(again.dockWidgetArea(dock), Qt::TopDockWidgetArea);
    QVERIFY(!dock->isHidden());
    QCOMPARE(again.OutputPane()->CurrentTab(), 1);
    QCOMPARE(again.findChild<QSplitter*>("Splitter1")->sizes().first(), sizes.first());
  }
};

QTEST_MAIN(WindowMannersTest)
#include "window_manners_test.moc"
