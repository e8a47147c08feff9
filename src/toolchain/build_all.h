#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "formats/process_file.h"
#include "project/project_tree.h"
#include "toolchain/build_state.h"
#include "toolchain/compile_stamp.h"
#include "toolchain/tool_runs.h"

namespace vornel {

class PendingPoll;
class StatCache;
class Workspace;

// A source that did not build, and why.
struct BuildFailure {
  std::string source;  // empty for the process file itself
  std::string reason;
};

// A failure as one line: its reason, led by the source's file name unless the
// reason (a run's outcome text) names it already.
std::string BuildFailureText(const BuildFailure& failure);

// How a build goes; built with designated initializers, the rest defaults.
struct BuildOptions {
  // At most that many runs at once; 0 or less: no limit.
  int maxParallel = 0;
  // A failed run does not stop the others from starting; the build still
  // fails and writes no process file.
  bool keepGoing = false;
  // A source whose results are up to date (see CompileIsUpToDate and
  // AssembleIsUpToDate) is not run again; its results join as if it had
  // been. Runs then keep their dependency files and command stamps beside
  // their outputs.
  bool incremental = false;
  // With incremental: every source runs all the same ("Rebuild all"), and
  // its stamps are renewed.
  bool rebuildAll = false;
  // An object file that cannot be read when the process file is written, or
  // an object an assembler run's list names that could not join: kRefuse
  // fails the build and writes nothing; kLeaveOut writes without it and says so.
  MissingObjects missingObjects = MissingObjects::kLeaveOut;
  // Told of each source that needed no run.
  std::function<void(const std::string& source)> onUpToDate;
  // With incremental: the files the caller looked at just before the build
  // (vornel make, as it loaded the project), so the plan need not look at
  // them again. None: the plan looks at each file once itself.
  StatCache* files = nullptr;
  // The file clock (FileClockNow) read as each run starts; a test's own when given.
  std::function<std::int64_t()> fileClock;
};

// Where one source of a build stands.
enum class ItemState {
  Waiting,   // to be run
  Running,
  Ended,     // ran well, or was up to date: waits for the items before it, so results join in plan order
  Joining,   // its results wait in the pending list
  Done,      // its results joined
  Failed,    // refused, its run failed or was stopped, or its results did not join
};

// One source of a build.
struct BuildItem {
  RunKind kind = RunKind::Compile;
  std::string source;  // as listed
  std::string file;    // the source's file, resolved and normalized
  NodeTag tag = -1;
  ItemState state = ItemState::Waiting;
  bool upToDate = false;  // needs no run
  // Why it runs ("output missing", "input changed: x.h (size 1 -> 2)", "Rebuild all"); empty when up to date.
  std::string reason;
  int runId = 0;
  std::string entry;  // its pending entry once it ended well or was up to date
  // The file its stamps vouch for: a compile's LLVM file, an assembler's log.
  std::string output;
  // A compile's command as planned (for its up-to-date check and
  // compile_commands.json); empty for an assembly, and once a BuildAll has
  // written compile_commands.json.
  ToolCommand command;
  // With incremental (and not rebuildAll): a compile's CommandHash of command,
  // set by PlanBuild and kept after command is dropped.
  std::uint64_t commandHash = 0;
  // With incremental, once it started: its inputs as they were then.
  RunStart start;
  // The items of one C source's chain (compile, conversion, assembly of what
  // the converter wrote), by index: the one whose run must end well before
  // this one starts, and the one that waits for this one; -1 for none.
  int after = -1;
  int next = -1;
  // A conversion's or a made ASSM source's assembly: the C source, as its node names it.
  std::string madeFrom;
};

// What a build will do: every C source, then every ASSM source the user
// added, in tree order, each once, and which of them are up to date already.
// When a converter is set, each C source's compile is followed by the
// conversion of its LLVM file and the assembly of the ASSM source that makes;
// a step is up to date only when the one before it is. Sources that
// cannot be built side by side are refused here, before anything starts.
struct BuildPlan {
  std::vector<BuildItem> items;
  std::vector<BuildFailure> refused;
  int toRun = 0;  // items that need a run
  // Said once in the build's summary (LLVM files that are not converted).
  std::vector<std::string> notes;
  // With incremental: the project's build state, its up-to-date items' stamps kept.
  BuildState state;
};
BuildPlan PlanBuild(const Workspace& workspace, const BuildOptions& options);

// "Build all": runs every source that is not up to date, and once every run
// has ended and every result has joined the project, writes the process
// file. When a run fails no further run is started; the build waits for the
// runs still going and ends with the failures listed, writing nothing. The
// caller drives it: it polls the runs and the pending list as usual (a
// window's timer, a command's loop) and calls Step after them.
class BuildAll {
 public:
  enum class State { Running, Succeeded, Failed, Stopped };

  BuildAll(Workspace& workspace, ToolRuns& runs, const PendingPoll& poll, int maxParallel = 0);
  BuildAll(Workspace& workspace, ToolRuns& runs, const PendingPoll& poll, BuildOptions options);

  // Starts runs up to the limit, notes the runs that ended and the results
  // that joined, and writes the process file once all of them have.
  void Step();
  // Stops every run still going (and what each started) and starts no more;
  // the build ends Stopped once they have ended, taking nothing of theirs.
  void Stop();

  State GetState() const { return m_state; }
  bool Done() const { return m_state != State::Running; }
  int Planned() const { return static_cast<int>(m_items.size()); }
  // The runs this build needs, and how many of them have ended.
  int ToRun() const { return m_toRun; }
  int Started() const { return m_started; }
  int Ended() const { return m_ended; }
  const std::vector<int>& RunIds() const { return m_runIds; }
  const std::vector<BuildFailure>& Failures() const { return m_failures; }
  // Every source of the build, in plan order.
  const std::vector<BuildItem>& Items() const { return m_items; }
  // The sources that needed no run, in plan order.
  const std::vector<std::string>& UpToDate() const { return m_upToDate; }
  // Problems that did not fail the build (a command stamp not written).
  const std::vector<std::string>& Warnings() const { return m_warnings; }
  // What the summary says once besides: LLVM files that are not converted,
  // items that left the project with their source.
  const std::vector<std::string>& Notes() const { return m_notes; }
  // Meaningful once the build succeeded or the process file failed.
  const ProcessFileResult& ProcessFile() const { return m_processFile; }
  // Nothing was run and the process file was as a build wrote it from
  // exactly what it is made of now: it was left as it was.
  bool NoWork() const { return m_noWork; }
  // Once done: why the process file was written (or was to be), empty with NoWork.
  const std::string& ProcessReason() const { return m_processReason; }
  // One line for a status bar.
  std::string StatusText() const;

 private:
  void WriteDatabase();
  void JoinUpToDate();
  void NoteEnds();
  void NoteJoins();
  void NoteHarvest(const BuildItem& item);
  // Appends the entries of ended items to the pending list in plan order:
  // up to the first item that may still run.
  void Release();
  void StartMore();
  // The items that wait for this one's run will not start: it failed.
  void DropChain(const BuildItem& item);
  void Finish();
  bool ArrangeGenerated();
  void SaveState();
  // Outputs the plan found up to date, by path, with their stamps.
  std::unordered_map<std::string_view, FileStamp> KnownOutputStamps();

  Workspace& m_ws;
  ToolRuns& m_runs;
  const PendingPoll& m_poll;
  BuildOptions m_options;
  std::vector<BuildItem> m_items;
  BuildState m_buildState;
  // Indexes into m_items of the items running and of those joining, so a
  // step looks only at those.
  std::vector<std::size_t> m_running;
  std::vector<std::size_t> m_joining;
  std::vector<int> m_runIds;
  // Items whose turn has come, in the order they are started.
  std::deque<std::size_t> m_ready;
  std::size_t m_released = 0;  // items before it are released, done or failed
  int m_toRun = 0;
  int m_started = 0;
  int m_ended = 0;
  bool m_stopping = false;
  bool m_noWork = false;
  bool m_changedAtStart = false;
  bool m_arranged = false;
  bool m_leftOut = false;  // an assembler run's objects were left out
  std::string m_processReason;
  std::size_t m_lastPendingSize = static_cast<std::size_t>(-1);
  unsigned m_quietSteps = 0;
  State m_state = State::Running;
  std::vector<BuildFailure> m_failures;
  std::vector<std::string> m_upToDate;
  std::vector<std::string> m_warnings;
  std::vector<std::string> m_notes;
  ProcessFileResult m_processFile;
};

// The files a process file is made of, with their stamps now, in a fixed
// order: the project file that was opened (Workspace::ProjectFile), the
// settings file, the instruction-set files, then every LLVM file and binary
// object in tree order. The first three kinds, which people edit, get no
// stamp when they changed within the file clock's tick of nowNs.
std::vector<std::pair<std::string, FileStamp>> ProcessFileInputStamps(const Workspace& workspace, std::int64_t nowNs);
// Why the process file must be written again, or empty when it is as a
// build wrote it from exactly these inputs (by state's record): "output
// missing", "no record of an earlier run", "output changed since its run",
// "objects were left out of it" (for a build that refuses that), "input
// added: x", "input removed: x", "input missing: x", "input changed: x".
// known: stamps of files already looked at (by resolved path).
std::string ProcessFileReason(const Workspace& workspace, const BuildState& state, MissingObjects missing,
                              const std::unordered_map<std::string_view, FileStamp>& known = {});

// The number of runs at once a build takes: setting when more than 0, else
// one per processor. The window and vornel make share it.
int DefaultJobLimit(int setting);

// Tells the poll that the results of the build's up-to-date items that wait
// in the pending list are there, so its first pass does not look for them.
// Whether there was any.
bool PrimeUpToDate(const BuildAll& build, PendingPoll& poll);

// Drives a build to its end without a window: waits for the runs' output,
// polls them, joins every result that is ready and steps the build. An
// error raised while joining (an object list that cannot be read) goes to
// onJoinError; the build then ends with that run failed.
// stopRequested, when given, is asked on every round; once it says yes the
// build is stopped and driven to its end.
void RunBuildToEnd(BuildAll& build, Workspace& workspace, ToolRuns& runs, PendingPoll& poll,
                   const std::function<void(const std::string&)>& onJoinError,
                   const std::function<bool()>& stopRequested = {});

}  // namespace vornel
