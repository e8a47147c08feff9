/*
 * POSIX side of the terminal helpers: arguments come straight from argv, and terminal checks use
 * isatty and ioctl. StopSignals installs one handler for SIGINT, SIGTERM and SIGHUP. The handler
 * stores the signal number and writes a byte to a nonblocking self-pipe, whose write end it finds
 * through a global.
 */
#include "platform/terminal.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace vornel {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  // With argc 0 the range is argv..argv and the result is empty.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool StdoutIsTerminal() { return ::isatty(STDOUT_FILENO) != 0; }

std::size_t TerminalColumns() {
  struct winsize size {};
  // When the ioctl fails, the result is 0.
  return ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

namespace {

volatile std::sig_atomic_t g_stopSignal = 0;
// The write end of the live StopSignals' self-pipe, -1 without one.
volatile std::sig_atomic_t g_wakeWrite = -1;

extern "C" void NoteStopSignal(int signal) {
  g_stopSignal = signal;
  // The global is read once, so the test and the write use the same descriptor.
  const int fd = g_wakeWrite;
  if (fd >= 0) {
    const int saved = errno;  // a handler leaves errno as it found it
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);  // a full pipe already wakes
    errno = saved;
  }
}

constexpr std::array<int, 3> kStopSignals{SIGINT, SIGTERM, SIGHUP};

}  // namespace

struct StopSignals::Saved {
  std::array<struct sigaction, kStopSignals.size()> old{};
  int pipe[2] = {-1, -1};
};

StopSignals::StopSignals() : m_saved(std::make_unique<Saved>()) {
  g_stopSignal = 0;
  // O_NONBLOCK keeps the handler's write from blocking on a full pipe and makes Drain's read loop
  // end once the pipe is empty.
  if (::pipe2(m_saved->pipe, O_CLOEXEC | O_NONBLOCK) == 0) g_wakeWrite = m_saved->pipe[1];
  struct sigaction action {};
  action.sa_handler = NoteStopSignal;
  sigemptyset(&action.sa_mask);
  // sa_flags stays 0 (no SA_RESTART), so a slow call that a signal interrupts fails with EINTR,
  // which lets a waiting loop see it.
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) ::sigaction(kStopSignals[i], &action, &m_saved->old[i]);
}

StopSignals::~StopSignals() {
  // The old actions come back before the global is cleared and the pipe is closed.
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) ::sigaction(kStopSignals[i], &m_saved->old[i], nullptr);
  g_wakeWrite = -1;
  for (int fd : m_saved->pipe)
    if (fd >= 0) ::close(fd);
}

int StopSignals::Caught() { return static_cast<int>(g_stopSignal); }

int StopSignals::WakeDescriptor() const { return m_saved->pipe[0]; }

void StopSignals::Drain() const {
  if (m_saved->pipe[0] < 0) return;
  char bytes[64];
  // The loop ends when read returns 0, or -1 with EAGAIN once nothing is left.
  while (::read(m_saved->pipe[0], bytes, sizeof bytes) > 0) {
  }
}

}  // namespace vornel
