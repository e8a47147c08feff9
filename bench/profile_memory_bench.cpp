// Peak memory of reading project files of 10 MB and 30 MB, one of blank lines,
// one of file entries, and the worst cases of the shortest key lines and
// section headers, as a ratio to the file's size (goal: under 4x).
// Each reading runs in a child process of its own; its peak resident size is
// measured from a reset high-water mark. The baseline, in the same run, is
// reading the same bytes into one string.
//
//   profile_memory_bench [folder]
//
// folder: where the temporary files go (default $TMPDIR or /tmp).

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "formats/project_file.h"
#include "platform/files.h"
#include "platform/profile_file.h"
#include "project/workspace.h"

namespace {

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "profile_memory_bench: %s\n", what.c_str());
  std::exit(2);
}

// A field of /proc/self/status in KiB; -1 when missing.
long StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
  }
  return -1;
}

// The peak resident memory that work adds, in bytes, measured in a child.
long long PeakBytes(const std::function<void()>& work) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) Die("pipe");
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Resets the high-water mark to the present size.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = StatusKiB("VmRSS");
    work();
    const long long peak = (StatusKiB("VmHWM") - before) * 1024LL;
    (void)!::write(pipeFds[1], &peak, sizeof peak);
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  long long peak = -1;
  const bool read = ::read(pipeFds[0], &peak, sizeof peak) == sizeof peak;
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0) Die("the measuring child failed");
  return peak;
}

void WriteBlankLines(const std::string& path, std::size_t size) {
  std::ofstream out(path, std::ios::binary);
  out << "[Global Settings]\r\nName=bench\r\n[C-sources]\r\n";
  std::string crlf;
  for (std::size_t i = 0; i < (1 << 19); ++i) crlf += "\r\n";
  for (std::size_t written = 0; written < size; written += crlf.size()) out << crlf;
}

// Entries as a project of many sources writes them, of about 50 bytes each.
void WriteEntries(const std::string& path, std::size_t size) {
  std::ofstream out(path, std::ios::binary);
  std::string text = "[Global Settings]\r\nName=bench\r\n";
  static const char* const kSections[] = {"C-sources", "LLVM files", "ASSM files", "Binary"};
  const std::size_t perSection = size / 4;
  for (const char* section : kSections) {
    text += "[" + std::string(section) + "]\r\n";
    const std::size_t start = text.size();
    for (std::size_t n = 0; text.size() - start < perSection; ++n) {
      text += std::string(section) == "Binary" ? "Object" : "File";
      text += std::to_string(n) + "=/home/user/projects/bench/src/file" + std::to_string(n) + ".c|RISC\r\n";
    }
  }
  out << text;
}

// The worst case per byte: the shortest lines that each cost a line, a key or
// a section ("k1=\r\n", "[s1]\r\n").
void WriteShortLines(const std::string& path, std::size_t size, bool headers) {
  std::ofstream out(path, std::ios::binary);
  std::string text = "[Global Settings]\r\nName=bench\r\n[C-sources]\r\n";
  for (std::size_t n = 0; text.size() < size; ++n) {
    text += headers ? "[s" + std::to_string(n) + "]\r\n" : "k" + std::to_string(n) + "=\r\n";
  }
  out << text;
}

}  // namespace

int main(int argc, char** argv) {
  std::string base = argc > 1 ? argv[1] : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
  base += "/profile_memory_bench-XXXXXX";
  if (::mkdtemp(base.data()) == nullptr) Die("cannot make a temporary folder: " + std::string(std::strerror(errno)));

  std::printf("%-14s %8s %14s %14s %14s %12s\n", "file", "MB", "bytes read", "profile read", "project open",
              "read/size");
  for (const char* kind : {"blank lines", "entries", "short keys", "headers"}) {
    for (const std::size_t megabytes : {10u, 30u}) {
      const std::string path = base + "/bench.project";
      const std::size_t size = megabytes << 20;
      // Written by a child, so that no freed memory of the writing lingers in
      // this process to be reused, unmeasured, by the readings.
      (void)PeakBytes([&] {
        const std::string k = kind;
        if (k == "entries") WriteEntries(path, size);
        else if (k == "short keys" || k == "headers") WriteShortLines(path, size, k == "headers");
        else WriteBlankLines(path, size);
      });
      const auto fileSize = static_cast<double>(std::filesystem::file_size(path));

      const long long baseline = PeakBytes([&] {
        const std::string text = vornel::ReadFileText(path);
        if (text.empty()) Die("nothing read");
      });
      const long long profile = PeakBytes([&] {
        vornel::ProfileFile file;
        file.Load(path);
        if (file.ReadString("Global Settings", "Name", "") != "bench") Die("the file was not read");
        // Every key looked up, as opening a project does.
        for (int n = 0; !file.ReadString("C-sources", "File" + std::to_string(n), "").empty(); ++n) {
        }
      });
      // Opening the entries would add the tree's own cost, so only the file of
      // blank lines, whose tree is empty, shows the whole opening.
      std::string open = "-";
      if (std::string(kind) == "blank lines") {
        const long long bytes = PeakBytes([&] {
          vornel::Workspace ws;
          vornel::OpenProject(ws, path);
        });
        char text[32];
        std::snprintf(text, sizeof text, "%.2fx", static_cast<double>(bytes) / fileSize);
        open = text;
      }
      std::printf("%-14s %8.1f %13.2fx %13.2fx %14s %11.2fx\n", kind, fileSize / (1 << 20),
                  static_cast<double>(baseline) / fileSize, static_cast<double>(profile) / fileSize, open.c_str(),
                  static_cast<double>(profile) / static_cast<double>(baseline));
    }
  }
  std::printf("\nColumns 3-5: peak memory added by the reading, as a multiple of the file's size.\n"
              "read/size: the profile reading against reading the bytes alone.\n");
  std::filesystem::remove_all(base);
  return 0;
}
