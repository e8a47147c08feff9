/*
 * Drives the tool runs started from the window and shows their course in the build output pane.
 * Compile commands queue requests that StartQueued starts up to the job limit, while build all
 * hands the runs to a BuildAll that holds the build lock and writes the build log. The runs call
 * back through RunStarted, RunOutput and RunFinished, and PollRuns is the heartbeat that polls
 * them, starts queued runs and steps the build. PollRuns is woken by socket notifiers on the runs'
 * descriptors or by the timer. Tick joins ready results within a time budget, and m_pendingChanges
 * against m_pendingShown decides when the pending list is drawn again, batched by a 250 ms timer
 * while a build runs.
 */
#include "ui/run_commands.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "formats/project_file.h"
#include "platform/paths.h"
#include "project/project_outputs.h"
#include "project/workspace.h"
#include "text/error.h"
#include "toolchain/clean.h"
#include "toolchain/pending_entry.h"
#include "toolchain/tool_commands.h"
#include "ui/widget_text.h"

namespace vornel {

// Registers itself as the runs' observer, so every run start, output and end comes back here; the
// editor starter and URL opener get defaults that SetEditorStarter and SetUrlOpener can replace.
RunCommands::RunCommands(Workspace& workspace, BuildOutputPane& pane, QObject* parent)
    : QObject(parent), m_ws(workspace), m_pane(pane), m_runs(workspace, m_processLauncher) {
  setObjectName("RunCommands");
  m_runs.SetObserver(this);
  m_poll.SetRuns(&m_runs);
  m_timer = new QTimer(this);
  m_timer->setObjectName("RunsTimer");
  // The runs' descriptors wake the window as each ends (WatchRuns); this
  // poll is for time limits, and often only while some run cannot be watched.
  m_timer->setInterval(kPollWatched);
  connect(m_timer, &QTimer::timeout, this, &RunCommands::PollRuns);
  m_viewTimer = new QTimer(this);
  m_viewTimer->setObjectName("RunViewsTimer");
  m_viewTimer->setSingleShot(true);
  // While a build runs, views changed by it are redrawn once, a quarter second after the first
  // change, instead of after each run.
  m_viewTimer->setInterval(250);
  connect(m_viewTimer, &QTimer::timeout, this, &RunCommands::ShowViews);
  m_startEditor = [](const QString& program, const QStringList& args) {
    return QProcess::startDetached(program, args);
  };
  m_openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  connect(&m_pane, &BuildOutputPane::IssueActivated, this, &RunCommands::OpenIssue);
  connect(&m_pane, &BuildOutputPane::ForgetRequested, this, &RunCommands::Forget);
  connect(&m_pane, &BuildOutputPane::StopRequested, this, &RunCommands::StopbuildClick);
  connect(&m_pane, &BuildOutputPane::LogFileActivated, this, [this](const QString& path) {
    if (!m_openUrl(FileUrl(Bytes(path)))) emit Message(tr("Cannot open %1").arg(path));
  });
}

// The observer is cleared first so that no run callback reaches this object while its members are
// torn down.
RunCommands::~RunCommands() { m_runs.SetObserver(nullptr); }

void RunCommands::SetEditorStarter(std::function<bool(const QString&, const QStringList&)> starter) {
  m_startEditor = std::move(starter);
}

void RunCommands::SetUrlOpener(std::function<bool(const QUrl&)> opener) { m_openUrl = std::move(opener); }

// Read at every start, so a changed ParallelRuns setting applies to the next runs started.
int RunCommands::JobLimit() const {
  return DefaultJobLimit(m_ws.Tools.ParallelRuns);
}

void RunCommands::Run(NodeCommand command) {
  // Refused while a build runs (the menus say so too): its runs would be replaced.
  if (m_build) return;
  // The counters reset only when nothing is going, so a command given while runs go adds to the
  // same count: three running plus two more requests show ends out of five.
  if (!RunsGoing()) m_endedCount = m_toRunCount = 0;
  for (RunRequest& request : CompileRequests(m_ws, command)) {
    m_queue.push_back(std::move(request));
    ++m_toRunCount;
  }
  m_runs.SetTimeLimit(m_ws.Tools.RunTimeLimit);
  StartQueued();
  AfterStart();
  NoteBusy();
}

void RunCommands::StartQueued() {
  // Starts as many as the limit allows and leaves the rest queued for later polls: with a limit of
  // 4, 2 active and 5 queued, 2 start and 3 wait.
  while (!m_queue.empty() && m_runs.ActiveCount() < JobLimit()) {
    const RunRequest request = std::move(m_queue.front());
    m_queue.pop_front();
    const ToolRun& run =
        m_runs.Start(RunKindOf(request.kind), request.source, request.tag, false, false, {}, request.madeFrom);
    // Only runs still going are tracked, since only they can be stopped; RunFinished removes each
    // as it ends.
    if (!run.finished) m_commandRuns.insert(run.id);
  }
}

void RunCommands::NoteBusy() {
  // Emits only on a change, so the pane and BusyChanged see one signal per transition, not one per
  // poll.
  if (Busy() == m_busyShown) return;
  m_busyShown = Busy();
  m_pane.SetBuilding(m_busyShown);
  emit BusyChanged(m_busyShown);
}

void RunCommands::CLangcompileselectedClick() { Run(NodeCommand::ClangCompileSelected); }
void RunCommands::CLangcompileallClick() { Run(NodeCommand::ClangCompileAll); }
void RunCommands::AssemblercompileselectedClick() { Run(NodeCommand::AssemblerCompileSelected); }
void RunCommands::AssemblercompileallClick() { Run(NodeCommand::AssemblerCompileAll); }
void RunCommands::CompileCurrentClick() { Run(NodeCommand::CompileCurrent); }

void RunCommands::BuildallClick() { StartBuild(false); }
void RunCommands::RebuildallClick() { StartBuild(true); }

void RunCommands::ConvertselectedClick() { Run(NodeCommand::ConvertSelected); }

void RunCommands::CleanClick() {
  if (Busy()) return;
  // Emitted before any refusal, so the pane comes forward to show the note.
  emit RunsStarted();
  // Not while a vornel make of the project runs: it would take a half-cleaned folder.
  std::string problem;
  // The lock is local: it is held across Clean below and let go when this method returns.
  BuildLock lock;
  try {
    const std::string lockPath = ProjectOutputPath(m_ws, ProjectOutput::kBuildLock);
    lock = BuildLock::Acquire(lockPath, false);
    if (!lock.Held())
      problem = lock.Error().empty() ? BuildLockedText(BuiltProjectFile(m_ws), lock.HolderPid())
                                     : "Cannot lock " + lockPath + ": " + lock.Error();
  } catch (const VornelError& error) {
    problem = error.what();
  }
  if (!problem.empty()) {
    m_pane.AppendNote(Local(problem), true);
    emit Message(Local(problem));
    return;
  }
  const CleanResult result = Clean(m_ws, false);
  for (const std::string& file : result.deleted) m_pane.AppendNote(tr("deleted %1").arg(Local(file)), false);
  for (const std::string& failure : result.failures) m_pane.AppendNote(Local(failure), true);
  // Once any file could not be deleted, the status counts the failures instead of the deletions.
  const QString status = result.failures.empty()
                             ? tr("Clean: %n file(s) deleted", nullptr, static_cast<int>(result.deleted.size()))
                             : tr("Clean: %n file(s) could not be deleted", nullptr,
                                  static_cast<int>(result.failures.size()));
  m_pane.AppendNote(status, !result.failures.empty());
  emit Message(status);
  // The tree's change is one step, as a build's results are.
  emit BuildEnded();
}

void RunCommands::StartBuild(bool rebuildAll) {
  // The compile commands' runs first end: a build would replace them halfway.
  if (Busy()) return;
  // A `vornel make` of the same project would take this build's half-written results.
  std::string text;
  // The checks go in order and the first refusal found is the one reported; the lock is tried only
  // when none applies.
  if (std::optional<std::string> refusal = ProcessNameRefusal(m_ws)) {
    // Its process file could not be written inside the project folder.
    text = std::move(*refusal);
  } else if (std::string installed = InstalledDataRefusal(m_ws.ProjectDir(), InstalledDataDir()); !installed.empty()) {
    text = std::move(installed);
  } else {
    try {
      const std::string projectFile = BuiltProjectFile(m_ws);
      const std::string lockPath = ProjectOutputPath(m_ws, ProjectOutput::kBuildLock);
      m_buildLock = BuildLock::Acquire(lockPath, false);
      if (!m_buildLock.Held())
        text = m_buildLock.Error().empty() ? BuildLockedText(projectFile, m_buildLock.HolderPid())
                                           : "Cannot lock " + lockPath + ": " + m_buildLock.Error();
    } catch (const VornelError& error) {
      text = error.what();
    }
  }
  // Covers a refusal and a lock that could not be taken alike; no build object is made, so Busy
  // stays false.
  if (!m_buildLock.Held()) {
    emit RunsStarted();
    m_pane.AppendNote(Local(text), true);
    emit Message(Local(text));
    return;
  }
  m_runs.SetTimeLimit(m_ws.Tools.RunTimeLimit);
  m_build = std::make_unique<BuildAll>(
      m_ws, m_runs, m_poll,
      BuildOptions{
          .maxParallel = JobLimit(),
          .keepGoing = m_ws.Tools.KeepGoing,
          .incremental = true,
          .rebuildAll = rebuildAll,
          // As "vornel make": an object that could not join fails the build unless allowed.
          .missingObjects = m_ws.Tools.AllowMissingObjects ? MissingObjects::kLeaveOut : MissingObjects::kRefuse,
          .onUpToDate = {},
          .files = m_diskLooks ? m_diskLooks() : nullptr,
          .fileClock = {},
      });
  // Their files are known to be there: the first join does not look again,
  // and it comes at once, not on the next timer tick.
  const bool upToDateReady = PrimeUpToDate(*m_build, m_poll);
  // Every changed mark is collected first so that the view is told once for all of them.
  bool marksChanged = false;
  for (const BuildItem& item : m_build->Items()) {
    if (!item.upToDate) continue;
    // An up-to-date source shows no mark of an earlier failed or stopped run.
    if (m_runs.StateOf(item.source).state != RunState::None) {
      m_runs.NoteUpToDate(item.source);
      marksChanged = true;
    }
  }
  if (marksChanged) ShowRunStates();
  if (upToDateReady) emit JoinReady();
  emit BuildStarted();
  emit RunsStarted();
  const int upToDate = static_cast<int>(m_build->UpToDate().size());
  // The counts restart for this build, and m_toRunCount is the build's ToRun, so up-to-date
  // sources are left out of each end line's total.
  m_endedCount = m_compiledCount = m_failedCount = m_warningCount = 0;
  m_toRunCount = m_build->ToRun();
  m_buildTime.start();
  m_pane.AppendNote((rebuildAll ? tr("Rebuild all: %n source(s)", nullptr, m_build->Planned())
                                : tr("Build all: %n source(s)", nullptr, m_build->Planned())) +
                        (upToDate > 0 ? tr(", %n up to date", nullptr, upToDate) : QString()),
                    false);
  NoteBusy();
  const std::string logPath = ProjectOutputPath(m_ws, ProjectOutput::kBuildLog);
  // Every build of the session, so that the pane's lines it no longer shows are all there.
  if (!m_log.Open(logPath, m_logStarted)) {
    m_pane.AppendNote(Local("build.log is not written: " + logPath + ": " + m_log.Error()), true);
  } else {
    m_logStarted = true;
    m_pane.SetLogFile(Local(logPath));
    m_log << "== " << Bytes(QDateTime::currentDateTime().toString(Qt::ISODate)) << "  "
          << (rebuildAll ? "Rebuild all" : "Build all") << " of " << BuiltProjectFile(m_ws) << '\n';
  }
  // With -1, the first ShowProgress always emits, even when no run has ended yet.
  m_progressEnded = -1;
  ShowProgress(true);
  // The first step starts the first runs; AfterStart then arms the timer and the notifiers for
  // them.
  StepBuild();
  AfterStart();
}

void RunCommands::StopbuildClick() {
  if (!m_build) {
    if (!Busy()) return;
    // The compile commands' runs: those waiting never start, those going end.
    m_queue.clear();
    // A copy is walked because a stopped run may end at once and RunFinished would erase it from
    // m_commandRuns during the loop.
    const std::set<int> going = m_commandRuns;
    for (int id : going) m_runs.Stop(id);
    // Forces the pending list to be drawn again, as the states of the stopped entries change.
    ++m_pendingChanges;
    emit Message(tr("Stopping the runs"));
    PollRuns();
    return;
  }
  ++m_pendingChanges;
  m_build->Stop();
  emit Message(tr("Stopping the build"));
  PollRuns();
}

// Blocks the caller, waiting in steps of 50 ms until no run is active or the time is out; runs
// still going then are left as they are.
void RunCommands::EndAllRuns(int timeoutMs) {
  m_queue.clear();
  if (m_build) m_build->Stop();
  const std::set<int> going = m_commandRuns;
  for (int id : going) m_runs.Stop(id);
  // The runs' polls send SIGKILL to a group that outlives its grace.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  PollRuns();
  while (m_runs.ActiveCount() > 0 && std::chrono::steady_clock::now() < deadline) {
    m_runs.Wait(50);
    PollRuns();
  }
}

void RunCommands::AfterStart() {
  if (m_runs.ActiveCount() > 0 && !m_timer->isActive()) m_timer->start();
  WatchRuns();
  ShowPending();
}

// Poll comes first so that ended runs free their slots before queued runs and the build's step
// fill them again.
void RunCommands::PollRuns() {
  m_runs.Poll();
  StartQueued();
  StepBuild();
  if (m_runs.ActiveCount() == 0) m_timer->stop();
  WatchRuns();
  ShowPending();
  NoteBusy();
}

void RunCommands::WatchRuns() {
  // A run without a descriptor cannot wake the window, so the timer polls at the unwatched
  // interval while any such run exists.
  const int interval = m_runs.AnyUnwatched() ? kPollUnwatched : kPollWatched;
  if (m_timer->interval() != interval) m_timer->setInterval(interval);
  std::vector<int> fds = m_runs.WaitDescriptors();
  // The same descriptors: the notifiers that RunsActive disabled are turned back on instead of
  // made again.
  if (fds == m_watched) {
    for (QSocketNotifier* notifier : m_notifiers) notifier->setEnabled(true);
    return;
  }
  // Never called from a notifier's own signal: each can go at once, before
  // its descriptor's number is given to a new run's pipe.
  for (QSocketNotifier* notifier : m_notifiers) delete notifier;
  m_notifiers.clear();
  m_watched = std::move(fds);
  for (int fd : m_watched) {
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &RunCommands::RunsActive);
    m_notifiers.push_back(notifier);
  }
}

// Several notifiers firing together ask for one poll, which runs from the event loop, outside the
// notifier's signal, so WatchRuns may delete that notifier.
void RunCommands::RunsActive() {
  // Quiet until the poll has read what woke it.
  for (QSocketNotifier* notifier : m_notifiers) notifier->setEnabled(false);
  if (m_pollQueued) return;
  m_pollQueued = true;
  QTimer::singleShot(0, this, [this] {
    m_pollQueued = false;
    PollRuns();
  });
}

// Returns what joined, merged: changes are ORed, refused files gathered, and path and kind are
// those of the last result joined.
PollResult RunCommands::Tick() {
  // Results join in bulk but for a bounded time, so the window keeps
  // answering while thousands wait; what is left joins on the next call.
  constexpr auto kBudget = std::chrono::milliseconds(20);
  const auto start = std::chrono::steady_clock::now();
  PollResult result;
  std::string error;
  m_moreReady = false;
  try {
    m_poll.TakeReady(
        m_ws,
        [&](const PollResult& one) {
          ++m_pendingChanges;
          result.handled = true;
          result.treeChanged = result.treeChanged || one.treeChanged;
          result.path = one.path;
          result.kind = one.kind;
          result.refused.insert(result.refused.end(), one.refused.begin(), one.refused.end());
          // Each list's warnings belong to its own run.
          if (!one.warnings.empty()) ShowJoinWarnings(one);
          // Refused files are reported before anything else can go wrong.
          if (result.refused.empty() && std::chrono::steady_clock::now() - start < kBudget) return true;
          m_moreReady = true;
          return false;
        },
        [&](const std::string& message) {
          // Only the first error message is kept and thrown after the results that joined before
          // it are shown.
          if (error.empty()) error = message;
        });
  } catch (...) {
    ++m_pendingChanges;
    StepBuild();
    ShowPending();
    throw;
  }
  if (!error.empty()) ++m_pendingChanges;
  StepBuild();
  if (result.handled || !error.empty()) ShowPending();
  // Reported as the poll raised it; what joined before it is kept.
  if (!error.empty()) throw VornelError(error);
  return result;
}

void RunCommands::ShowJoinWarnings(const PollResult& result) {
  // The run may not be found; the warnings are then shown under run id 0 with the list's file
  // name.
  const ToolRun* run = m_runs.NoteJoinWarnings(result.entry, result.listPath, result.warnings);
  m_warningCount += static_cast<int>(result.warnings.size());
  std::vector<Diagnostic> warnings;
  for (const std::string& text : result.warnings) warnings.push_back({result.listPath, 0, 0, Severity::Warning, text});
  const std::string name = ExtractFileName(run ? run->source : result.listPath);
  m_pane.RunWarnings(run ? run->id : 0, Local(name), run ? Local(run->source) : QString(), warnings);
  // The warning list is not empty here, since this is only called for results with warnings.
  emit Message(Local(name + ": finished with warnings: " + result.warnings.front()));
  if (run) ShowRunStates();
}

void RunCommands::StepBuild() {
  if (!m_build) return;
  const int started = m_build->Started();
  m_build->Step();
  if (m_runs.ActiveCount() > 0 && !m_timer->isActive()) m_timer->start();
  // Notifiers are rebuilt only when the step started runs, as only then can the descriptors
  // differ.
  if (m_build->Started() != started) WatchRuns();
  if (!m_build->Done()) {
    ShowProgress(false);
    return;
  }
  // The pane's buffered output is written first, so every run's lines come before the build's
  // failures, notes and summary.
  m_pane.Flush();
  const bool failed = m_build->GetState() != BuildAll::State::Succeeded;
  for (const BuildFailure& failure : m_build->Failures())
    m_pane.AppendNote(QStringLiteral("  ") + Local(BuildFailureText(failure)), true);
  for (const std::string& warning : m_build->ProcessFile().warnings)
    m_pane.AppendNote(QStringLiteral("warning: ") + Local(warning), false);
  for (const std::string& note : m_build->Notes()) m_pane.AppendNote(Local(note), false);
  const QString status = Local(m_build->StatusText());
  // The elapsed time is shown in seconds with one decimal: 2480 ms gives "2.5 s".
  const QString summary = tr("%1 compiled, %2 failed, %3 %4 in %5 s")
                              .arg(m_compiledCount)
                              .arg(m_failedCount)
                              .arg(m_warningCount)
                              .arg(m_warningCount == 1 ? tr("warning") : tr("warnings"))
                              .arg(static_cast<double>(m_buildTime.elapsed()) / 1000.0, 0, 'f', 1);
  m_pane.AppendNote(summary, failed);
  m_pane.AppendNote(status, failed);
  // The window adds the line of what changed and reads the file again.
  if (m_build->ProcessFile().written) emit ProcessFileWritten(m_build->ProcessFile());
  m_build.reset();
  if (m_log.IsOpen()) {
    m_log << Bytes(summary) << '\n' << Bytes(status) << "\n\n";
    m_log.Close();
  }
  if (failed) {
    m_pane.ShowFailure();
    emit RunsStarted();  // the pane comes forward as when a run starts
  }
  // The lock is let go only after the build object is gone, so no other make can start on
  // unfinished results.
  m_buildLock = BuildLock();
  NoteBusy();
  // Shows at once what the view timer held during the build, with the held message coming before
  // the final status.
  ShowViews();
  emit Message(status);
  emit BuildEnded();
}

void RunCommands::ShowProgress(bool now) {
  // Emits only when the ended count changed, and, unless now is asked, at most once every 100 ms.
  if (!m_build || m_build->Ended() == m_progressEnded) return;
  if (!now && m_progressShown.isValid() && m_progressShown.elapsed() < 100) return;
  m_progressEnded = m_build->Ended();
  m_progressShown.start();
  emit BuildProgress(m_build->Ended(), m_build->ToRun());
}

void RunCommands::ScheduleViews() {
  // A running timer is not restarted, so a stream of changes still redraws every 250 ms instead of
  // never.
  if (!m_viewTimer->isActive()) m_viewTimer->start();
}

void RunCommands::ShowViews() {
  // Stopped because StepBuild calls this directly at a build's end, and a pending tick would
  // redraw for nothing.
  m_viewTimer->stop();
  ShowPendingNow();
  if (m_runStatesChanged) {
    m_runStatesChanged = false;
    emit RunStatesChanged();
  }
  if (!m_heldMessage.isEmpty()) emit Message(std::exchange(m_heldMessage, QString()));
}

void RunCommands::ShowPending() {
  // During a build the list waits for the view timer; otherwise it is drawn at once.
  if (m_build) {
    if (m_pendingShown != m_pendingChanges) ScheduleViews();
    return;
  }
  ShowPendingNow();
}

void RunCommands::ShowPendingNow() {
  // The list is rebuilt whole from the workspace's pending entries, but only after a change was
  // counted.
  if (m_pendingShown == m_pendingChanges) return;
  m_pendingShown = m_pendingChanges;
  std::vector<PendingRow> rows;
  for (const std::string& entry : m_ws.PendingList()) {
    const PendingEntry parsed = ParsePendingEntry(entry);
    QString state;
    // A running entry shows as running even if an earlier join failed; a join failure comes before
    // waiting.
    if (m_runs.IsRunning(entry)) {
      state = tr("running");
    } else if (const std::string failure = m_poll.JoinFailure(entry); !failure.empty()) {
      state = Local(failure);
    } else {
      state = tr("waiting for its result to join");
    }
    // Entries of the LLVM files kind read as compile, assembly sources as convert, and every other
    // kind as assemble.
    const QString kind = parsed.kind == nkLlvmFiles     ? tr("compile")
                         : parsed.kind == nkAssmSources ? tr("convert")
                                                        : tr("assemble");
    rows.push_back({entry, QStringLiteral("%1 (%2): %3").arg(Local(parsed.path), kind, state)});
  }
  m_pane.SetPending(rows);
  emit StatesChanged();
}

void RunCommands::Forget(const std::string& entry) {
  m_runs.Forget(entry);
  ++m_pendingChanges;
  ShowPending();
  emit Message(tr("No longer waiting for %1").arg(Local(ParsePendingEntry(entry).path)));
}

void RunCommands::ShowRunStates() {
  if (m_build) {
    m_runStatesChanged = true;
    ScheduleViews();
    return;
  }
  // Outside a build, any calls in one event loop pass give one RunStatesChanged, emitted on the
  // next pass.
  if (m_refreshQueued) return;
  m_refreshQueued = true;
  QTimer::singleShot(0, this, [this] {
    m_refreshQueued = false;
    emit RunStatesChanged();
  });
}

void RunCommands::RunStarted(const ToolRun& run) {
  ++m_pendingChanges;
  if (m_log.IsOpen()) m_log << RunHeaderText(run) << '\n';
  emit RunsStarted();
  // The first line says why it runs; the command line follows when shown.
  QString header = m_ws.Tools.ShowCommands ? Local(RunHeaderText(run)) : QString();
  if (const std::string reason = RunReasonText(run); !reason.empty())
    header = header.isEmpty() ? Local(reason) : Local(reason) + u'\n' + header;
  m_pane.RunStarted(run.id, header);
  m_pane.StartIssuesOf(run.id, Local(run.source));
  ShowRunStates();
}

void RunCommands::RunOutput(const ToolRun& run, std::string_view text) {
  if (m_log.IsOpen()) m_log << text;
  m_pane.RunOutput(run.id, Local(ExtractFileName(run.source)), text, run.diagnostics);
}

void RunCommands::RunFinished(const ToolRun& run) {
  ++m_pendingChanges;
  m_commandRuns.erase(run.id);
  if (m_log.IsOpen()) m_log << '\n' << ExtractFileName(run.source) << ": " << RunFooterText(run) << '\n';
  ++m_endedCount;
  // A stopped run counts neither as compiled nor as failed; every diagnostic that is not an error
  // counts as a warning.
  if (!run.stopped) ++(run.Failed() ? m_failedCount : m_compiledCount);
  m_warningCount += static_cast<int>(run.diagnostics.size()) - run.ErrorCount();
  // The total is never below the ended count, so more ends than planned never read as five of
  // three.
  const QString line = Local(RunEndLine(run, m_endedCount, std::max(m_toRunCount, m_endedCount)));
  if (const auto failure = FailureDiagnostic(run, m_ws.ResolvedPath(run.source))) {
    // Counted and listed as the errors a tool reports.
    std::vector<Diagnostic> diagnostics = run.diagnostics;
    diagnostics.push_back(*failure);
    m_pane.RunFinished(run.id, line, true, diagnostics);
  } else {
    m_pane.RunFinished(run.id, line, run.Failed(), run.diagnostics);
  }
  // During a build the last outcome waits for the view timer instead of replacing the status line
  // at each run.
  if (m_build) {
    m_heldMessage = Local(RunOutcomeText(run));
    ScheduleViews();
  } else {
    emit Message(Local(RunOutcomeText(run)));
  }
  ShowRunStates();
  // Only a run that did not fail has a result for the window to join.
  if (!run.Failed()) emit JoinReady();
}

void RunCommands::OpenIssue(const QString& file, int line) {
  const std::string path = AbsolutePath(Bytes(file));
  const std::vector<std::string> words = EditorCommandArgs(m_ws.Tools.EditorCommand, path, line);
  bool opened = false;
  // With no editor command configured, the file is opened by the system's handler for its URL,
  // without the line.
  if (words.empty()) {
    opened = m_openUrl(FileUrl(path));
  } else {
    QStringList args;
    // The first word is the program and the others are its arguments, each passed as one argument.
    for (std::size_t i = 1; i < words.size(); ++i) args << Local(words[i]);
    opened = m_startEditor(Local(words[0]), args);
  }
  if (!opened) emit Message(tr("Cannot open %1 at line %2 with the editor").arg(Local(path)).arg(line));
}

}  // namespace vornel
