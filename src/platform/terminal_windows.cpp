#include "platform/terminal.h"

#include <array>
#include <csignal>
#include <fcntl.h>
#include <io.h>
#include "platform/windows_support.h"

#include <shellapi.h>

namespace vornel {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  // Output is written as bytes, with no CR put before each LF.
  for (const int fd : {0, kStdoutFd, kStderrFd}) ::_setmode(fd, _O_BINARY);
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!wide) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(win::Narrow(wide[i]));
  ::LocalFree(wide);
  return args;
}

bool StdoutIsTerminal() {
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (!::GetConsoleMode(out, &mode)) return false;
  // The status line is drawn with the terminal's escape sequences.
  ::SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  return true;
}

std::size_t TerminalColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(::GetStdHandle(STD_OUTPUT_HANDLE), &info)) return 0;
  return static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
}

namespace {

// The numbers the exit status is made from, as on Linux (128 + signal).
constexpr int kInterrupt = SIGINT;  // Ctrl+C, Ctrl+Break
constexpr int kHangUp = 1;          // the console closes, the user logs off

volatile std::sig_atomic_t g_stopSignal = 0;

BOOL WINAPI NoteStopEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      g_stopSignal = kInterrupt;
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      g_stopSignal = kHangUp;
      // The process ends when this returns: the loop gets a moment to stop its runs.
      ::Sleep(3000);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

struct StopSignals::Saved {};

StopSignals::StopSignals() : m_saved(std::make_unique<Saved>()) {
  g_stopSignal = 0;
  ::SetConsoleCtrlHandler(NoteStopEvent, TRUE);
}

StopSignals::~StopSignals() { ::SetConsoleCtrlHandler(NoteStopEvent, FALSE); }

int StopSignals::Caught() { return static_cast<int>(g_stopSignal); }

// A console control handler runs on a thread of its own: a loop asks Caught()
// (vornel make does); there is no descriptor to wake an event loop with.
int StopSignals::WakeDescriptor() const { return -1; }

void StopSignals::Drain() const {}

}  // namespace vornel
