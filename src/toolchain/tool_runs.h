#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_stamp.h"
#include "platform/process_launcher.h"
#include "project/project_tree.h"
#include "toolchain/diagnostics.h"
#include "toolchain/tool_commands.h"

namespace vornel {

class Workspace;

// A compile of a C source, an assembly of an ASSM source, or a conversion of
// an LLVM file to an ASSM source.
enum class RunKind { Compile, Assemble, Convert };
// Warned: the run finished, but what it produced did not all join.
enum class RunState { None, Running, Done, Warned, Failed };

// One tool run, from its start to its end.
struct ToolRun {
  int id = 0;
  RunKind kind = RunKind::Compile;
  std::string source;        // the source's path as its node holds it
  std::string reason;        // why it runs ("input changed: x.h (size 1 -> 2)"); empty when asked for by hand
  ToolCommand command;
  std::string outputPath;    // the file whose appearance completes the run
  std::string pendingEntry;  // its entry in the pending list while it has one
  std::time_t startedAt = 0;
  std::string startFailure;  // why it could not be started; empty when it was
  bool toolNotSet = false;   // startFailure names the setting that keeps it from starting (empty, or options that do not split)
  bool finished = false;
  bool stopped = false;        // stopped before its end: forgotten, replaced or the build stopped
  bool timedOut = false;       // ended because it went on past the time limit
  int timeLimitSeconds = 0;    // the limit it ran under; 0: none
  bool outputMissing = false;  // ended well but left no new output file
  ExitStatus exit;
  std::chrono::milliseconds elapsed{0};
  // Both streams, in the order read, up to kOutputKept bytes: beyond that the
  // head, a line saying how much was left out, and the tail.
  std::string output;
  std::uint64_t outputBytes = 0;  // all that was read
  static constexpr std::size_t kOutputKept = 1 << 20;
  // The output as kept, with the left-out part marked.
  std::string Output() const;
  std::vector<Diagnostic> diagnostics;
  int joinWarnings = 0;  // warnings given when its results joined

  bool Failed() const;
  int ErrorCount() const;

  // The runner's own.
  std::unique_ptr<ToolProcess> process;
  FileStamp outputBefore;
  LineSplitter lines{64 * 1024};  // read for diagnostics only
  std::string outputTail;  // the last bytes once the head is full
};

// The last run of a source.
struct SourceRunState {
  RunState state = RunState::None;
  std::string firstError;  // a failed run's first error, or why it failed
  std::string reason;      // why it ran, as ToolRun::reason
  int runId = 0;
};

// Told of each run as it goes. Calls come from Start and Poll.
class ToolRunObserver {
 public:
  virtual ~ToolRunObserver() = default;
  virtual void RunStarted(const ToolRun& run) = 0;
  virtual void RunOutput(const ToolRun& run, std::string_view text) = 0;
  virtual void RunFinished(const ToolRun& run) = 0;
};

// Every tool run of a session. A run appends its entry to the workspace's
// pending list when it starts; a run that fails (cannot start, ends with an
// error, is stopped, or ends without writing its output) has that entry
// dropped, so a later run's output can never satisfy it. A run that ends
// well leaves its entry for the poll to join. Never blocks: a caller's timer
// or loop calls Poll.
class ToolRuns {
 public:
  ToolRuns(Workspace& workspace, ToolLauncher& launcher) : m_ws(workspace), m_launcher(&launcher) {}
  ToolRuns(const ToolRuns&) = delete;
  ToolRuns& operator=(const ToolRuns&) = delete;

  void SetObserver(ToolRunObserver* observer) { m_observer = observer; }
  void SetLauncher(ToolLauncher& launcher) { m_launcher = &launcher; }

  // Compiles a C source (tag: its code configuration) or assembles an ASSM
  // source. A run still going for the same output is stopped and replaced,
  // and an older entry for that output dropped. A compile's output file is
  // stamped first: what it was then is not taken as this run's result. With
  // dependencyFile a compile also writes the list of headers it read. With
  // entryLater the run's entry (its pendingEntry) is not appended: the
  // caller appends it once the run ended well (a build, in its own order).
  // reason: why it runs (a build's plan says), shown with it; empty when asked for by hand.
  // madeFrom: for a conversion or an assembly of a file a build made, the
  // source it was made from (a conversion's default: its LLVM file); its
  // results join marked with it, as a compile's are with their source.
  const ToolRun& Start(RunKind kind, const std::string& source, NodeTag tag, bool dependencyFile = false,
                       bool entryLater = false, std::string reason = {}, const std::string& madeFrom = {});

  // Reads every active run's output and notes the ends.
  void Poll();
  // Blocks at most timeoutMs until a run has output or ends.
  void Wait(int timeoutMs) const;
  // What Wait waits on, for a caller's own event loop: descriptors that turn
  // readable when a run has output or ends. Valid until the next Poll.
  std::vector<int> WaitDescriptors() const;
  // Some run gives nothing to wait on (a tool that closed its pipes, where
  // its end cannot be watched): only polling sees it end.
  bool AnyUnwatched() const;

  int ActiveCount() const { return static_cast<int>(m_active.size()); }
  // A run by its id, active or finished; null when unknown.
  const ToolRun* Find(int id) const;
  // Whether the run that appended this pending entry is still going: its
  // output is not the result yet, whatever file lies there.
  bool IsRunning(std::string_view pendingEntry) const;
  // Drops a pending entry by hand; the run still going for it is stopped.
  void Forget(const std::string& pendingEntry);
  // Stops a run still going, with every process it started; nothing of it
  // is taken in. Poll notes its end.
  void Stop(int id);

  // Runs started from now on that go on longer are ended and fail; 0 or
  // less: no limit.
  void SetTimeLimit(int seconds) { m_timeLimitSeconds = seconds; }

  // Adds the warnings given when the results of the finished run that had
  // this pending entry joined (file: what they are about) to its output and
  // diagnostics; its source's state becomes "finished with warnings" when it
  // is the source's last run. The run, or null when none had the entry.
  const ToolRun* NoteJoinWarnings(const std::string& pendingEntry, const std::string& file,
                                  const std::vector<std::string>& warnings);

  // The state of a source's last run.
  SourceRunState StateOf(const std::string& source) const;
  // A build found the source up to date: what its last run left (a failure,
  // a stop) no longer says anything of it. A run still going keeps its state.
  void NoteUpToDate(const std::string& source);

 private:
  void Finish(ToolRun& run);
  void DropEntry(ToolRun& run);
  void TakeOutput(ToolRun& run);

  Workspace& m_ws;
  ToolLauncher* m_launcher;
  ToolRunObserver* m_observer = nullptr;
  int m_nextId = 1;
  int m_timeLimitSeconds = 0;
  std::vector<std::unique_ptr<ToolRun>> m_active;
  std::map<int, std::unique_ptr<ToolRun>> m_finished;
  std::map<std::string, SourceRunState> m_states;
};

// A failed run that reported no error of its own (the tool could not start,
// ended by a signal, without a message, or wrote nothing) as one error on its
// source (sourcePath: the source's path as the Issues list names it): such a
// failure is counted and listed as the others are. None for a run that
// succeeded, was stopped, or reported an error.
std::optional<Diagnostic> FailureDiagnostic(const ToolRun& run, const std::string& sourcePath);
// A run's line in an output pane once it ended: "[12/2003] util.c compiled
// (0.4 s)"; without a total (0) no count is shown.
std::string RunEndLine(const ToolRun& run, int ended, int total);
// "hello.c compiled", "boot.asm failed: exit code 1, 3 errors".
std::string RunOutcomeText(const ToolRun& run);
// The first line of a run in an output pane: its start time and command line.
std::string RunHeaderText(const ToolRun& run);
// Why it runs, led by the source's file name ("a.c: command changed"); empty without a reason.
std::string RunReasonText(const ToolRun& run);
// The last line: "finished in 0.4 s", "failed with exit code 1", ...
std::string RunFooterText(const ToolRun& run);

}  // namespace vornel
