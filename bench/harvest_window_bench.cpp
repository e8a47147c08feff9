// The window's side of a harvest: one tick of the real window (offscreen)
// that takes in an assembler run of 1,000 and of 10,000 objects into a tree
// whose "Binary files" are shown expanded, then the events that follow it
// (the view's layout). In the same run, the core harvest of the same list
// into a bare workspace is the baseline. Prints milliseconds and ratios.
//
//   harvest_window_bench [folder]

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeView>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "project/workspace.h"
#include "toolchain/object_list_harvest.h"
#include "ui/dialogs.h"
#include "ui/main_form.h"

namespace {

std::string WriteRun(const std::string& folder, int count) {
  std::filesystem::create_directories(folder);
  std::ofstream list(folder + "prog.obj", std::ios::binary);
  for (int i = 0; i < count; ++i) {
    const std::string name = "object" + std::to_string(i);
    list << i << ' ' << name << "\n\tObject\nsize 64\nConfig=DSP\nend\n";
    std::ofstream(folder + name + ".BIN", std::ios::binary) << std::string(64, 'x');
  }
  std::ofstream(folder + "prog.log") << "done\n";
  return folder + "prog.log";
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const char* tmp = std::getenv("TMPDIR");
  const std::string root = std::string(argc > 1 ? argv[1] : (tmp ? tmp : "/tmp")) + "/vornel-window-bench/";
  std::filesystem::remove_all(root);

  std::printf("%8s %10s %14s %12s %10s\n", "objects", "tick ms", "then events ms", "core ms", "tick/core");
  for (const int count : {1000, 10000}) {
    const std::string log = WriteRun(root + std::to_string(count) + "/", count);
    vornel::QtDialogs dialogs;
    vornel::MainForm form(dialogs);
    form.show();
    vornel::Workspace& ws = form.GetWorkspace();
    ws.CodeConfigList() = {"RISC", "DSP"};
    ws.CreateProject(root + "bench", false);
    form.Tree()->expandAll();
    QApplication::processEvents();
    ws.PendingList().push_back(log + "|4|");

    QElapsedTimer timer;
    timer.start();
    form.TmrTimer();
    const double tick = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    QApplication::processEvents();
    const double events = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (ws.Tree().CountKind(vornel::nkBinary) != count) {
      std::fprintf(stderr, "harvest_window_bench: the tick took in %d of %d\n", ws.Tree().CountKind(vornel::nkBinary),
                   count);
      return 2;
    }

    vornel::Workspace bare;
    bare.CreateProject(root + "bare", false);
    timer.restart();
    (void)vornel::HarvestObjectList(bare, log);
    const double core = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    std::printf("%8d %10.1f %14.1f %12.1f %9.2fx\n", count, tick, events, core, tick / core);
  }
  std::filesystem::remove_all(root);
  return 0;
}
