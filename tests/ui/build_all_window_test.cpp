#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QLabel>
#include <QStatusBar>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <fstream>
#include <unistd.h>

#include "core/temp_dir.h"
#include "formats/project_file.h"
#include "platform/process_launcher.h"
#include "ui/main_form.h"
#include "ui/project_tree_model.h"
#include "ui/run_commands.h"
#include "ui_test_support.h"

using namespace vornel;

namespace {

// A stand-in compiler: notes how many of it run at once (its "run.PID" files
// it counts the moment it starts), takes a while, then writes the output and
// the dependency file a compiler would, naming as headers the paths its file
// "headers" lists. With a file "hang" in its folder it starts a child of its
// own and waits for it instead, noting both pids.
const char* const kStandIn = R"sh(#!/bin/sh
dir=$(dirname "$0")
out=; dep=; src=
while [ $# -gt 0 ]; do
  case "$1" in
    -o) out=$2; shift;;
    -MF) dep=$2; shift;;
    -c) src=$2; shift;;
  esac
  shift
done
if [ -e "$dir/hang" ]; then
  sleep 60 &
  echo "$$ $!" >> "$dir/pids"
  wait
fi
: > "$dir/run.$$"
ls "$dir" | grep -c '^run\.' >> "$dir/counts"
sleep 0.15
printf '; llvm\n' > "$out"
[ -n "$dep" ] && printf '%s: %s %s\n' "$out" "$src" "$(cat "$dir/headers" 2>/dev/null)" > "$dep"
rm -f "$dir/run.$$"
)sh";

// Whether a process is still there and not merely waiting to be reaped.
bool Alive(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto paren = text.rfind(')');
  return paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] != 'Z';
}

}  // namespace

// "Build all" in the window through the real process launcher: the job limit,
// the up-to-date rule, "Rebuild all" and "Stop build".
class BuildAllWindowTest : public WindowTest {
  Q_OBJECT

 private:
  ProcessLauncher m_launcher;
  QString m_tools;

  QList<int> Counts() {
    QFile file(m_tools + "/counts");
    QList<int> counts;
    if (!file.open(QIODevice::ReadOnly)) return counts;
    for (const QByteArray& line : file.readAll().split('\n'))
      if (!line.isEmpty()) counts << line.toInt();
    return counts;
  }
  void Build(const char* action) {
    LetFileClockPass();
    QFile::remove(m_tools + "/counts");
    QVERIFY(TriggerAction(m_form.get(), action));
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->Runs().Building(), 30000);
  }

 private slots:
  void init() {
    StartWindowWithTools(m_launcher);
    m_tools = m_dir->filePath("tools");
    QDir().mkpath(m_tools);
    const QString compiler = m_tools + "/cc";
    Write("tools/cc", kStandIn);
    QFile::setPermissions(compiler, QFile::permissions(compiler) | QFileDevice::ExeOwner);
    Ws().Tools.CLangPath = compiler.toStdString();
    Ws().Tools.ParallelRuns = 3;
    QStringList sources;
    for (int i = 0; i < 40; ++i) sources << Write(QStringLiteral("src/s%1.c").arg(i), "int x;\n");
    m_dialogs->openNames.push_back(sources);
    QVERIFY(TriggerAction(m_form.get(), "AddCsource"));
  }
  void cleanup() { FinishWindow(); }

  void theJobLimitHoldsAndOnlyWhatIsOutOfDateRunsAgain() {
    Build("Buildall");
    QVERIFY2(m_form->statusBar()->currentMessage().startsWith("Build finished"),
             qPrintable(m_form->OutputPane()->Text()));
    QList<int> counts = Counts();
    QCOMPARE(counts.size(), 40);
    const int most = *std::max_element(counts.begin(), counts.end());
    QVERIFY2(most <= 3, qPrintable(QString::number(most)));
    QVERIFY2(most >= 2, "the runs went one at a time");  // the limit is not a queue of one
    QCOMPARE(Ws().Tree().CountKind(nkLlvmFile), 40);
    // The views that follow a build in batches show all of it once it ended.
    QCOMPARE(Model()->rowCount(Model()->IndexOf(Category(nkLlvmFiles))), 40);
    QCOMPARE(Find<QLabel>("PendingLabel")->text(), QString("Pending tool runs: 0"));

    Build("Buildall");
    QCOMPARE(Counts().size(), 0);  // all up to date: no run
    QCOMPARE(Ws().Tree().CountKind(nkLlvmFile), 40);

    // An edited source runs again, alone.
    QTest::qWait(20);
    Write("src/s7.c", "int y;\n");
    Build("Buildall");
    QCOMPARE(Counts().size(), 1);

    Build("Rebuildall");
    QCOMPARE(Counts().size(), 40);
  }

  // A harvested object that becomes a link out of its folder between two builds leaves the tree, and its
  // target's bytes reach no image.
  void aHarvestedObjectTurnedIntoALinkOutOfItsFolderLeavesTheTree() {
    const QString assembler = Write("tools/as",
                                    "#!/bin/sh\nbase=${1%.*}\nname=$(basename \"$base\")\n"
                                    "[ -L \"$base.BIN\" ] || cp \"$1\" \"$base.BIN\"\n"
                                    "printf '0 %s\\n\\tObject\\nsize\\nConfig=\\nend\\n' \"$name\" > \"$base.obj\"\n"
                                    "echo done > \"$base.log\"\n");
    QFile::setPermissions(assembler, QFile::permissions(assembler) | QFileDevice::ExeOwner);
    Ws().Tools.AssmPath = assembler.toStdString();
    m_dialogs->openNames.push_back(QStringList{Write("src/boot.asm", "boot code\n")});
    QVERIFY(TriggerAction(m_form.get(), "AddASMsource1"));
    Build("Buildall");
    QCOMPARE(Ws().Tree().CountKind(nkBinary), 1);

    const QString secret = Write("secret", "SECRET-BYTES");
    const QString object = m_dir->filePath("src/boot.BIN");
    QVERIFY(QFile::remove(object));
    QVERIFY(QFile::link(secret, object));
    Build("Buildall");
    QCOMPARE(Ws().Tree().CountKind(nkBinary), 0);
    QCOMPARE(Model()->rowCount(Model()->IndexOf(Category(nkBinaries))), 1);  // "empty" again
    const QString warning = "object \"boot\" left out: outside the object list's folder (a link to " + secret +
                            "); it leaves the project";
    QVERIFY2(m_form->OutputPane()->Text().contains(warning), qPrintable(m_form->OutputPane()->Text()));
    QFile image(m_dir->filePath("demo/demo.process"));
    if (image.open(QIODevice::ReadOnly)) QVERIFY(!image.readAll().contains("SECRET"));
    QFile kept(secret);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("SECRET-BYTES"));
  }

  // What the window remembers of its files between builds never hides an
  // edit: a header in a folder of the project (seen by the folder watch) and
  // one in a folder it does not watch are each compiled again when edited.
  void anEditedHeaderIsSeenByTheNextBuildWhereverItIs() {
    const QString inside = Write("src/inside.h", "#define A 1\n");
    const QString outside = Write("include/outside.h", "#define B 1\n");
    Write("tools/headers", (inside + " " + outside).toUtf8());
    Build("Buildall");
    QCOMPARE(Counts().size(), 40);
    Build("Buildall");
    QCOMPARE(Counts().size(), 0);

    QTest::qWait(20);
    Write("src/inside.h", "#define A 2\n");
    Build("Buildall");
    QCOMPARE(Counts().size(), 40);
    QTest::qWait(20);
    Write("include/outside.h", "#define B 2\n");
    Build("Buildall");
    QCOMPARE(Counts().size(), 40);
    Build("Buildall");
    QCOMPARE(Counts().size(), 0);
    // Nor an output deleted or a dependency file changed since the last build.
    const std::string output = Ws().ResolvedPath(Category(nkLlvmFiles)->Child(3)->Text());
    QVERIFY(QFile::remove(QString::fromStdString(output)));
    Build("Buildall");
    QCOMPARE(Counts().size(), 1);
    QTest::qWait(20);
    Write(QString::fromStdString(output + ".d").mid(m_dir->path().size() + 1), "changed: nothing\n");
    Build("Buildall");
    QCOMPARE(Counts().size(), 1);
  }

  // build.log and the lock go through the platform's checks: a FIFO does not freeze the window, a link's
  // target is not written, and the build says why.
  void aLogOrLockThatIsNoRegularFileIsRefusedAndTheWindowGoesOn() {
    const QString folder = m_dir->filePath("demo");
    const QString target = Write("target.txt", "keep me");
    const QByteArray log = QFile::encodeName(folder + "/build.log");
    QCOMPARE(::mkfifo(log.constData(), 0644), 0);
    Build("Buildall");
    QVERIFY2(m_form->OutputPane()->Text().contains("build.log is not written: " + folder + "/build.log: not a regular file"),
             qPrintable(m_form->OutputPane()->Text().left(800) + "|" + QString::fromStdString(Ws().ProjectDir())));
    QCOMPARE(Ws().Tree().CountKind(nkLlvmFile), 40);  // built all the same
    QVERIFY(QFile::remove(folder + "/build.log"));
    QVERIFY(QFile::link(target, folder + "/build.log"));
    Write("src/s3.c", "int changed;\n");
    Build("Buildall");
    QVERIFY(m_form->OutputPane()->Text().contains("build.log is not written: " + folder + "/build.log: it is a symbolic link"));

    const QString lock = folder + "/demo.project.lock";
    QFile::remove(lock);
    QVERIFY(QFile::link(target, lock));
    QVERIFY(TriggerAction(m_form.get(), "Buildall"));
    QVERIFY(!m_form->Runs().Building());
    QCOMPARE(m_form->statusBar()->currentMessage(), "Cannot lock " + lock + ": it is a symbolic link");
    QFile kept(target);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("keep me"));
  }

  // Runs that end in a random order give the same process file and the same
  // saved project file: results join in the project's order.
  void runsEndingInRandomOrderGiveTheSameFiles() {
    const QString slow = Write("tools/rcc", "#!/bin/sh\nsleep 0.0$(od -An -N1 -tu1 /dev/urandom | tr -d ' ' | cut -c1)\n"
                                            "exec \"$(dirname \"$0\")/cc\" \"$@\"\n");
    QFile::setPermissions(slow, QFile::permissions(slow) | QFileDevice::ExeOwner);
    Ws().Tools.CLangPath = slow.toStdString();
    Ws().Tools.ParallelRuns = 8;
    QVERIFY(Ws().AddBinaries({Write("bin/stub.BIN", "stub").toStdString()}).empty());
    const QString folder = m_dir->filePath("demo");
    QVERIFY(TriggerAction(m_form.get(), "Saveproject"));
    const std::string projectPath = ProjectFilePath(Ws());
    const std::string initial = Slurp(projectPath);
    std::vector<std::pair<std::string, std::string>> builds;
    for (int round = 0; round < 3; ++round) {
      QDir demo(folder);
      for (const QString& name : demo.entryList({"*.llvm", "*.llvm.d", "*.process", "*.state"}, QDir::Files))
        QVERIFY(demo.remove(name));
      std::ofstream(projectPath, std::ios::binary | std::ios::trunc) << initial;
      m_dialogs->yesNoCancel.push_back(Dialogs::Answer::No);  // "Save project ?": it was saved
      m_form->OpenRecentProject(projectPath);
      QCOMPARE(Ws().Tree().CountKind(nkLlvmFile), 0);
      Build("Buildall");
      QVERIFY2(m_form->statusBar()->currentMessage().startsWith("Build finished"),
               qPrintable(m_form->statusBar()->currentMessage()));
      QVERIFY(TriggerAction(m_form.get(), "Saveproject"));
      builds.emplace_back(Slurp(folder.toStdString() + "/demo.process"), Slurp(projectPath));
    }
    QVERIFY(!builds[0].first.empty());
    for (std::size_t round = 1; round < builds.size(); ++round) {
      QVERIFY2(builds[round].first == builds[0].first, "process file");
      QCOMPARE(builds[round].second, builds[0].second);
    }
  }

  void stopBuildEndsEveryRunAndWhatItStarted() {
    Write("tools/hang", "");
    QVERIFY(TriggerAction(m_form.get(), "Buildall"));
    auto pids = [this] {
      QFile file(m_tools + "/pids");
      QList<int> list;
      if (file.open(QIODevice::ReadOnly))
        for (const QByteArray& word : file.readAll().simplified().split(' '))
          if (!word.isEmpty()) list << word.toInt();
      return list;
    };
    QTRY_COMPARE_WITH_TIMEOUT(pids().size(), 6, 10000);  // three runs, each with its child
    auto* progress = m_form->findChild<QProgressBar*>("BuildProgress");
    QVERIFY(!progress->isHidden());
    QCOMPARE(progress->maximum(), 40);

    QVERIFY(TriggerAction(m_form.get(), "Stopbuild"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->Runs().Building(), 10000);
    QVERIFY2(m_form->statusBar()->currentMessage().startsWith("Build stopped"),
             qPrintable(m_form->statusBar()->currentMessage()));
    for (int pid : pids()) QTRY_VERIFY2_WITH_TIMEOUT(!Alive(pid), qPrintable(QString::number(pid)), 5000);
    QCOMPARE(Ws().Tree().CountKind(nkLlvmFile), 0);  // nothing taken from stopped runs
    QCOMPARE(Ws().PendingList().size(), std::size_t{0});
    QVERIFY(progress->isHidden());
    QVERIFY(!ActionEnabled(m_form.get(), "Stopbuild"));
  }

  void aStoppedRebuildLeavesNoMarkOnceTheNextBuildFindsItsSourcesUpToDate() {
    Build("Buildall");
    Write("tools/hang", "");
    QVERIFY(TriggerAction(m_form.get(), "Rebuildall"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_tools + "/pids"), 10000);
    QVERIFY(TriggerAction(m_form.get(), "Stopbuild"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->Runs().Building(), 10000);
    const TreeNode* first = Category(nkCSources)->Child(0);
    const auto tip = [&](const TreeNode* node) { return Model()->data(Model()->IndexOf(node), Qt::ToolTipRole).toString(); };
    QVERIFY2(tip(first).startsWith("Failed"), qPrintable(tip(first)));
    QFile::remove(m_tools + "/hang");
    Build("Buildall");
    QVERIFY2(m_form->statusBar()->currentMessage().startsWith("Build finished"),
             qPrintable(m_form->statusBar()->currentMessage()));
    for (int i = 0; i < Category(nkCSources)->ChildCount(); ++i) {
      const TreeNode* source = Category(nkCSources)->Child(i);
      QVERIFY2(!tip(source).startsWith("Failed"), qPrintable(QString::fromStdString(source->Text()) + ": " + tip(source)));
    }
  }

  // Told to stop (a logout, kill, ^C in its terminal), the window ends every
  // run with what it started before it asks to exit.
  void aStopSignalEndsEveryRunOfTheWindow_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGINT") << SIGINT;
  }
  void aStopSignalEndsEveryRunOfTheWindow() {
    QFETCH(int, signal);
    m_form->EndRunsOnStopSignals();
    int status = -1;
    connect(m_form.get(), &MainForm::EndRequested, this, [&](int code) { status = code; });
    Write("tools/hang", "");
    QVERIFY(TriggerAction(m_form.get(), "Buildall"));
    const auto pids = [this] {
      QFile file(m_tools + "/pids");
      QList<int> list;
      if (file.open(QIODevice::ReadOnly))
        for (const QByteArray& word : file.readAll().simplified().split(' '))
          if (!word.isEmpty()) list << word.toInt();
      return list;
    };
    QTRY_COMPARE_WITH_TIMEOUT(pids().size(), 6, 10000);  // three runs, each with its child
    QCOMPARE(::kill(::getpid(), signal), 0);
    QTRY_COMPARE_WITH_TIMEOUT(status, 128 + signal, 10000);
    // Each group was sent SIGKILL at the latest before the exit was asked for.
    for (int pid : pids()) QTRY_VERIFY2_WITH_TIMEOUT(!Alive(pid), qPrintable(QString::number(pid)), 5000);
    QCOMPARE(m_form->Runs().Runs().ActiveCount(), 0);
    QVERIFY(!m_form->Runs().Busy());
  }

  void theCompileCommandsKeepTheJobLimitAndWaitForABuild() {
    QFile::remove(m_tools + "/counts");
    QVERIFY(TriggerAction(m_form.get(), "CLangcompileall"));
    // Its runs are a build of their own: Build all waits, Stop build can end them.
    QVERIFY(!ActionEnabled(m_form.get(), "Buildall"));
    QVERIFY(ActionEnabled(m_form.get(), "Stopbuild"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->Runs().RunsGoing(), 30000);
    const QList<int> counts = Counts();
    QCOMPARE(counts.size(), 40);
    const int most = *std::max_element(counts.begin(), counts.end());
    QVERIFY2(most <= 3, qPrintable(QString::number(most)));
    QVERIFY(ActionEnabled(m_form.get(), "Buildall"));

    QVERIFY(TriggerAction(m_form.get(), "Rebuildall"));
    Click(Category(nkCSources)->Child(0));
    for (const char* command : {"CLangcompileall", "CLangcompileselected", "CompileCurrent"})
      QVERIFY2(!ActionEnabled(m_form.get(), command), command);
    m_form->Runs().CLangcompileallClick();  // a key or a stale menu changes nothing
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->Runs().Building(), 30000);
    QVERIFY2(m_form->statusBar()->currentMessage().startsWith("Build finished"),
             qPrintable(m_form->OutputPane()->Text()));
    QVERIFY(!m_form->OutputPane()->Text().contains("stopped"));
    QVERIFY(ActionEnabled(m_form.get(), "CLangcompileall"));
  }
};

QTEST_MAIN(BuildAllWindowTest)
#include "build_all_window_test.moc"
