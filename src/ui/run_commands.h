#pragma once

#include <QObject>
#include <QStringList>
#include <QElapsedTimer>
#include <QUrl>
#include <deque>
#include <set>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/build_lock.h"
#include "platform/log_file.h"
#include "platform/process_launcher.h"
#include "toolchain/build_all.h"
#include "toolchain/pending_poll.h"
#include "toolchain/tool_runs.h"
#include "ui/build_output_pane.h"

class QSocketNotifier;
class QTimer;

namespace vornel {

class StatCache;
class Workspace;

// The "Run" menu's commands and the tool runs they start: the runs are read
// as their descriptors wake the window (and at least every 100 ms), their
// output and outcomes go to the build output pane, and "Build all" is moved
// on as runs end and results join.
class RunCommands : public QObject, private ToolRunObserver {
  Q_OBJECT

 public:
  RunCommands(Workspace& workspace, BuildOutputPane& pane, QObject* parent = nullptr);
  ~RunCommands() override;

  ToolRuns& Runs() { return m_runs; }
  // Tests start tools through a fake.
  void SetLauncher(ToolLauncher& launcher) { m_runs.SetLauncher(launcher); }
  // How an issue's file is opened: a program with its arguments (the editor
  // command), or the desktop's opener for a URL. Tests put in fakes.
  void SetEditorStarter(std::function<bool(const QString&, const QStringList&)> starter);
  void SetUrlOpener(std::function<bool(const QUrl&)> opener);
  // What the window knows of the project's files, so that a build's plan
  // looks again only at what changed (see MainForm::DiskLooks).
  void SetDiskLooks(std::function<StatCache*()> looks) { m_diskLooks = std::move(looks); }

  void CLangcompileselectedClick();
  void CLangcompileallClick();
  void AssemblercompileselectedClick();
  void AssemblercompileallClick();
  void CompileCurrentClick();
  // Builds what is not up to date; "Rebuild all" runs every source.
  void BuildallClick();
  void RebuildallClick();
  // "Convert selected": the selected LLVM file to its ASSM source.
  void ConvertselectedClick();
  // "Clean": deletes what builds made, each file listed in the output pane;
  // the made items leave the tree as one undo step.
  void CleanClick();
  // Ends every run of the build and what each started; the build ends "stopped".
  void StopbuildClick();
  // Ends every run (the build's and the compile commands') and waits at most
  // timeoutMs for them and what they started to end; the program is to exit.
  void EndAllRuns(int timeoutMs);
  bool Building() const { return m_build != nullptr; }
  // Runs of the compile commands going or waiting for their turn: a build
  // waits for their end, and "Stop build" ends them.
  bool RunsGoing() const { return !m_queue.empty() || !m_commandRuns.empty(); }
  bool Busy() const { return Building() || RunsGoing(); }
  // At most this many runs at once: "Parallel runs", else one per core.
  int JobLimit() const;

  // Reads the runs' output, notes their ends and moves a build on.
  void PollRuns();
  // The window's tick: joins the results that are ready, for at most about
  // 20 ms; MoreReady then says whether some were left for the next tick.
  // Throws as the poll does.
  PollResult Tick();
  bool MoreReady() const { return m_moreReady; }
  // Opens a file at a line with the user's editor.
  void OpenIssue(const QString& file, int line);
  void Forget(const std::string& entry);

 signals:
  void RunsStarted();
  // A status bar text.
  void Message(const QString& text);
  // A run ended well: its result may join now.
  void JoinReady();
  // A source's run state or the pending list changed.
  void StatesChanged();
  // Busy() changed.
  void BusyChanged(bool busy);
  // A build started; BuildEnded follows it.
  void BuildStarted();
  // A build ended; the process file may have changed descriptors.
  void BuildEnded();
  // A build wrote the process file.
  void ProcessFileWritten(const vornel::ProcessFileResult& result);
  // Sources' run states changed.
  void RunStatesChanged();
  // A build started or moved on: runs ended of the runs it needs.
  void BuildProgress(int ended, int total);

 private:
  void RunStarted(const ToolRun& run) override;
  void RunOutput(const ToolRun& run, std::string_view text) override;
  void RunFinished(const ToolRun& run) override;
  // Queues the runs of one of the compile commands, then starts what the job limit allows.
  void Run(NodeCommand command);
  void StartQueued();
  void NoteBusy();
  void AfterStart();
  void StartBuild(bool rebuildAll);
  void StepBuild();
  void ShowJoinWarnings(const PollResult& result);
  // Only when a run started or ended, or an entry joined, since the last time.
  // During a build, with the other views, a few times a second (ShowViews).
  void ShowPending();
  void ShowPendingNow();
  // The tree shows the sources' new run states once per turn of the event
  // loop, whatever number of runs started or ended meanwhile; during a build
  // a few times a second.
  void ShowRunStates();
  // During a build every run that starts or ends would repaint the pending
  // list, the tree's run states and the status bar: each is a paint of much of
  // the window, taken from the time that starts the next run. They follow
  // the build a few times a second instead.
  void ScheduleViews();
  void ShowViews();
  // The runs' pipes wake the window as soon as a run writes or ends, so the
  // next run starts then rather than at the next poll; the timer stays for
  // time limits and tools that closed their pipes. Rebuilt after every poll,
  // as only then may a run's descriptors have closed.
  void WatchRuns();
  void RunsActive();
  void ShowProgress(bool now);

  Workspace& m_ws;
  BuildOutputPane& m_pane;
  ProcessLauncher m_processLauncher;
  ToolRuns m_runs;
  PendingPoll m_poll;
  std::unique_ptr<BuildAll> m_build;
  // The compile commands' runs not started yet, and those going.
  std::deque<RunRequest> m_queue;
  std::set<int> m_commandRuns;
  // Runs ended and to run of the build, or of the compile commands' runs since
  // they last were all done, for each run's "[12/2003]".
  int m_endedCount = 0;
  int m_toRunCount = 0;
  // What the build's summary line counts.
  int m_compiledCount = 0;
  int m_failedCount = 0;
  int m_warningCount = 0;
  QElapsedTimer m_buildTime;
  // build.log holds every build of the session: the first one starts it afresh.
  bool m_logStarted = false;
  bool m_busyShown = false;
  BuildLock m_buildLock;
  // The whole text of the build going on, beside the project; the pane keeps its tail.
  LogFile m_log;
  bool m_moreReady = false;
  // Bumped by whatever changes the pending runs' list; ShowPending shows it at the last value.
  unsigned m_pendingChanges = 1;
  unsigned m_pendingShown = 0;
  bool m_refreshQueued = false;
  QTimer* m_viewTimer;
  bool m_runStatesChanged = false;
  QString m_heldMessage;
  // What WatchRuns watches now.
  std::vector<int> m_watched;
  std::vector<QSocketNotifier*> m_notifiers;
  bool m_pollQueued = false;
  // The progress bar repaints at once on every value: it moves at most ten times a second.
  QElapsedTimer m_progressShown;
  int m_progressEnded = -1;
  // The runs' poll, in milliseconds: while every run is watched, and while some is not.
  static constexpr int kPollWatched = 100;
  static constexpr int kPollUnwatched = 20;
  QTimer* m_timer;
  std::function<bool(const QString&, const QStringList&)> m_startEditor;
  std::function<bool(const QUrl&)> m_openUrl;
  std::function<StatCache*()> m_diskLooks;
};

}  // namespace vornel
