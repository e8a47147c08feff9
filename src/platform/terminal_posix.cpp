#include "platform/terminal.h"

#include <array>
#include <csignal>
#include <sys/ioctl.h>
#include <unistd.h>

namespace vornel {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool StdoutIsTerminal() { return ::isatty(STDOUT_FILENO) != 0; }

std::size_t TerminalColumns() {
  struct winsize size {};
  return ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

namespace {

volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void NoteStopSignal(int signal) { g_stopSignal = signal; }

constexpr std::array<int, 3> kStopSignals{SIGINT, SIGTERM, SIGHUP};

}  // namespace

struct StopSignals::Saved {
  std::array<struct sigaction, kStopSignals.size()> old{};
};

StopSignals::StopSignals() : m_saved(std::make_unique<Saved>()) {
  g_stopSignal = 0;
  struct sigaction action {};
  action.sa_handler = NoteStopSignal;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) ::sigaction(kStopSignals[i], &action, &m_saved->old[i]);
}

StopSignals::~StopSignals() {
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) ::sigaction(kStopSignals[i], &m_saved->old[i], nullptr);
}

int StopSignals::Caught() { return static_cast<int>(g_stopSignal); }

}  // namespace vornel
