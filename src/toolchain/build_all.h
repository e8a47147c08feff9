#pragma once

#include <functional>
#include <string>
#include <vector>

#include "formats/process_file.h"
#include "project/project_tree.h"
#include "toolchain/tool_runs.h"

namespace vornel {

class PendingPoll;
class Workspace;

// A source that did not build, and why.
struct BuildFailure {
  std::string source;  // empty for the process file itself
  std::string reason;
};

// A failure as one line: its reason, led by the source's file name unless the
// reason (a run's outcome text) names it already.
std::string BuildFailureText(const BuildFailure& failure);

// How a build goes; the window's "Build all" takes the defaults.
struct BuildOptions {
  // At most that many runs at once; 0 or less: no limit.
  int maxParallel = 0;
  // A failed run does not stop the others from starting; the build still
  // fails and writes no process file.
  bool keepGoing = false;
  // A compile whose output is up to date (see CompileIsUpToDate) is not run
  // again; its output joins as if it had been. Compiles then keep their
  // dependency files and command stamps beside their outputs.
  bool incremental = false;
  // An object file that cannot be read when the process file is written, or
  // an object an assembler run's list names that could not join: kRefuse
  // fails the build and writes nothing; kLeaveOut writes without it and says so.
  MissingObjects missingObjects = MissingObjects::kLeaveOut;
  // Told of each source that needed no compile.
  std::function<void(const std::string& source)> onUpToDate;
};

// "Build all": compiles every C source and assembles every ASSM source, and
// once every run has ended and every result has joined the project, writes
// the process file. When a run fails no further run is started; the build
// waits for the runs still going and ends with the failures listed, writing
// nothing. The caller drives it: it polls the runs and the pending list as
// usual (a window's timer, a command's loop) and calls Step after them.
class BuildAll {
 public:
  enum class State { Running, Succeeded, Failed };

  // Plans every C source, then every ASSM source, in tree order.
  // maxParallel: at most that many runs at once; 0 or less: no limit.
  BuildAll(Workspace& workspace, ToolRuns& runs, const PendingPoll& poll, int maxParallel = 0);
  BuildAll(Workspace& workspace, ToolRuns& runs, const PendingPoll& poll, BuildOptions options);

  // Starts runs up to the limit, notes the runs that ended and the results
  // that joined, and writes the process file once all of them have.
  void Step();

  State GetState() const { return m_state; }
  bool Done() const { return m_state != State::Running; }
  int Planned() const { return static_cast<int>(m_items.size()); }
  int Started() const { return m_started; }
  int Ended() const { return m_ended; }
  const std::vector<int>& RunIds() const { return m_runIds; }
  const std::vector<BuildFailure>& Failures() const { return m_failures; }
  // The sources that needed no compile, in the order they were found so.
  const std::vector<std::string>& UpToDate() const { return m_upToDate; }
  // Problems that did not fail the build (a command stamp not written).
  const std::vector<std::string>& Warnings() const { return m_warnings; }
  // Meaningful once the build succeeded or the process file failed.
  const ProcessFileResult& ProcessFile() const { return m_processFile; }
  // One line for a status bar.
  std::string StatusText() const;

 private:
  struct Item {
    RunKind kind = RunKind::Compile;
    std::string source;
    NodeTag tag = -1;
    int runId = 0;
    std::string entry;  // its pending entry once it ended well
    bool upToDate = false;
    bool ended = false;
    bool joined = false;
  };

  void NoteEnds();
  void NoteJoins();
  void NoteHarvest(const Item& item);
  void StartMore();
  void Finish();
  bool SkipUpToDate(Item& item);

  Workspace& m_ws;
  ToolRuns& m_runs;
  const PendingPoll& m_poll;
  BuildOptions m_options;
  std::vector<Item> m_items;
  std::vector<int> m_runIds;
  std::size_t m_next = 0;
  int m_started = 0;
  int m_ended = 0;
  State m_state = State::Running;
  std::vector<BuildFailure> m_failures;
  std::vector<std::string> m_upToDate;
  std::vector<std::string> m_warnings;
  ProcessFileResult m_processFile;
};

// Drives a build to its end without a window: waits for the runs' output,
// polls them, joins every result that is ready and steps the build. An
// error raised while joining (an object list that cannot be read) goes to
// onJoinError; the build then ends with that run failed.
void RunBuildToEnd(BuildAll& build, Workspace& workspace, ToolRuns& runs, PendingPoll& poll,
                   const std::function<void(const std::string&)>& onJoinError);

}  // namespace vornel
