#include <QDir>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <QFile>
#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "core/fake_launcher.h"
#include "platform/process_launcher.h"
#include "ui/main_form.h"
#include "ui/run_commands.h"
#include "ui/project_tree_model.h"
#include "ui_test_support.h"

using namespace vornel;


class RunMenuTest : public WindowTest {
  Q_OBJECT

 private:
  QString PendingText() { return m_form->findChild<QLabel*>("PendingLabel")->text(); }
  FakeLauncher m_launcher;

 private slots:
  void init() {
    m_launcher = FakeLauncher();
    StartWindowWithTools(m_launcher);
  }
  void cleanup() { FinishWindow(); }

  void menuStatesFollowTheSelection() {
    const QString source = Write("my prog.c", "int x;\n");
    m_dialogs->openNames.push_back(QStringList{source});
    QVERIFY(TriggerAction(m_form.get(), "AddCsource"));
    m_dialogs->openNames.push_back(QStringList{Write("boot.asm", "")});
    QVERIFY(TriggerAction(m_form.get(), "AddASMsource1"));
    auto enabled = [this] {
      QStringList names;
      for (const char* name : {"CLangcompileselected", "CLangcompileall", "Assemblercompileselected",
                               "Assemblercompileall"}) {
        if (ActionEnabled(m_form.get(), name)) names << name;
      }
      return names;
    };
    Click(Category(nkCSources)->Child(0));
    QCOMPARE(enabled(), QStringList({"CLangcompileselected", "CLangcompileall", "Assemblercompileall"}));
    Ws().Tools.CLangParams.clear();
    QCOMPARE(enabled(), QStringList{"Assemblercompileall"});
    Click(Category(nkAssmSources)->Child(0));
    // without an assembler path too
    QCOMPARE(enabled(), QStringList({"Assemblercompileselected", "Assemblercompileall"}));
    Click(Category(nkAssmSources));
    QCOMPARE(enabled(), QStringList{"Assemblercompileall"});
    QVERIFY(m_launcher.calls.empty());
  }

  void compileSelectedStartsTheCompilerAndThePollTakesItsOutput() {
    const QString source = Write("my prog.c", "int x;\n");
    m_dialogs->openNames.push_back(QStringList{source});
    QVERIFY(TriggerAction(m_form.get(), "AddCsource"));
    Click(Category(nkCSources)->Child(0));
    QVERIFY(TriggerAction(m_form.get(), "CLangcompileselected"));

    const std::string output = (m_dir->filePath("demo/my prog.llvm")).toStdString();
    QCOMPARE(m_launcher.calls.size(), std::size_t{1});
    QCOMPARE(m_launcher.calls[0].program, std::string("/usr/bin/clang"));
    QCOMPARE(m_launcher.calls[0].args, (std::vector<std::string>{"-c", source.toStdString(), "-O0", "-emit-llvm", "-S",
                                                                 "-o", output}));
    // In the project folder, wherever the window was started.
    QCOMPARE(m_launcher.calls[0].workingDir, m_dir->filePath("demo").toStdString());
    QCOMPARE(m_form->windowTitle(), QString("demo* - Vornel Manager"));  // the title names the project only
    QCOMPARE(Ws().PendingList(), std::vector<std::string>{output + "|2|-1"});
    QCOMPARE(PendingText(), QString("Pending tool runs: 1"));

    m_form->TmrTimer();  // no output yet
    QCOMPARE(Category(nkLlvmFiles)->Child(0)->Kind(), nkEmpty);
    Write("demo/my prog.llvm", "; llvm\n");
    m_form->TmrTimer();  // still running: not its result yet
    QCOMPARE(Category(nkLlvmFiles)->Child(0)->Kind(), nkEmpty);
    m_launcher.End(0, 0);
    m_form->Runs().PollRuns();
    QCOMPARE(m_form->statusBar()->currentMessage(), QString("my prog.c compiled"));
    m_form->TmrTimer();
    QCOMPARE(Category(nkLlvmFiles)->ChildCount(), 1);
    QCOMPARE(Category(nkLlvmFiles)->Child(0)->Text(), std::string("my prog.llvm"));  // in the project folder
    QCOMPARE(Category(nkLlvmFiles)->Child(0)->Tag(), -1);
    QCOMPARE(PendingText(), QString("Pending tool runs: 0"));
  }

  void aToolThatCannotStartIsNamedInTheStatusBar() {
    m_dialogs->openNames.push_back(QStringList{Write("boot.asm", "")});
    QVERIFY(TriggerAction(m_form.get(), "AddASMsource1"));
    Click(Category(nkAssmSources)->Child(0));
    m_launcher.failWith = "No such file or directory";
    // An empty path names its setting and the settings file.
    QVERIFY(TriggerAction(m_form.get(), "Assemblercompileselected"));
    QCOMPARE(m_form->statusBar()->currentMessage(),
             QString("boot.asm failed: no assembler is set (\"Assembler path\" in Settings > Settings, [Pathes] "
                     "Assembler in the settings file)"));
    Ws().Tools.AssmPath = "/opt/assm";
    QVERIFY(TriggerAction(m_form.get(), "Assemblercompileselected"));
    QCOMPARE(m_form->statusBar()->currentMessage(),
             QString("boot.asm failed: cannot start \"/opt/assm\": No such file or directory"));
    QCOMPARE(m_dialogs->errors, QStringList{});  // no message box
    QCOMPARE(PendingText(), QString("Pending tool runs: 0"));  // a run that never started awaits nothing
  }

  void ticksRunWhileADialogIsOpen() {
    const QString source = Write("a.c", "");
    m_dialogs->openNames.push_back(QStringList{source});
    QVERIFY(TriggerAction(m_form.get(), "AddCsource"));
    Click(Category(nkCSources)->Child(0));
    QVERIFY(TriggerAction(m_form.get(), "CLangcompileselected"));
    Write("demo/a.llvm", "");
    m_launcher.End(0, 0);
    int llvmNodesSeen = -1;
    m_dialogs->modal.push_back([&](QDialog&) {
      QTest::qWait(1200);  // the dialog's own event loop keeps the timer going
      llvmNodesSeen = Ws().Tree().CountKind(nkLlvmFile);
      return false;
    });
    QVERIFY(TriggerAction(m_form.get(), "SettingsItem"));
    QCOMPARE(llvmNodesSeen, 1);
  }

  void aFailingTickLetsTheNextOnesRun() {
    // Two assembler results to join, and no run that would ask for an extra
    // tick: only the window's own timer takes them in.
    Ws().PendingList() = {m_dir->filePath("first.log").toStdString() + "|4|",
                          m_dir->filePath("second.log").toStdString() + "|4|"};
    // The first run's object list is a socket: it exists but cannot be read, even by root.
    const QByteArray socketPath = m_dir->filePath("first.obj").toLocal8Bit();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    QVERIFY(static_cast<std::size_t>(socketPath.size()) < sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.constData(), static_cast<std::size_t>(socketPath.size()));
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    Write("first.log", "");
    // While the box is open, as a real one would, a nested event loop runs;
    // the second result appears then, and the timer must go on to take it in.
    int binariesSeen = -1;
    m_dialogs->whileErrorShown = [&] {
      Write("second.obj", "0 second\n\tObject\n-\nConfig=x\n-\n");
      Write("second.BIN", QByteArray(8, 'b'));
      Write("second.log", "");
      QEventLoop box;
      QTimer::singleShot(2500, &box, &QEventLoop::quit);
      box.exec();
      binariesSeen = Ws().Tree().CountKind(nkBinary);
    };
    QTRY_COMPARE_WITH_TIMEOUT(m_dialogs->errors.size(), 1, 10000);
    QVERIFY(m_dialogs->errors[0].startsWith("Cannot open file \"" + m_dir->filePath("first.obj") + "\""));
    QCOMPARE(binariesSeen, 1);
    QCOMPARE(Ws().PendingList().size(), std::size_t{1});  // the unreadable one still waits
  }
};

QTEST_MAIN(RunMenuTest)
#include "run_menu_test.moc"
