// Saves and opens projects of 1,000, 5,000 and 20,000 file entries and, in the
// same run, parses each saved project file with Python's configparser as the
// baseline. Prints the median times, their ratios to the baseline and, per
// size step, how much the time per entry grew (1.00 is linear).
//
//   project_file_bench [folder]
//
// folder: where the temporary projects go (default $TMPDIR or /tmp). The save
// syncs its file before the rename, which the baseline does not do; the
// open stats every listed file, which the baseline does not do either.
// Figures mean something only from an optimised build (CMAKE_BUILD_TYPE=Release).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_util.h"
#include "formats/project_file.h"
#include "project/entries.h"
#include "project/workspace.h"

namespace {

using vornel::Workspace;
using bench::Clock;

constexpr int kRounds = 7;
constexpr int kSizes[] = {1000, 5000, 20000};

[[noreturn]] void Die(const std::string& what) { bench::Die("project_file_bench", what); }

using bench::Median;

using bench::Time;

// A project with a quarter of the entries in each file section, every file a
// few bytes long, two configurations, and a handful of entries.
void BuildProject(Workspace& ws, const std::string& folder, int entries) {
  ws.CodeConfigList() = {"RISC", "DSP"};
  ws.CreateProject(folder + "bench", false);
  std::vector<std::string> paths[4];
  for (int i = 0; i < entries; ++i) {
    static const char* const kExt[] = {".c", ".ll", ".asm", ".BIN"};
    const std::string path = folder + "file" + std::to_string(i) + kExt[i % 4];
    std::ofstream(path) << "contents of " << i << '\n';
    paths[i % 4].push_back(path);
  }
  ws.AddSources(vornel::nkCSources, paths[0]);
  vornel::ProjectTree& tree = ws.Tree();
  vornel::TreeNode* llvm = tree.NodeAt(tree.FindCategory(vornel::nkLlvmFiles));
  for (const auto& path : paths[1]) {
    vornel::TreeNode* node = tree.AddChild(llvm, path);
    node->SetKind(vornel::nkLlvmFile);
    node->SetTag(1);
  }
  tree.RemoveEmptyEntry(vornel::nkLlvmFiles);
  ws.AddSources(vornel::nkAssmSources, paths[2]);
  ws.AddBinaries(paths[3]);
  for (std::size_t i = 0; i < 8; ++i) {
    vornel::AddExportClick(ws);
    vornel::AddImportClick(ws);
    ws.ExportList()[i] = "entry" + std::to_string(i) + ":1A0:0:84";
    ws.ImportList()[i] = "sys:call" + std::to_string(i);
  }
}

// Median seconds of kRounds parses of path by configparser, timed inside Python.
double PythonParse(const std::string& path) {
  const std::string script =
      "import configparser, sys, time\n"
      "times = []\n"
      "for _ in range(" + std::to_string(kRounds) + "):\n"
      "    t = time.perf_counter()\n"
      "    p = configparser.ConfigParser(strict=False, interpolation=None)\n"
      "    p.optionxform = str\n"
      "    with open(sys.argv[1], encoding='latin-1') as f:\n"
      "        p.read_file(f)\n"
      "    n = sum(len(p[s]) for s in p.sections())\n"
      "    times.append(time.perf_counter() - t)\n"
      "times.sort()\n"
      "print(times[len(times) // 2], n)\n";
  const std::string scriptPath = path + ".py";
  std::ofstream(scriptPath) << script;
  const std::string command = "python3 '" + scriptPath + "' '" + path + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) Die("cannot start python3");
  double seconds = 0;
  long keys = 0;
  const int read = std::fscanf(pipe, "%lf %ld", &seconds, &keys);
  if (::pclose(pipe) != 0 || read != 2) Die("python3 configparser run failed");
  std::filesystem::remove(scriptPath);
  return seconds;
}

struct Result {
  int entries;
  double save;
  double open;
  double python;
  std::uintmax_t bytes;
};

Result Measure(const std::string& base, int entries) {
  const std::string folder = base + "/p" + std::to_string(entries) + "/";
  std::filesystem::create_directories(folder);
  Workspace ws;
  BuildProject(ws, folder, entries);
  const std::string path = vornel::ProjectFilePath(ws);

  std::vector<double> saves;
  std::vector<double> opens;
  for (int round = 0; round < kRounds; ++round) {
    std::filesystem::remove(path);  // a whole new file each time
    saves.push_back(Time([&] { vornel::SaveProject(ws); }));
    Workspace opened;
    opened.CodeConfigList() = ws.CodeConfigList();
    opens.push_back(Time([&] { vornel::OpenProject(opened, path); }));
    if (opened.Tree().Count() != ws.Tree().Count()) Die("the opened project differs from the saved one");
  }
  const Result result{entries, Median(saves), Median(opens), PythonParse(path), std::filesystem::file_size(path)};
  std::filesystem::remove_all(folder);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  std::string base = argc > 1 ? argv[1] : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
  base += "/project_file_bench-XXXXXX";
  if (::mkdtemp(base.data()) == nullptr) Die("cannot make a temporary folder: " + std::string(std::strerror(errno)));

  std::vector<Result> results;
  for (const int entries : kSizes) results.push_back(Measure(base, entries));
  std::filesystem::remove_all(base);

  std::printf("%8s %10s %10s %10s %12s %11s %11s\n", "entries", "file KiB", "save ms", "open ms", "configparser",
              "save/base", "open/base");
  for (const Result& r : results) {
    std::printf("%8d %10.1f %10.2f %10.2f %9.2f ms %10.2fx %10.2fx\n", r.entries, static_cast<double>(r.bytes) / 1024,
                r.save * 1e3, r.open * 1e3, r.python * 1e3, r.save / r.python, r.open / r.python);
  }
  std::printf("\ngrowth of the time per entry from one size to the next (1.00 = linear)\n");
  std::printf("%16s %8s %8s %13s\n", "step", "save", "open", "configparser");
  for (std::size_t i = 1; i < results.size(); ++i) {
    const Result& a = results[i - 1];
    const Result& b = results[i];
    const double size = static_cast<double>(b.entries) / a.entries;
    std::printf("%7d -> %-6d %8.2f %8.2f %13.2f\n", a.entries, b.entries, b.save / a.save / size,
                b.open / a.open / size, b.python / a.python / size);
  }
  return 0;
}
