// How long the window's GUI thread is held during "Build all": a 10 ms timer
// runs while the real window (offscreen) builds N C sources (default 1,000)
// through the real process launcher with a stand-in compiler that only writes
// its output and dependency file; the longest gap between two of its ticks is
// printed, with the build's time. Goal: the longest gap under 100 ms.
//
//   tick_gap_window_bench [SOURCES] [folder]

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_util.h"
#include "window_bench_util.h"
#include "platform/process_launcher.h"
#include "project/workspace.h"
#include "ui/dialogs.h"
#include "ui/main_form.h"
#include "ui/run_commands.h"

namespace {

const char* const kStandIn = R"(#!/bin/sh
out=; dep=; src=
while [ $# -gt 0 ]; do
  case "$1" in
    -o) out=$2; shift;;
    -MF) dep=$2; shift;;
    -c) src=$2; shift;;
  esac
  shift
done
printf '; stand-in for %s\n' "$src" > "$out"
[ -n "$dep" ] && printf '%s: %s\n' "$out" "$src" > "$dep"
exit 0
)";

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
  const char* tmp = std::getenv("TMPDIR");
  const std::string root = std::string(argc > 2 ? argv[2] : (tmp ? tmp : "/tmp")) + "/vornel-tick-gap-bench/";
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root + "src");
  const std::string compiler = root + "cc";
  std::ofstream(compiler) << kStandIn;
  std::filesystem::permissions(compiler, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
  std::vector<std::string> sources;
  for (int i = 0; i < count; ++i) {
    sources.push_back(root + "src/u" + std::to_string(i) + ".c");
    std::ofstream(sources.back()) << "int f" << i << ";\n";
  }

  vornel::QtDialogs dialogs;
  vornel::ProcessLauncher launcher;
  vornel::MainForm form(dialogs);
  form.SetLauncher(launcher);
  form.show();
  vornel::Workspace& ws = form.GetWorkspace();
  ws.CreateProject(root + "bench", false);
  ws.Tools.CLangPath = compiler;
  if (!ws.AddSources(vornel::nkCSources, sources).empty()) bench::Die("tick_gap_window_bench", "sources were refused");
  QApplication::processEvents();

  // The GUI thread's own CPU time in a gap tells work from waiting for a core
  // on a loaded machine.
  const auto threadMs = [] {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
  };
  QElapsedTimer sinceTick;
  QElapsedTimer build;
  double longest = 0;
  double longestCpu = 0;
  double longestEndedAt = 0;  // ms into the build: its start, its runs or its end
  double cpuAtTick = threadMs();
  int ticks = 0;
  int over50 = 0;
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    ++ticks;
    const double gap = static_cast<double>(sinceTick.nsecsElapsed()) / 1e6;
    const double cpu = threadMs();
    if (gap > longest) {
      longest = gap;
      longestCpu = cpu - cpuAtTick;
      longestEndedAt = static_cast<double>(build.nsecsElapsed()) / 1e6;
    }
    if (gap > 50) ++over50;
    cpuAtTick = cpu;
    sinceTick.restart();
  });

  ticker.start(10);
  build.start();
  sinceTick.start();  // the trigger's own time counts as a gap too
  if (!bench::Trigger(form, "Buildall")) bench::Die("tick_gap_window_bench", "\"Build all\" cannot be triggered");
  bench::ProcessEventsUntil([&form] { return !form.Runs().Building(); });
  const double seconds = static_cast<double>(build.nsecsElapsed()) / 1e9;
  // What the window does once the build has ended counts too.
  QElapsedTimer after;
  after.start();
  // (The ticker wakes the loop every 10 ms.)
  bench::ProcessEventsUntil([&after] { return after.elapsed() >= 500; });
  ticker.stop();

  const int built = ws.Tree().CountKind(vornel::nkLlvmFile);
  if (built != count)
    bench::Die("tick_gap_window_bench", "the build took in " + std::to_string(built) + " of " + std::to_string(count) +
                                            " results: " + form.statusBar()->currentMessage().toStdString());
  std::printf(
      "%6d sources: Build all %.2f s, %d ticks, longest gap between 10 ms ticks %.1f ms (goal < 100 ms; "
      "%.1f ms of it on the GUI thread's CPU, ended %.0f ms after the trigger), %d gaps over 50 ms\n",
      count, seconds, ticks, longest, longestCpu, longestEndedAt, over50);
  std::filesystem::remove_all(root);
  return 0;
}
