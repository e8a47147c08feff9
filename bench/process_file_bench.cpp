// Writes a process file of about 1 GiB of objects and, in the same run,
// concatenates the same objects with cat; prints both times, their ratio and
// the writer's peak memory for projects whose largest object differs. The
// writer syncs its file before the rename, so cat's output is synced too
// before its time is taken; cat's time without the sync is shown beside it.
//
//   process_file_bench [folder] [--small]
//
// folder: where the temporary files go (default $TMPDIR or /tmp); it needs
// about 3.5 GiB free. --small divides every size by 16 for a quick check.

#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/process_file.h"
#include "project/workspace.h"

extern char** environ;

namespace {

using vornel::Workspace;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr int kRounds = 7;

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "process_file_bench: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(2);
}

// Incompressible contents, so no layer below can shortcut the copy.
void MakeFile(const std::string& path, std::uint64_t size, std::uint64_t seed) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Die("create " + path);
  std::vector<std::uint64_t> chunk(kMiB / 8);
  std::uint64_t x = seed * 0x9E3779B97F4A7C15u + 1;
  while (size > 0) {
    for (auto& word : chunk) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      word = x;
    }
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(size, kMiB));
    if (::write(fd, chunk.data(), n) != static_cast<ssize_t>(n)) Die("write " + path);
    size -= n;
  }
  if (::close(fd) != 0) Die("close " + path);
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void Fsync(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) Die("fsync " + path);
  ::close(fd);
}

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
    if (!result.written || result.size != expectedSize) {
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

// The memory of reading an object whole, as a writer holding each object in
// memory would: the reference the streaming writer is measured against.
long WholeReadRssKiB(const std::string& path, std::uint64_t size) {
  const pid_t pid = ::fork();
  if (pid < 0) Die("fork");
  if (pid == 0) {
    std::vector<char> bytes(size);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::uint64_t done = 0;
    while (fd >= 0 && done < size) {
      const ssize_t n = ::read(fd, bytes.data() + done, size - done);
      if (n <= 0) break;
      done += static_cast<std::uint64_t>(n);
    }
    ::_exit(done == size ? 0 : 1);
  }
  int status = 0;
  struct rusage usage {};
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) Die("read whole");
  return usage.ru_maxrss;
}

struct CatRun {
  double seconds;           // cat, then fsync like the writer's commit
  double secondsWithoutSync;
};

CatRun RunCat(const std::vector<std::string>& inputs, const std::string& output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv{const_cast<char*>("cat")};
  for (const auto& in : inputs) argv.push_back(const_cast<char*>(in.c_str()));
  argv.push_back(nullptr);

  const auto start = Clock::now();
  pid_t pid = 0;
  if (::posix_spawnp(&pid, "cat", &actions, nullptr, argv.data(), environ) != 0) Die("spawn cat");
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) Die("cat");
  const auto catDone = Clock::now();
  Fsync(output);
  const auto end = Clock::now();
  posix_spawn_file_actions_destroy(&actions);
  return {Seconds(end - start), Seconds(catDone - start)};
}

std::uint64_t ProcessFileSize(const std::vector<std::uint64_t>& sizes) {
  std::uint64_t total = vornel::kProcessHeaderSize;
  for (const auto size : sizes) total += std::uint64_t{vornel::ObjectLengthUnits(size)} * 32;
  return total;
}

// A project in its own folder holding the given objects.
void MakeProject(Workspace& ws, const std::string& folder, const std::vector<std::string>& objects) {
  ws.CreateProject(folder, true);
  (void)ws.AddBinaries(objects);
}

}  // namespace

int main(int argc, char** argv) {
  std::string base;
  std::uint64_t scale = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--small") {
      scale = 16;
    } else {
      base = arg;
    }
  }
  if (base.empty()) base = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";

  struct statvfs fs {};
  if (::statvfs(base.c_str(), &fs) != 0) Die("statvfs " + base);
  const std::uint64_t needed = 3584 * kMiB / scale;
  if (std::uint64_t{fs.f_bavail} * fs.f_frsize < needed) {
    std::fprintf(stderr, "process_file_bench: %s has less than %llu MiB free\n", base.c_str(),
                 static_cast<unsigned long long>(needed / kMiB));
    return 2;
  }
  std::string pattern = base + "/vornel-bench-XXXXXX";
  if (!::mkdtemp(pattern.data())) Die("mkdtemp");
  const std::string dir = pattern + "/";

  // One large object, four medium ones and sixteen small ones of uneven sizes:
  // 1 GiB and a little more.
  std::vector<std::uint64_t> sizes{512 * kMiB, 128 * kMiB, 128 * kMiB, 128 * kMiB, 128 * kMiB};
  for (std::uint64_t i = 0; i < 16; ++i) sizes.push_back(i * 65537 + 1000);
  for (auto& size : sizes) size /= scale;
  std::vector<std::string> inputs;
  std::uint64_t inputTotal = 0;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    inputs.push_back(dir + "obj" + std::to_string(i) + ".BIN");
    MakeFile(inputs.back(), sizes[i], i + 1);
    inputTotal += sizes[i];
  }
  ::sync();  // the inputs' own writeback must not land in a timed run

  Workspace ws;
  MakeProject(ws, dir + "bench", inputs);
  const std::string processFile = vornel::ProcessFilePath(ws);
  const std::string catFile = dir + "cat.out";
  const std::uint64_t processSize = ProcessFileSize(sizes);

  std::printf("objects: %zu files, %.1f MiB in all, largest %.1f MiB; process file %.1f MiB\n", sizes.size(),
              static_cast<double>(inputTotal) / kMiB, static_cast<double>(sizes[0]) / kMiB,
              static_cast<double>(processSize) / kMiB);

  // Alternate the order each round; every run starts without an output file.
  std::vector<double> writerTimes;
  std::vector<double> catTimes;
  std::vector<double> catNoSyncTimes;
  long writerRss = 0;
  for (int round = 0; round < kRounds; ++round) {
    for (int side = 0; side < 2; ++side) {
      std::filesystem::remove(processFile);
      std::filesystem::remove(catFile);
      if ((side == 0) == (round % 2 == 0)) {
        const auto run = RunWriter(ws, processSize);
        writerTimes.push_back(run.seconds);
        writerRss = std::max(writerRss, run.maxRssKiB);
      } else {
        const auto run = RunCat(inputs, catFile);
        catTimes.push_back(run.seconds);
        catNoSyncTimes.push_back(run.secondsWithoutSync);
      }
    }
    std::printf("round %d: writer %.3f s, cat+fsync %.3f s (cat alone %.3f s)\n", round + 1, writerTimes.back(),
                catTimes.back(), catNoSyncTimes.back());
  }
  std::filesystem::remove(processFile);
  std::filesystem::remove(catFile);

  const double writerMedian = Median(writerTimes);
  const double catMedian = Median(catTimes);
  const double writerBest = *std::min_element(writerTimes.begin(), writerTimes.end());
  const double catBest = *std::min_element(catTimes.begin(), catTimes.end());
  std::printf("median: writer %.3f s, cat+fsync %.3f s, ratio writer/cat %.3f\n", writerMedian, catMedian,
              writerMedian / catMedian);
  std::printf("best:   writer %.3f s, cat+fsync %.3f s, ratio writer/cat %.3f\n", writerBest, catBest,
              writerBest / catBest);
  std::printf("cat alone (no fsync), median %.3f s\n", Median(catNoSyncTimes));

  // Peak memory against the object size: a quarter of the largest, the largest, twice it.
  std::printf("peak memory (ru_maxrss) of a forked child that does nothing: %ld KiB\n", IdleChildRssKiB());
  std::printf("writer, all objects (largest %.0f MiB): %ld KiB\n", static_cast<double>(sizes[0]) / kMiB, writerRss);
  const std::string doubled = dir + "double.BIN";
  MakeFile(doubled, 2 * sizes[0], 99);
  ::sync();
  const std::vector<std::pair<std::string, std::uint64_t>> singles{
      {inputs[1], sizes[1]}, {inputs[0], sizes[0]}, {doubled, 2 * sizes[0]}};
  for (std::size_t i = 0; i < singles.size(); ++i) {
    const auto& [path, size] = singles[i];
    Workspace single;
    MakeProject(single, dir + "single" + std::to_string(i), {path});
    const auto run = RunWriter(single, ProcessFileSize({size}));
    std::filesystem::remove(vornel::ProcessFilePath(single));
    const long whole = WholeReadRssKiB(path, size);
    std::printf("one object of %.0f MiB: writer %ld KiB in %.3f s; reading it whole %ld KiB; ratio %.4f\n",
                static_cast<double>(size) / kMiB, run.maxRssKiB, run.seconds, whole,
                static_cast<double>(run.maxRssKiB) / static_cast<double>(whole));
  }

  std::error_code ignored;
  std::filesystem::remove_all(pattern, ignored);
  return 0;
}
