// Harvests the object lists of assembler runs of 1,000, 10,000 and 50,000
// objects into a project, and in the same run reads the same list and stats
// every object file it names as the baseline (the file system's share, which
// no harvest can avoid). Prints the median times per object, their ratio to
// the baseline and, per size step, how much the time per object grew (1.00 is
// linear). "again" harvests the same list into the project that holds the
// objects already: each is found and refreshed, none added.
//
//   harvest_bench [folder]
//
// folder: where the object files go (default $TMPDIR or /tmp).
// Figures mean something only from an optimised build.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "bench_util.h"
#include "platform/files.h"
#include "project/workspace.h"
#include "toolchain/object_list_harvest.h"

namespace {

using bench::Clock;

constexpr int kRounds = 5;
constexpr int kSizes[] = {1000, 10000, 50000};

[[noreturn]] void Die(const std::string& what) { bench::Die("harvest_bench", what); }

using bench::Median;

using bench::Time;

// The object list of one run naming count objects, and their files.
std::string WriteRun(const std::string& folder, int count) {
  std::filesystem::create_directories(folder);
  std::ofstream list(folder + "prog.obj", std::ios::binary);
  for (int i = 0; i < count; ++i) {
    const std::string name = "object" + std::to_string(i);
    list << i << ' ' << name << "\n\tObject\nsize 64\nConfig=" << (i % 2 ? "DSP" : "RISC") << "\nend\n";
    std::ofstream(folder + name + ".BIN", std::ios::binary) << std::string(64, 'x');
  }
  if (!list) Die("cannot write the object list in " + folder);
  std::ofstream(folder + "prog.log") << "done\n";
  return folder + "prog.log";
}

std::size_t Baseline(const std::string& folder) {
  std::size_t found = 0;
  const auto items = vornel::ObjectListItems(vornel::ReadTextLines(folder + "prog.obj"));
  for (const auto& item : items) {
    struct stat st {};
    if (::stat((folder + item.name + ".BIN").c_str(), &st) == 0 && S_ISREG(st.st_mode)) ++found;
  }
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string root = std::string(argc > 1 ? argv[1] : (tmp ? tmp : "/tmp")) + "/vornel-harvest-bench/";
  std::filesystem::remove_all(root);

  std::printf("%8s %14s %14s %14s %10s %10s\n", "objects", "harvest us/obj", "again us/obj", "baseline us/obj",
              "vs base", "growth");
  double previous = 0;
  for (const int count : kSizes) {
    const std::string folder = root + std::to_string(count) + "/";
    const std::string log = WriteRun(folder, count);
    std::vector<double> harvest, again, base;
    for (int round = 0; round < kRounds; ++round) {
      vornel::Workspace ws;
      ws.CodeConfigList() = {"RISC", "DSP"};
      ws.CreateProject(root + "bench", false);
      int added = 0;
      harvest.push_back(Time([&] { added = vornel::HarvestObjectList(ws, log).added; }));
      if (added != count) Die("harvested " + std::to_string(added) + " of " + std::to_string(count));
      int refreshed = 0;
      again.push_back(Time([&] { refreshed = vornel::HarvestObjectList(ws, log).refreshed; }));
      if (refreshed != count || ws.Tree().CountKind(vornel::nkBinary) != count) Die("the second harvest added");
      std::size_t found = 0;
      base.push_back(Time([&] { found = Baseline(folder); }));
      if (found != static_cast<std::size_t>(count)) Die("the baseline missed objects");
    }
    const double perObject = Median(harvest) / count * 1e6;
    const double againPer = Median(again) / count * 1e6;
    const double basePer = Median(base) / count * 1e6;
    char growth[16] = "-";
    if (previous > 0) std::snprintf(growth, sizeof growth, "%.2f", perObject / previous);
    std::printf("%8d %14.2f %14.2f %14.2f %9.2fx %10s\n", count, perObject, againPer, basePer, perObject / basePer,
                growth);
    previous = perObject;
  }
  std::filesystem::remove_all(root);
  return 0;
}
