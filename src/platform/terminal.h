#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace vornel {

// The descriptors of the standard streams.
inline constexpr int kStdoutFd = 1;
inline constexpr int kStderrFd = 2;

// The program's arguments after its name. On Windows they are taken from the
// wide command line as UTF-8, so that no name is lost to the ANSI code page,
// and the standard streams are put in binary mode: output is written as bytes.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Standard output is a terminal (not a file or a pipe).
[[nodiscard]] bool StdoutIsTerminal();

// The width of the terminal on standard output in columns; 0 when it cannot be told.
[[nodiscard]] std::size_t TerminalColumns();

// While one lives, SIGINT, SIGTERM and SIGHUP are only noted (on Windows:
// Ctrl+C and Ctrl+Break as SIGINT, the console's closing as SIGHUP), so that a loop
// can end its work in order (stop its runs) before the program exits; the
// handlers before it come back when it goes.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The signal noted last; 0 while none came. Safe to ask from any thread.
  [[nodiscard]] static int Caught();
  // A descriptor that turns readable when a signal is noted (a self-pipe the
  // handler writes to), for an event loop to watch; -1 when no pipe could
  // be made (Caught still tells). Drain empties it.
  [[nodiscard]] int WakeDescriptor() const;
  void Drain() const;

 private:
  struct Saved;
  std::unique_ptr<Saved> m_saved;
};

}  // namespace vornel
