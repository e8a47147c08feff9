#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace vornel {

enum class OutputStream { Out, Err };

// A piece of a tool's output, as it was read from one of its pipes.
struct OutputChunk {
  OutputStream stream = OutputStream::Out;
  std::string text;
};

// How a tool ended.
struct ExitStatus {
  int code = -1;   // the exit code; -1 when a signal ended it
  int signal = 0;  // the signal that ended it; 0 when it exited
  bool Success() const { return signal == 0 && code == 0; }
};

// A started tool, watched until it ends. Nothing here blocks: Poll reads what
// the pipes hold and notes the end, so a window's timer or a command's loop
// can drive any number of them side by side.
class ToolProcess {
 public:
  virtual ~ToolProcess() = default;
  // Reads the output that is waiting and notes the end once the tool has
  // ended; the output it wrote before its end is all read by then.
  virtual void Poll() = 0;
  virtual bool Finished() const = 0;
  // The output read since the last call, in the order it was read.
  virtual std::vector<OutputChunk> TakeOutput() = 0;
  // Meaningful once Finished.
  virtual ExitStatus Status() const = 0;
  // From the start to the end, or to now while it runs.
  virtual std::chrono::milliseconds Elapsed() const = 0;
  // Descriptors that turn readable when there is output or the tool ends;
  // none once finished.
  virtual std::vector<int> WaitDescriptors() const = 0;
  // Asks the tool and every process it started to end (SIGTERM to its
  // process group; SIGKILL when they have not ended a little later). Poll
  // notes the end as usual.
  virtual void Stop() = 0;
};

// A started tool, or the reason it could not be started.
struct LaunchResult {
  std::unique_ptr<ToolProcess> process;
  std::string reason;
};

// Starts external tools. The window, the command line and the tests each
// supply one, so the core never starts a process itself.
class ToolLauncher {
 public:
  virtual ~ToolLauncher() = default;
  // program is a path, or a bare name looked up in PATH; args follow it
  // unchanged, one argument each, with no shell in between. The tool starts
  // in workingDir (ours when empty), so relative paths in its arguments and
  // in what it writes mean the same from wherever we were started.
  [[nodiscard]] virtual LaunchResult Start(const std::string& program, const std::vector<std::string>& args,
                                           const std::string& workingDir) = 0;
};

// The real launcher: the tool gets stdin from /dev/null, a pipe each for
// stdout and stderr, and no other descriptor of ours. A program that cannot
// be executed is reported with the system's reason. Each tool leads a
// process group of its own. A process still running when its ToolProcess is
// destroyed is killed with its group and reaped, so none is left behind as a
// zombie. A working folder that cannot be entered fails the start, naming it.
class ProcessLauncher final : public ToolLauncher {
 public:
  [[nodiscard]] LaunchResult Start(const std::string& program, const std::vector<std::string>& args,
                                   const std::string& workingDir) override;
  // In our own working folder.
  [[nodiscard]] LaunchResult Start(const std::string& program, const std::vector<std::string>& args) {
    return Start(program, args, {});
  }
};

// Waits at most timeoutMs until one of the processes has output or ends:
// lets a command-line loop sleep instead of spinning.
void WaitForActivity(const std::vector<const ToolProcess*>& processes, int timeoutMs);

}  // namespace vornel
