/*
 * Tests of MainForm start-up and shutdown around its settings file. Each test gets a fresh
 * temporary folder and ScriptedDialogs, so no real dialog appears and every question, error and
 * modal result comes from the script. Forms are built with NewForm pointing at a settings path
 * that may be absent, malformed, unreadable, unwritable or a FIFO. The tests then check the
 * geometry, workspace lists and dialog calls that result. The settings are written on close, on
 * Exit, or on OK in the Settings and Cores collection dialogs, with CRLF line ends.
 */
#include <QDialog>
#include <QLineEdit>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

#include "ui/main_form.h"
#include "ui_test_support.h"

using namespace vornel;

class StartupTest : public QObject {
  Q_OBJECT

 private:
  // Aborts the whole run on a failed open or a short write, since every later check would rest on
  // a bad fixture; returns the full path for use in settings text.
  QString Write(const QString& name, const QByteArray& text) {
    QFile file(m_dir->filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) qFatal("cannot write fixture");
    return file.fileName();
  }
  // Returns empty bytes when the file cannot be opened, so a following contains() check fails
  // instead of crashing.
  QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  std::unique_ptr<MainForm> NewForm(const QString& settings) {
    return std::make_unique<MainForm>(m_dialogs, settings.toStdString());
  }

  std::unique_ptr<QTemporaryDir> m_dir;
  ScriptedDialogs m_dialogs;

 private slots:
  void init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_dialogs = ScriptedDialogs();
  }
  // Fails the test when any dialog call arrived that the script did not expect, and lists those
  // calls in the message.
  void cleanup() { QVERIFY2(m_dialogs.unexpected.isEmpty(), qPrintable(m_dialogs.unexpected.join(", "))); }

  // With no file present, closing writes every key: SET0 to SET31 empty, the tool paths empty with
  // the default clang parameters, and the start-up geometry with Maximized=0.
  void firstRunWritesEveryKeyAtClose() {
    const QString settings = m_dir->filePath("VornelManager.ini");
    auto form = NewForm(settings);
    QVERIFY(!form->isMaximized());
    const QRect designed = form->geometry();
    QVERIFY(designed.width() > 0 && designed.height() > 0);
    QVERIFY(!QFile::exists(settings));  // nothing is written before the close
    QVERIFY(form->close());
    const QByteArray text = Read(settings);
    QVERIFY(text.contains("[Instruction sets]\r\nSET0=\r\n"));
    QVERIFY(text.contains("SET31=\r\n"));
    QVERIFY(text.contains("[Pathes]\r\nCLang=\r\nCLang parameters=-O0 -emit-llvm -S -o\r\nllvm2asm=\r\nAssembler=\r\n"));
    QVERIFY(text.contains(QString("[Position]\r\nLeft=%1\r\nTop=%2\r\nWidth=%3\r\nHeight=%4\r\nMaximized=0")
                              .arg(designed.x()).arg(designed.y()).arg(designed.width()).arg(designed.height())
                              .toLatin1()));
    QVERIFY(!text.contains("[Projects]"));
  }

  // vornel reads the same file, so OK in Settings or Cores collection writes it at once; Cancel does not.
  void settingsAreWrittenWhenTheirDialogsCloseWithOk() {
    const QString settings = m_dir->filePath("VornelManager.ini");
    auto form = NewForm(settings);
    // A handler returning false stands for Cancel, so the file must still be absent afterwards.
    m_dialogs.modal.push_back([](QDialog&) { return false; });
    QVERIFY(TriggerAction(form.get(), "SettingsItem"));
    QVERIFY(!QFile::exists(settings));
    // If the field is missing the handler returns false, so the later file check fails instead of
    // the test crashing.
    m_dialogs.modal.push_back([](QDialog& dialog) {
      auto* clang = dialog.findChild<QLineEdit*>("CLangEdit");
      if (!clang) return false;
      clang->setText("/usr/bin/clang");
      return true;
    });
    QVERIFY(TriggerAction(form.get(), "SettingsItem"));
    QVERIFY(Read(settings).contains("CLang=/usr/bin/clang\r\n"));
    // The file is deleted so that its reappearance proves the Cores collection dialog writes it on
    // OK.
    QVERIFY(QFile::remove(settings));
    m_dialogs.modal.push_back([](QDialog&) { return true; });
    QVERIFY(TriggerAction(form.get(), "Corescollection"));
    QVERIFY(Read(settings).contains("[Instruction sets]\r\n"));
  }

  void placementAndConfigurationsAreRead() {
    const QString core = Write("core.iset", "ISET CORE1\n");
    // The settings text uses LF line ends; one instruction set points to core.iset, whose ISET
    // line gives the configuration name read back below.
    const QString settings = Write("VornelManager.ini",
                                   "[Instruction sets]\nSET0=" + core.toLocal8Bit() +
                                       "\n[Position]\nLeft=abc\nTop=60\nWidth=500\nHeight=400\nMaximized=1\n");
    auto designedForm = NewForm(QString());
    const int designedLeft = designedForm->geometry().x();
    auto form = NewForm(settings);
    QCOMPARE(form->geometry(), QRect(designedLeft, 60, 500, 400));  // "abc" gives the designed left edge
    QVERIFY(form->windowState() & Qt::WindowMaximized);
    QCOMPARE(form->GetWorkspace().CodeConfigList(), std::vector<std::string>{"CORE1"});
    QCOMPARE(form->findChild<QComboBox*>("SourceConfigBox")->count(), 1);
  }

  void anUnreadableInstructionSetIsReportedAndStartupGoesOn() {
    const QString missing = m_dir->filePath("gone.iset");
    // The named file never exists, so reading it must fail while start-up goes on.
    const QString settings = Write("VornelManager.ini", "[Instruction sets]\nSET0=" + missing.toLocal8Bit() + "\n");
    auto form = NewForm(settings);
    QCOMPARE(m_dialogs.errors, QStringList{"Cannot open file \"" + missing + "\". No such file or directory."});
    // The failed set stays in the list, so its slot is kept.
    QCOMPARE(form->GetWorkspace().ISetList().size(), std::size_t{1});
    // Createproject is only enabled once start-up has run to its end.
    QVERIFY(ActionEnabled(form.get(), "Createproject"));  // start-up finished
  }

  void aSettingsFileThatCannotBeReadIsShownAtStartUp() {
    const QString fifo = m_dir->filePath("VornelManager.ini");
    // A FIFO exists but is not a regular file, so opening it must be refused rather than blocking.
    QVERIFY(::mkfifo(fifo.toLocal8Bit().constData(), 0644) == 0);
    auto form = NewForm(fifo);  // returns: the FIFO is not waited on
    QCOMPARE(m_dialogs.errors, QStringList{"Cannot open file \"" + fifo + "\". Not a regular file."});
    QCOMPARE(form->GetWorkspace().Tools.CLangParams, std::string(ToolSettings::kDefaultCLangParams));
    form->show();
    // Answering No to the close question keeps the window open, so the defaults never overwrite
    // the FIFO.
    m_dialogs.yesNo = {false};
    QVERIFY(!form->close());  // the file is not replaced by the defaults
    QCOMPARE(m_dialogs.questions, QStringList{"Vornel Manager|Unable to write to " + fifo +
                                              ": not a regular file.\nThe settings are not saved. Close anyway?"});
  }

  void aProjectNamedOnTheCommandLineIsOpened() {
    // The project file lives in the temporary folder, which is expected back as ProjectDir with a
    // trailing slash.
    const QString project = Write("demo.project", "[Global Settings]\nName=demo\nProcess CPL=2\n");
    auto form = NewForm(QString());
    form->OpenFromCommandLine(project.toStdString());
    const Workspace& ws = form->GetWorkspace();
    QCOMPARE(ws.Tree().Root()->Text(), std::string("demo"));
    QCOMPARE(ws.Settings().cpl, std::string("2"));
    QCOMPARE(ws.ProjectDir(), m_dir->path().toStdString() + "/");
  }

  void anUnwritableSettingsFileOffersToCloseAnyway() {
    // The folder does not exist, so writing at close fails with the system's error text.
    const QString settings = m_dir->filePath("no/such/folder/VornelManager.ini");
    auto form = NewForm(settings);
    form->show();
    m_dialogs.yesNo = {false};
    QVERIFY(!form->close());
    QVERIFY(form->isVisible());
    QCOMPARE(m_dialogs.questions, QStringList{"Vornel Manager|Unable to write to " + settings +
                                              ": No such file or directory.\nThe settings are not saved. Close anyway?"});
    // Yes closes the window even though nothing was saved.
    m_dialogs.yesNo = {true};
    QVERIFY(form->close());
    QVERIFY(!form->isVisible());
  }

  void closingAMaximizedWindowWritesItsMaximizedBounds() {
    const QString settings = m_dir->filePath("VornelManager.ini");
    auto form = NewForm(settings);
    form->showMaximized();
    // Maximizing goes through the window system and may finish later, hence the retrying check
    // before the geometry is read.
    QTRY_VERIFY(form->isMaximized());
    const QRect maximized = form->geometry();
    QVERIFY(form->close());
    const QByteArray text = Read(settings);
    QVERIFY(text.contains(QString("Left=%1\r\nTop=%2\r\nWidth=%3\r\nHeight=%4\r\nMaximized=1\r\n")
                              .arg(maximized.x()).arg(maximized.y()).arg(maximized.width()).arg(maximized.height())
                              .toLatin1()));
  }

  void exitRunsTheSameShutdown() {
    const QString settings = m_dir->filePath("VornelManager.ini");
    auto form = NewForm(settings);
    form->show();
    // The path is set after start-up, so finding it in the file shows Exit wrote the settings at
    // shutdown.
    form->GetWorkspace().Tools.CLangPath = "/usr/bin/clang";
    QVERIFY(TriggerAction(form.get(), "ExitItem"));
    QVERIFY(!form->isVisible());
    QVERIFY(Read(settings).contains("CLang=/usr/bin/clang\r\n"));
  }
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
