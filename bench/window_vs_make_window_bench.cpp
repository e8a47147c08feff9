// The window's "Build all" against `vornel make -j N` with the same job limit,
// on one generated project of N C sources (default 1,000) and a small
// stand-in compiler that only writes its output and dependency file, so the
// builders' own costs are what is timed. Each round is a clean build of both,
// alternated; the medians are printed with the window's ratio to make. Both
// builds must produce the same compile_commands.json, so they ran the very
// same commands. Each source gets WARNINGS compiler warnings (default 0), as
// a legacy code base compiled with -Wall does; the window's Issues list must
// then hold them all. While the window builds, a 10 ms timer notes the
// longest gap of the GUI thread. Goals: the window within 1.3x, the longest
// gap under 100 ms. After each round's builds, a no-op Build all in the same
// window (its disk follow has seen the build's outputs) is timed against a
// no-op `vornel make`.
//
//   window_vs_make_window_bench [SOURCES] [JOBS] [ROUNDS] [PATH/TO/vornel] [WARNINGS]

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QProcess>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_util.h"
#include "window_bench_util.h"
#include "platform/process_launcher.h"
#include "project/workspace.h"
#include "ui/dialogs.h"
#include "ui/main_form.h"
#include "ui/run_commands.h"

namespace fs = std::filesystem;

namespace {

const char* const kBench = "window_vs_make_window_bench";

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Everything a build made goes: only the project file stays.
void Clean(const fs::path& projectDir, const fs::path& projectFile) {
  for (const auto& entry : fs::directory_iterator(projectDir)) {
    if (entry.path() != projectFile) fs::remove_all(entry.path());
  }
}

double MakeBuild(const std::string& vornel, const fs::path& projectFile, const fs::path& settings, int jobs) {
  QProcess make;
  make.setProcessChannelMode(QProcess::MergedChannels);
  QElapsedTimer timer;
  timer.start();
  make.start(QString::fromStdString(vornel),
             {"make", QString::fromStdString(projectFile.string()), "--settings", QString::fromStdString(settings.string()),
              "-j", QString::number(jobs), "-q"});
  if (!make.waitForFinished(-1) || make.exitStatus() != QProcess::NormalExit || make.exitCode() != 0)
    bench::Die(kBench, "vornel make failed: " + make.readAll().toStdString());
  return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

struct WindowResult {
  double seconds = 0;
  double longestGapMs = 0;
  double noOpSeconds = 0;
};

WindowResult WindowBuild(const fs::path& projectFile, const fs::path& settings, int count, int warnings) {
  vornel::QtDialogs dialogs;
  vornel::ProcessLauncher launcher;
  vornel::MainForm form(dialogs, settings.string());
  form.SetLauncher(launcher);
  form.show();
  form.OpenFromCommandLine(projectFile.string());
  QApplication::processEvents();
  vornel::Workspace& ws = form.GetWorkspace();
  if (ws.Tree().CountKind(vornel::nkCSource) != count) bench::Die(kBench, "the window did not open the project");
  QElapsedTimer timer;
  QElapsedTimer sinceTick;
  double longestGap = 0;
  QTimer ticks;
  ticks.setInterval(10);
  QObject::connect(&ticks, &QTimer::timeout, [&] {
    longestGap = std::max(longestGap, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
    sinceTick.start();
  });
  timer.start();
  sinceTick.start();
  ticks.start();
  if (!bench::Trigger(form, "Buildall")) bench::Die(kBench, "\"Build all\" cannot be triggered");
  bench::ProcessEventsUntil([&form] { return !form.Runs().Building(); });
  const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
  ticks.stop();
  longestGap = std::max(longestGap, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
  const QString status = form.statusBar()->currentMessage();
  if (!status.startsWith("Build finished") || ws.Tree().CountKind(vornel::nkLlvmFile) != count)
    bench::Die(kBench, "the window's build did not finish: " + status.toStdString());
  if (form.OutputPane()->IssueCount() != count * warnings)
    bench::Die(kBench, "the Issues list holds " + std::to_string(form.OutputPane()->IssueCount()) + " of " +
                           std::to_string(count * warnings) + " warnings");

  // The window as a user leaves it after a build: its views and watches settled.
  QElapsedTimer settle;
  settle.start();
  QTimer wake;
  wake.start(20);
  bench::ProcessEventsUntil([&settle] { return settle.elapsed() >= 500; });
  QElapsedTimer noOp;
  noOp.start();
  if (!bench::Trigger(form, "Buildall")) bench::Die(kBench, "the second \"Build all\" cannot be triggered");
  bench::ProcessEventsUntil([&form] { return !form.Runs().Building(); });
  const double noOpSeconds = static_cast<double>(noOp.nsecsElapsed()) / 1e9;
  if (ws.Tree().CountKind(vornel::nkLlvmFile) != count || !form.statusBar()->currentMessage().startsWith("Build finished"))
    bench::Die(kBench, "the window's no-op build did not finish: " + form.statusBar()->currentMessage().toStdString());
  return {seconds, longestGap, noOpSeconds};
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int jobs = argc > 2 ? std::atoi(argv[2]) : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
  const std::string vornel =
      argc > 4 ? argv[4] : (fs::path(QCoreApplication::applicationDirPath().toStdString()) / "../src/cli/vornel").string();
  if (!fs::exists(vornel)) bench::Die(kBench, "no vornel at " + vornel + "; give its path");
  const int warnings = argc > 5 ? std::max(0, std::atoi(argv[5])) : 0;
  qputenv("VORNEL_BENCH_WARNINGS", QByteArray::number(warnings));

  const char* tmp = std::getenv("TMPDIR");
  const fs::path root = fs::path(tmp ? tmp : "/tmp") / "vornel-window-vs-make-bench";
  fs::remove_all(root);
  fs::create_directories(root / "src");
  fs::create_directories(root / "demo");
  fs::create_directories(root / "bin");
  const std::string compile = "cc -O2 -o '" + (root / "standin").string() + "' '" VORNEL_BENCH_STANDIN "'";
  if (std::system(compile.c_str()) != 0) bench::Die(kBench, "cannot compile the stand-in compiler");
  // One binary object, so that both builds write a process file.
  std::ofstream(root / "bin/stub.BIN", std::ios::binary) << std::string(64, '\0');
  const fs::path projectFile = root / "demo/demo.project";
  {
    std::ofstream project(projectFile);
    project << "[Global Settings]\nName=demo\n[C-sources]\n";
    for (int i = 0; i < count; ++i) {
      const fs::path source = root / "src" / ("u" + std::to_string(i) + ".c");
      std::ofstream(source) << "int f" << i << ";\n";
      project << "File" << i << "=" << source.string() << "|\n";
    }
    project << "[Binary]\nObject0=" << (root / "bin/stub.BIN").string() << "|stub|\n";
  }
  const fs::path settings = root / "vornel.ini";
  std::ofstream(settings) << "[Pathes]\nCLang=" << (root / "standin").string() << "\nParallel runs=" << jobs << "\n";

  std::vector<double> makeTimes;
  std::vector<double> windowTimes;
  std::vector<double> makeNoOps;
  std::vector<double> windowNoOps;
  double longestGap = 0;
  for (int round = 0; round < rounds; ++round) {
    Clean(root / "demo", projectFile);
    makeTimes.push_back(MakeBuild(vornel, projectFile, settings, jobs));
    const std::string makeCommands = ReadAll(root / "demo/compile_commands.json");
    Clean(root / "demo", projectFile);
    const WindowResult window = WindowBuild(projectFile, settings, count, warnings);
    windowTimes.push_back(window.seconds);
    windowNoOps.push_back(window.noOpSeconds);
    makeNoOps.push_back(MakeBuild(vornel, projectFile, settings, jobs));
    longestGap = std::max(longestGap, window.longestGapMs);
    if (ReadAll(root / "demo/compile_commands.json") != makeCommands)
      bench::Die(kBench, "the window and vornel make ran different commands (compile_commands.json differs)");
  }
  const double make = bench::Median(makeTimes);
  const double window = bench::Median(windowTimes);
  std::printf("%6d sources, %d warnings each, -j %d, %d round(s): window Build all %8.2f s   vornel make %8.2f s   "
              "ratio %5.2fx (goal <= 1.3x)   longest GUI-thread gap %.0f ms (goal < 100 ms)\n",
              count, warnings, jobs, rounds, window, make, window / make, longestGap);
  const double makeNoOp = bench::Median(makeNoOps);
  const double windowNoOp = bench::Median(windowNoOps);
  std::printf("%6d sources, no-op: window Build all %8.3f s   vornel make %8.3f s   ratio %5.2fx\n", count, windowNoOp,
              makeNoOp, windowNoOp / makeNoOp);
  fs::remove_all(root);
  return 0;
}
