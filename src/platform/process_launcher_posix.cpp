#include "platform/process_launcher.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_set>

namespace vornel {

namespace {

using Clock = std::chrono::steady_clock;

LaunchResult Failure(int error) { return {nullptr, std::strerror(error)}; }

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// A bare name is looked up in PATH, as a shell would; anything holding a
// '/' is taken as it is. Empty when nothing in PATH fits.
std::string ResolveProgram(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  const char* env = std::getenv("PATH");
  const std::string search = env ? env : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = search.find(':', start);
    std::string dir = search.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (dir.empty()) dir = ".";
    const std::string candidate = dir + "/" + program;
    if (IsExecutableFile(candidate)) return candidate;
    if (colon == std::string::npos) return {};
    start = colon + 1;
  }
}

// (Through syscall: glibc 2.36's header for pidfd_open lacks C linkage in C++.)
int PidFd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Descriptors opened here and closed on every way out.
struct FdSet {
  int fds[7] = {-1, -1, -1, -1, -1, -1, -1};
  ~FdSet() {
    for (int& fd : fds) CloseFd(fd);
  }
};

// The parent of pid as the system has it; 0 when pid is gone.
pid_t ParentOf(pid_t pid) {
  char path[32];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  std::FILE* file = std::fopen(path, "re");
  if (!file) return 0;
  char text[512] = {};
  const std::size_t n = std::fread(text, 1, sizeof text - 1, file);
  std::fclose(file);
  text[n] = '\0';
  // "pid (name) state ppid ...": the name may hold anything, so from its last ')'.
  const char* close = std::strrchr(text, ')');
  int parent = 0;
  if (!close || std::sscanf(close + 1, " %*c %d", &parent) != 1) return 0;
  return parent;
}

// Every process below root, as the system's list has them now.
std::vector<pid_t> DescendantsOf(pid_t root) {
  std::vector<std::pair<pid_t, pid_t>> parents;
  if (DIR* proc = ::opendir("/proc")) {
    while (const dirent* entry = ::readdir(proc)) {
      char* end = nullptr;
      const long pid = std::strtol(entry->d_name, &end, 10);
      if (pid <= 0 || *end != '\0') continue;
      if (const pid_t parent = ParentOf(static_cast<pid_t>(pid)); parent > 0)
        parents.emplace_back(static_cast<pid_t>(pid), parent);
    }
    ::closedir(proc);
  }
  std::vector<pid_t> found{root};
  for (std::size_t i = 0; i < found.size(); ++i) {
    for (const auto& [pid, parent] : parents)
      if (parent == found[i]) found.push_back(pid);
  }
  found.erase(found.begin());
  return found;
}

// The tools started and not yet reaped: their ends are their own objects' to take.
std::unordered_set<pid_t>& LiveTools() {
  static std::unordered_set<pid_t> tools;
  return tools;
}

// As a subreaper we also adopt orphans that are no tools of ours (an editor
// started detached, what a stopped tool left): each that has ended is reaped
// here, so none stays a zombie. One that is a live tool's is left to it.
void ReapAdopted() {
  for (;;) {
    siginfo_t info{};
    if (::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == 0) return;
    if (LiveTools().contains(info.si_pid)) return;
    (void)::waitpid(info.si_pid, nullptr, WNOHANG);
  }
}

// A tool's descendant that leaves its group (setsid) would outlive a stop;
// as the subreaper of our tools we keep such orphans as our children, so that
// they can still be found, ended and reaped. Set once, before the first tool.
void BecomeSubreaper() {
  static const bool once = [] {
    (void)::prctl(PR_SET_CHILD_SUBREAPER, 1);
    return true;
  }();
  (void)once;
}

class PipedProcess final : public ToolProcess {
 public:
  // The pidfd turns readable once the tool has ended and can be reaped: its
  // pipes close a moment before that, so they alone would leave the end to a
  // later poll. Without one (an old kernel) the end is still seen by polling.
  PipedProcess(pid_t pid, int out, int err)
      : m_pid(pid), m_fds{out, err}, m_pidfd(PidFd(pid)), m_start(Clock::now()) {}
  ~PipedProcess() override {
    if (!m_finished) {
      SignalStrays(SIGKILL);
      ::kill(-m_pid, SIGKILL);
      ::kill(m_pid, SIGKILL);
      while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
      }
      LiveTools().erase(m_pid);
      // Killed, they are ours to reap now or in a moment.
      for (const pid_t pid : m_strays)
        if (ParentOf(pid) == ::getpid()) (void)::waitpid(pid, nullptr, 0);
    }
    for (int& fd : m_fds) CloseFd(fd);
    CloseFd(m_pidfd);
  }
  PipedProcess(const PipedProcess&) = delete;
  PipedProcess& operator=(const PipedProcess&) = delete;

  void Poll() override {
    ReapStrays();
    ReapAdopted();
    if (m_finished) return;
    // A tool that ignores the request to end is ended outright.
    if (m_stopping && !m_killed && Clock::now() - m_stopAt > kStopGrace) {
      ::kill(-m_pid, SIGKILL);
      SignalStrays(SIGKILL);
      m_killed = true;
    }
    Drain();
    int status = 0;
    pid_t reaped;
    do {
      reaped = ::waitpid(m_pid, &status, WNOHANG);
    } while (reaped < 0 && errno == EINTR);
    if (reaped == 0) return;
    LiveTools().erase(m_pid);
    m_end = Clock::now();
    // What a stopped tool started may outlive it; the group goes with it,
    // and so does whatever left the group.
    if (m_stopping) {
      ::kill(-m_pid, SIGKILL);
      SignalStrays(SIGKILL);
      ReapStrays();
    }
    if (reaped < 0) {
      m_status = {};  // reaped by someone else: the status is lost
    } else if (WIFSIGNALED(status)) {
      m_status = {-1, WTERMSIG(status)};
    } else {
      m_status = {WEXITSTATUS(status), 0};
    }
    // What the tool wrote before it ended is in the pipes now. A child of
    // its own that keeps them open is not waited for.
    Drain();
    for (int& fd : m_fds) CloseFd(fd);
    CloseFd(m_pidfd);
    m_finished = true;
  }

  bool Finished() const override { return m_finished; }

  std::vector<OutputChunk> TakeOutput() override {
    std::vector<OutputChunk> taken;
    taken.swap(m_output);
    return taken;
  }

  ExitStatus Status() const override { return m_status; }

  std::chrono::milliseconds Elapsed() const override {
    return std::chrono::duration_cast<std::chrono::milliseconds>((m_finished ? m_end : Clock::now()) - m_start);
  }

  std::vector<int> WaitDescriptors() const override {
    std::vector<int> fds;
    for (int fd : m_fds) {
      if (fd >= 0) fds.push_back(fd);
    }
    if (m_pidfd >= 0) fds.push_back(m_pidfd);
    return fds;
  }

  void Stop() override {
    if (m_finished || m_stopping) return;
    m_stopping = true;
    m_stopAt = Clock::now();
    // Those that left the group are found now, while they are still below the tool.
    for (const pid_t pid : DescendantsOf(m_pid))
      if (::getpgid(pid) != m_pid) m_strays.push_back(pid);
    if (::kill(-m_pid, SIGTERM) != 0) ::kill(m_pid, SIGTERM);
    SignalStrays(SIGTERM);
  }

 private:
  // Reads at most about 1 MiB a stream: a tool that prints faster than we
  // read would otherwise keep one call reading, its output piling up here.
  void Drain() {
    char buffer[16384];
    for (int i = 0; i < 2; ++i) {
      int& fd = m_fds[i];
      for (int reads = 0; fd >= 0 && reads < 64; ++reads) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
          Append(i == 0 ? OutputStream::Out : OutputStream::Err, buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
          CloseFd(fd);
        } else if (errno != EINTR) {
          if (errno != EAGAIN) CloseFd(fd);
          break;
        }
      }
    }
  }

  void Append(OutputStream stream, const char* data, std::size_t size) {
    if (!m_output.empty() && m_output.back().stream == stream)
      m_output.back().text.append(data, size);
    else
      m_output.push_back({stream, std::string(data, size)});
  }

  // A stray found at the stop is signalled only while it is still ours: below
  // the tool, or our own child since the tool ended (we are its subreaper).
  void SignalStrays(int signal) {
    for (const pid_t pid : DescendantsOf(m_pid))
      if (std::find(m_strays.begin(), m_strays.end(), pid) == m_strays.end() && ::getpgid(pid) != m_pid)
        m_strays.push_back(pid);
    for (const pid_t pid : m_strays) {
      const pid_t parent = ParentOf(pid);
      if (parent == ::getpid() || parent == m_pid || IsBelowTool(pid)) ::kill(pid, signal);
    }
  }
  bool IsBelowTool(pid_t pid) const {
    for (pid_t at = ParentOf(pid); at > 1; at = ParentOf(at))
      if (at == m_pid) return true;
    return false;
  }
  // Our children among them are reaped, so none is left a zombie.
  void ReapStrays() {
    std::erase_if(m_strays, [](pid_t pid) {
      const pid_t reaped = ::waitpid(pid, nullptr, WNOHANG);
      return reaped == pid || (reaped < 0 && errno == ECHILD && ParentOf(pid) == 0);
    });
  }

  static constexpr std::chrono::seconds kStopGrace{2};

  std::vector<pid_t> m_strays;  // descendants that left the tool's group, found at its stop
  pid_t m_pid;
  int m_fds[2];
  int m_pidfd;
  bool m_stopping = false;
  bool m_killed = false;
  Clock::time_point m_stopAt;
  Clock::time_point m_start;
  Clock::time_point m_end;
  bool m_finished = false;
  ExitStatus m_status;
  std::vector<OutputChunk> m_output;
};

}  // namespace

LaunchResult ProcessLauncher::Start(const std::string& program, const std::vector<std::string>& args,
                                    const std::string& workingDir) {
  if (program.empty()) return {nullptr, "No program path is set"};
  // A bare name is found in PATH as we see it; a relative path holding '/'
  // would be taken from the tool's folder by exec, so it is made ours first.
  std::string path = ResolveProgram(program);
  if (path.empty()) return Failure(ENOENT);
  BecomeSubreaper();
  ReapAdopted();
  if (!workingDir.empty() && path.front() != '/') {
    char* here = ::getcwd(nullptr, 0);
    if (here) path = std::string(here) + "/" + path;
    std::free(here);
  }
  if (!workingDir.empty()) {
    struct stat st {};
    if (::stat(workingDir.c_str(), &st) != 0)
      return {nullptr, "cannot enter the folder " + workingDir + ": " + std::strerror(errno)};
    if (!S_ISDIR(st.st_mode)) return {nullptr, "cannot enter the folder " + workingDir + ": " + std::strerror(ENOTDIR)};
  }

  // The arguments as exec takes them.
  std::vector<std::string> argStore;
  argStore.reserve(args.size() + 1);
  argStore.push_back(program);
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(argStore.size() + 1);
  for (std::string& arg : argStore) argv.push_back(arg.data());
  argv.push_back(nullptr);

  FdSet fds;
  enum { kNull, kOutRead, kOutWrite, kErrRead, kErrWrite };
  fds.fds[kNull] = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (fds.fds[kNull] < 0) return Failure(errno);
  for (int first : {kOutRead, kErrRead}) {
    if (::pipe2(&fds.fds[first], O_CLOEXEC) != 0) return Failure(errno);
  }
  for (int readEnd : {kOutRead, kErrRead}) {
    const int flags = ::fcntl(fds.fds[readEnd], F_GETFL);
    if (flags < 0 || ::fcntl(fds.fds[readEnd], F_SETFL, flags | O_NONBLOCK) != 0) return Failure(errno);
  }

  // posix_spawn rather than fork: the child shares our memory until it execs,
  // so starting thousands of runs copies no page tables and leaves no
  // copy-on-write faults behind (fork cost more than a small compile). It
  // also tells an exec failure by its result.
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (const int error = ::posix_spawn_file_actions_init(&actions); error != 0) return Failure(error);
  if (const int error = ::posix_spawnattr_init(&attributes); error != 0) {
    ::posix_spawn_file_actions_destroy(&actions);
    return Failure(error);
  }
  // Standard input from /dev/null, the output into the pipes, and every
  // descriptor above stderr closed.
  int error = ::posix_spawn_file_actions_adddup2(&actions, fds.fds[kNull], STDIN_FILENO);
  if (error == 0) error = ::posix_spawn_file_actions_adddup2(&actions, fds.fds[kOutWrite], STDOUT_FILENO);
  if (error == 0) error = ::posix_spawn_file_actions_adddup2(&actions, fds.fds[kErrWrite], STDERR_FILENO);
  if (error == 0) error = ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (error == 0 && !workingDir.empty()) error = ::posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
  // A group of its own, so that stopping the tool reaches what it starts
  // (a compiler's back end, a launcher's children) and a terminal's Ctrl+C
  // reaches only us: we end our runs ourselves. No signal blocked, and every
  // signal at its default: ignored signals would stay ignored across exec.
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  if (error == 0) error = ::posix_spawnattr_setpgroup(&attributes, 0);
  if (error == 0) error = ::posix_spawnattr_setsigmask(&attributes, &none);
  if (error == 0) error = ::posix_spawnattr_setsigdefault(&attributes, &all);
  if (error == 0)
    error = ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                                        POSIX_SPAWN_SETSIGDEF);
  pid_t child = -1;
  if (error == 0) error = ::posix_spawn(&child, path.c_str(), &actions, &attributes, argv.data(), environ);
  ::posix_spawnattr_destroy(&attributes);
  ::posix_spawn_file_actions_destroy(&actions);
  // (It returns once the child has exec'd, in its own group already.)
  if (error != 0) return Failure(error);

  CloseFd(fds.fds[kOutWrite]);
  CloseFd(fds.fds[kErrWrite]);
  LiveTools().insert(child);
  auto process = std::make_unique<PipedProcess>(child, fds.fds[kOutRead], fds.fds[kErrRead]);
  fds.fds[kOutRead] = -1;
  fds.fds[kErrRead] = -1;
  return {std::move(process), {}};
}

void WaitForActivity(const std::vector<const ToolProcess*>& processes, int timeoutMs) {
  std::vector<pollfd> watched;
  bool blind = false;
  for (const ToolProcess* process : processes) {
    const std::vector<int> fds = process->WaitDescriptors();
    if (fds.empty() && !process->Finished()) blind = true;
    for (int fd : fds) watched.push_back({fd, POLLIN, 0});
  }
  // A tool that closed its pipes and has no pidfd gives nothing to wait on;
  // its end is only seen by polling, so the wait is kept short then.
  if (blind) timeoutMs = std::min(timeoutMs, 20);
  ::poll(watched.data(), watched.size(), timeoutMs);
}

}  // namespace vornel
