// The process file writer against the durable replace a shell script would
// make of the same objects: cat into a temporary file, fsync, rename over the
// old output. Both sides run alternately in one run, each replacing its own
// output of the round before, for two projects: 1 GiB in 4 objects, and
// 20,000 objects of 1-4 KiB. Prints every round, the median ratio of each
// project (goal: at most 1.05) and the writer's peak memory.
//
//   process_file_bench [folder] [--small] [--rounds N] [--only large|many]
//
// folder: where the temporary files go (default $TMPDIR or /tmp); it needs
// about 3.2 GiB free. --small divides the large objects by 16 and the number
// of small ones by 10, for a quick check.

#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_util.h"
#include "formats/process_file.h"
#include "project/workspace.h"

extern char** environ;

namespace {

using vornel::Workspace;
using bench::Clock;

constexpr std::uint64_t kKiB = 1024;
constexpr std::uint64_t kMiB = kKiB * kKiB;

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "process_file_bench: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(2);
}

// Incompressible contents, so no layer below can shortcut the copy.
void MakeFile(const std::string& path, std::uint64_t size, std::uint64_t seed) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Die("create " + path);
  std::vector<std::uint64_t> chunk(static_cast<std::size_t>(std::min(size, kMiB) / 8 + 1));
  std::uint64_t x = seed * 0x9E3779B97F4A7C15u + 1;
  while (size > 0) {
    for (auto& word : chunk) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      word = x;
    }
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(size, chunk.size() * 8));
    if (::write(fd, chunk.data(), n) != static_cast<ssize_t>(n)) Die("write " + path);
    size -= n;
  }
  if (::close(fd) != 0) Die("close " + path);
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

using bench::Median;

struct ChildRun {
  double seconds;
  long maxRssKiB;
};

// Runs the writer in a child process, so its peak memory is its own.
ChildRun RunWriter(Workspace& ws, std::uint64_t expectedSize) {
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) Die("fork");
  if (pid == 0) {
    const auto result = vornel::CreateProcessFile(ws);
    if (!result.written || result.size != expectedSize || !result.skipped.empty()) {
      std::fprintf(stderr, "%s (expected %llu bytes)\n", vornel::ProcessFileStatusText(result).c_str(),
                   static_cast<unsigned long long>(expectedSize));
      ::_exit(1);
    }
    ::_exit(0);
  }
  int status = 0;
  struct rusage usage {};
  if (::wait4(pid, &status, 0, &usage) != pid) Die("wait4");
  const double seconds = Seconds(Clock::now() - start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "process_file_bench: the writer failed\n");
    std::exit(1);
  }
  return {seconds, usage.ru_maxrss};
}

// The memory of a child that does nothing: what every forked child starts with.
long IdleChildRssKiB() {
  const pid_t pid = ::fork();
  if (pid < 0) Die("fork");
  if (pid == 0) ::_exit(0);
  int status = 0;
  struct rusage usage {};
  if (::wait4(pid, &status, 0, &usage) != pid) Die("wait4");
  return usage.ru_maxrss;
}

// cat into a temporary file beside the output, fsync, rename over the output:
// the same durable replace the writer makes.
double RunCat(const std::vector<std::string>& inputs, const std::string& output) {
  const std::string temp = output + ".tmp";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv{const_cast<char*>("cat")};
  for (const auto& in : inputs) argv.push_back(const_cast<char*>(in.c_str()));
  argv.push_back(nullptr);

  const auto start = Clock::now();
  pid_t pid = 0;
  if (::posix_spawnp(&pid, "cat", &actions, nullptr, argv.data(), environ) != 0) Die("spawn cat");
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) Die("cat");
  const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) Die("fsync " + temp);
  ::close(fd);
  if (::rename(temp.c_str(), output.c_str()) != 0) Die("rename " + temp);
  const double seconds = Seconds(Clock::now() - start);
  posix_spawn_file_actions_destroy(&actions);
  return seconds;
}

std::uint64_t ProcessFileSize(const std::vector<std::uint64_t>& sizes) {
  std::uint64_t total = vornel::kProcessHeaderSize;
  for (const auto size : sizes) total += std::uint64_t{vornel::ObjectLengthUnits(size)} * 32;
  return total;
}

struct Comparison {
  double ratio;
  long writerRssKiB;
};

// One project of objects of the given sizes, in its own folder, written
// alternately by the writer and by cat for the given number of rounds.
Comparison Compare(const std::string& title, const std::string& folder, const std::vector<std::uint64_t>& sizes,
                   int rounds) {
  std::filesystem::create_directory(folder);
  std::vector<std::string> inputs;
  std::uint64_t inputTotal = 0;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    inputs.push_back(folder + "/o" + std::to_string(i) + ".BIN");
    MakeFile(inputs.back(), sizes[i], i + 1);
    inputTotal += sizes[i];
  }
  Workspace ws;
  ws.CreateProject(folder + "/bench", true);
  if (!ws.AddBinaries(inputs).empty()) Die("add objects");
  const std::uint64_t processSize = ProcessFileSize(sizes);
  const std::string catOutput = folder + "/cat.out";
  ::sync();  // the inputs' own writeback must not land in a timed run

  std::printf("\n%s: %zu objects, %.1f MiB in all; process file %.1f MiB\n", title.c_str(), sizes.size(),
              static_cast<double>(inputTotal) / kMiB, static_cast<double>(processSize) / kMiB);
  std::vector<double> writerTimes;
  std::vector<double> catTimes;
  std::vector<double> ratios;
  long writerRss = 0;
  // The first round of each side only puts an output in place to be replaced.
  for (int round = 0; round <= rounds; ++round) {
    double writer = 0;
    double cat = 0;
    for (int side = 0; side < 2; ++side) {
      if ((side == 0) == (round % 2 == 0)) {
        const auto run = RunWriter(ws, processSize);
        writer = run.seconds;
        writerRss = std::max(writerRss, run.maxRssKiB);
      } else {
        cat = RunCat(inputs, catOutput);
      }
    }
    if (round == 0) continue;
    writerTimes.push_back(writer);
    catTimes.push_back(cat);
    ratios.push_back(writer / cat);
    std::printf("  round %d: writer %.3f s, cat+fsync+rename %.3f s, ratio %.3f\n", round, writer, cat, writer / cat);
  }
  const double ratio = Median(writerTimes) / Median(catTimes);
  std::printf("  median: writer %.3f s, cat+fsync+rename %.3f s; ratio of medians %.3f, median of ratios %.3f "
              "(goal: at most 1.05)\n",
              Median(writerTimes), Median(catTimes), ratio, Median(ratios));
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return {ratio, writerRss};
}

}  // namespace

int main(int argc, char** argv) {
  std::string base;
  std::uint64_t largeScale = 1;
  std::size_t smallCount = 20000;
  int rounds = 7;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--small") {
      largeScale = 16;
      smallCount = 2000;
    } else if (arg == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else if (arg == "--rounds" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else {
      base = arg;
    }
  }
  if (base.empty()) base = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";

  struct statvfs fs {};
  if (::statvfs(base.c_str(), &fs) != 0) Die("statvfs " + base);
  const std::uint64_t needed = 3200 * kMiB / largeScale;
  if (std::uint64_t{fs.f_bavail} * fs.f_frsize < needed) {
    std::fprintf(stderr, "process_file_bench: %s has less than %llu MiB free\n", base.c_str(),
                 static_cast<unsigned long long>(needed / kMiB));
    return 2;
  }
  std::string pattern = base + "/vornel-bench-XXXXXX";
  if (!::mkdtemp(pattern.data())) Die("mkdtemp");

  const std::vector<std::uint64_t> large(4, 256 * kMiB / largeScale);
  std::vector<std::uint64_t> small;
  std::uint64_t x = 12345;
  for (std::size_t i = 0; i < smallCount; ++i) {
    x = x * 6364136223846793005u + 1442695040888963407u;
    small.push_back(kKiB + (x >> 33) % (3 * kKiB + 1));
  }

  const std::string largeTitle = std::to_string(4 * large[0] / kMiB) + " MiB in 4 objects";
  const std::string manyTitle = std::to_string(smallCount) + " objects of 1-4 KiB";
  const Comparison none{0, 0};
  const auto big = only != "many" ? Compare(largeTitle, pattern + "/large", large, rounds) : none;
  const auto many = only != "large" ? Compare(manyTitle, pattern + "/small", small, rounds) : none;

  std::printf("\nratio writer/cat (median): %s %.3f; %s %.3f\n", largeTitle.c_str(), big.ratio,
              manyTitle.c_str(), many.ratio);
  std::printf("peak memory (ru_maxrss): writer %ld KiB with 256 MiB objects, %ld KiB with %zu objects; "
              "a forked child that does nothing %ld KiB\n",
              big.writerRssKiB, many.writerRssKiB, smallCount, IdleChildRssKiB());

  std::error_code ignored;
  std::filesystem::remove_all(pattern, ignored);
  return 0;
}
