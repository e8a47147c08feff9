// Saves and opens projects of 1,000, 20,000 and 100,000 file entries and, in
// the same run, reads each saved project file as inih's ini_parse reads a file
// (a line at a time through fgets, trimmed, split at "=", every section, key
// and value handed to a callback that keeps copies), and as Python's
// configparser reads it. Prints the median times, the open's ratio to the
// inih-style read (goal: at most 3x) and to the same read plus one stat of
// every file the project lists (the open marks missing files, which inih does
// not do), and, per size step, how much the time per entry grew (1.00 is linear).
//
//   project_file_bench [folder]
//
// folder: where the temporary projects go (default $TMPDIR or /tmp). The save
// syncs its file before the rename, which no baseline does.
// Figures mean something only from an optimised build (CMAKE_BUILD_TYPE=Release).

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "bench_util.h"
#include "formats/project_file.h"
#include "project/entries.h"
#include "project/workspace.h"

namespace {

using vornel::Workspace;
using bench::Clock;

constexpr int kRounds = 7;
constexpr int kSizes[] = {1000, 20000, 100000};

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

// The loop of inih's ini_parse: fgets into a line buffer, blanks stripped at
// both ends, ";" and "#" lines skipped, "[name]" starts a section, a line
// splits at its first "=". The callback keeps a copy of each field, as a
// program that reads a file must.
struct IniEntry {
  std::string section;
  std::string name;
  std::string value;
};

char* SkipBlanks(char* s) {
  while (*s != '\0' && std::isspace(static_cast<unsigned char>(*s))) ++s;
  return s;
}

char* StripEnd(char* s) {
  char* end = s + std::strlen(s);
  while (end > s && std::isspace(static_cast<unsigned char>(end[-1]))) *--end = '\0';
  return s;
}

std::size_t InihStyleRead(const std::string& path, std::vector<IniEntry>& entries, bool statPaths) {
  FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) Die("cannot open " + path);
  // Paths in the file are relative to its folder: looked up from it, one by one.
  const int folder = ::open(std::filesystem::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) Die("cannot open the folder of " + path);
  entries.clear();
  std::vector<char> line(4096);
  std::string section;
  std::size_t present = 0;
  while (std::fgets(line.data(), static_cast<int>(line.size()), file) != nullptr) {
    char* start = SkipBlanks(StripEnd(line.data()));
    if (*start == ';' || *start == '#' || *start == '\0') continue;
    if (*start == '[') {
      char* close = std::strchr(start + 1, ']');
      if (close != nullptr) {
        *close = '\0';
        section = start + 1;
      }
      continue;
    }
    char* eq = std::strchr(start, '=');
    if (eq == nullptr) continue;
    *eq = '\0';
    IniEntry& entry = entries.emplace_back();
    entry.section = section;
    entry.name = StripEnd(start);
    entry.value = SkipBlanks(eq + 1);
    if (!statPaths) continue;
    // The path of a file entry (before its first "|"), as the open looks at it.
    if (entry.section.find(" procedures") != std::string::npos || entry.section == "Global Settings") continue;
    const std::size_t bar = entry.value.find('|');
    struct stat st {};
    if (::fstatat(folder, entry.value.substr(0, bar).c_str(), &st, 0) == 0) ++present;
  }
  std::fclose(file);
  ::close(folder);
  return present;
}

struct Result {
  int entries;
  double save;
  double open;
  double inih;
  double inihStat;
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
  std::vector<double> inih;
  std::vector<double> inihStat;
  std::vector<IniEntry> read;
  for (int round = 0; round < kRounds; ++round) {
    inih.push_back(Time([&] { InihStyleRead(path, read, false); }));
    inihStat.push_back(Time([&] { InihStyleRead(path, read, true); }));
  }
  if (read.size() < static_cast<std::size_t>(entries)) Die("the inih-style read missed entries");
  std::vector<IniEntry> statted;
  if (InihStyleRead(path, statted, true) < static_cast<std::size_t>(entries) - 4)
    Die("the inih-style read did not find the files");
  const Result result{entries,        Median(saves),  Median(opens), Median(inih),
                      Median(inihStat), PythonParse(path), std::filesystem::file_size(path)};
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

  std::printf("%8s %9s %9s %9s %9s %12s %12s %10s %14s %10s\n", "entries", "file KiB", "save ms", "open ms",
              "inih ms", "inih+stat ms", "configparser", "open/inih", "open/inih+stat", "open/py");
  for (const Result& r : results) {
    std::printf("%8d %9.1f %9.2f %9.2f %9.2f %12.2f %9.2f ms %9.2fx %13.2fx %9.2fx\n", r.entries,
                static_cast<double>(r.bytes) / 1024, r.save * 1e3, r.open * 1e3, r.inih * 1e3, r.inihStat * 1e3,
                r.python * 1e3, r.open / r.inih, r.open / r.inihStat, r.open / r.python);
  }
  std::printf("\ngrowth of the time per entry from one size to the next (1.00 = linear)\n");
  std::printf("%16s %8s %8s %8s\n", "step", "save", "open", "inih");
  for (std::size_t i = 1; i < results.size(); ++i) {
    const Result& a = results[i - 1];
    const Result& b = results[i];
    const double size = static_cast<double>(b.entries) / a.entries;
    std::printf("%7d -> %-6d %8.2f %8.2f %13.2f\n", a.entries, b.entries, b.save / a.save / size,
                b.open / a.open / size, b.inih / a.inih / size);
  }
  return 0;
}
