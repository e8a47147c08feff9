#include "platform/process_launcher.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vornel {

namespace {

StartResult Failure(int error) { return {false, std::strerror(error)}; }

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

void WriteErrno(int fd, int error) {
  // Best effort: the parent reads EOF as success, so a short write can only
  // hide the reason, never invent one.
  const ssize_t ignored = ::write(fd, &error, sizeof error);
  (void)ignored;
}

// Runs in the grandchild between fork and exec: async-signal-safe calls only.
[[noreturn]] void ExecTool(const char* path, char* const argv[], int devNull, int errorPipe) {
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  // Ignored signals stay ignored across exec; the tool should start clean.
  struct sigaction deflt {};
  deflt.sa_handler = SIG_DFL;
  for (int signo = 1; signo < NSIG; ++signo) ::sigaction(signo, &deflt, nullptr);

  if (::dup2(devNull, STDIN_FILENO) < 0) {
    WriteErrno(errorPipe, errno);
    ::_exit(127);
  }
  // Every descriptor above stderr closes at exec, the error pipe included:
  // its EOF tells the parent that exec succeeded.
  if (::close_range(3, ~0u, CLOSE_RANGE_CLOEXEC) != 0) {
    const int maxFd = static_cast<int>(::sysconf(_SC_OPEN_MAX));
    for (int fd = 3; fd < maxFd; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  ::execv(path, argv);
  WriteErrno(errorPipe, errno);
  ::_exit(127);
}

}  // namespace

StartResult ProcessLauncher::Start(const std::string& program, const std::vector<std::string>& args) {
  if (program.empty()) return {false, "No program path is set"};
  const std::string path = ResolveProgram(program);
  if (path.empty()) return Failure(ENOENT);

  // Everything the children need is prepared here: after fork only
  // async-signal-safe calls are allowed, as the window has other threads.
  std::vector<std::string> argStore;
  argStore.reserve(args.size() + 1);
  argStore.push_back(program);
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(argStore.size() + 1);
  for (std::string& arg : argStore) argv.push_back(arg.data());
  argv.push_back(nullptr);

  const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (devNull < 0) return Failure(errno);
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    const int error = errno;
    ::close(devNull);
    return Failure(error);
  }

  const pid_t child = ::fork();
  if (child < 0) {
    const int error = errno;
    ::close(devNull);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    return Failure(error);
  }
  if (child == 0) {
    // The child only makes the grandchild and leaves, so the tool is
    // re-parented to init and never waits for us to reap it.
    ::setsid();
    const pid_t grandchild = ::fork();
    if (grandchild < 0) {
      WriteErrno(pipeFds[1], errno);
      ::_exit(127);
    }
    if (grandchild == 0) ExecTool(path.c_str(), argv.data(), devNull, pipeFds[1]);
    ::_exit(0);
  }

  ::close(devNull);
  ::close(pipeFds[1]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }

  int childError = 0;
  ssize_t n;
  do {
    n = ::read(pipeFds[0], &childError, sizeof childError);
  } while (n < 0 && errno == EINTR);
  const int readError = n < 0 ? errno : EIO;
  ::close(pipeFds[0]);
  if (n == static_cast<ssize_t>(sizeof childError)) return Failure(childError);
  if (n != 0) return Failure(readError);
  return {true, {}};
}

}  // namespace vornel
