/*
 * Starts, watches and records the tool runs of a workspace (compiles, assemblies and conversions),
 * and turns a run's state into the texts shown for it. Start works out the command, output path
 * and pending entry. It stops any run on the same output and either records an immediate failure
 * or launches the process. Poll, called from the caller's loop, applies the time limit, reads
 * output into a bounded head and tail plus parsed diagnostics, and hands each ended process to
 * Finish. Finish checks the output's stamp and moves the run from m_active to m_finished. m_states
 * keeps, per source, the state of the run whose id it holds, so an older run that ends late cannot
 * overwrite a newer run's state.
 */
#include "toolchain/tool_runs.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "project/workspace.h"
#include "text/error.h"
#include "toolchain/object_list_harvest.h"
#include "toolchain/output_paths.h"
#include "toolchain/pending_entry.h"

namespace vornel {

namespace {

// Milliseconds as seconds with one decimal: 1234 ms gives "1.2".
std::string Seconds(std::chrono::milliseconds elapsed) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(elapsed.count()) / 1000.0);
  return text;
}

// Only 1 takes the singular: 1 gives "1 error", 0 and 3 give "0 errors" and "3 errors".
std::string Count(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Whether a file node of the project names path. Only nodes whose text ends
// as path does can, so most are passed over without resolving their paths.
bool IsProjectFile(const Workspace& workspace, const std::string& path) {
  const std::string ext = ExtractFileExt(path);
  bool found = false;
  workspace.Tree().ForEachNode(IsFileKind, [&](const TreeNode* node) {
    if (!found && node->Text().ends_with(ext) && workspace.ResolvedPath(node->Text()) == path) found = true;
  });
  return found;
}

// An assembler's log and object list are named after its source; where one
// of them would be the source itself or another file of the project, the run
// would delete or overwrite it.
std::string OwnOutputRefusal(const Workspace& workspace, const std::string& source, const std::string& logPath) {
  const std::string resolved = workspace.ResolvedPath(source);
  // The log is checked before the object list named after it, and the first conflict found is the
  // one reported.
  for (const auto& [path, what] : {std::pair<std::string, const char*>{logPath, "log"}, {ObjectListPath(logPath), "object list"}}) {
    if (path == resolved)
      return FormatMessage("%s cannot be assembled: the assembler's %s would be the source itself; give it another "
                           "extension than .log or .obj",
                           {source, what});
    if (IsProjectFile(workspace, path))
      return FormatMessage("%s cannot be assembled: the assembler's %s would replace %s, a file of the project",
                           {source, what, path});
  }
  return {};
}

// Why a failed run failed, in a few words.
std::string FailureReason(const ToolRun& run) {
  // The order matters. toolNotSet comes first because its startFailure is already a whole
  // sentence. A timeout also sets stopped, so it is tested before stopped. A signal is tested
  // before an exit code.
  if (run.toolNotSet) return run.startFailure;
  if (!run.startFailure.empty()) return "cannot start \"" + run.command.program + "\": " + run.startFailure;
  if (run.timedOut) return "timed out after " + std::to_string(run.timeLimitSeconds) + " s";
  if (run.stopped) return "stopped";
  if (run.exit.signal != 0) return "ended by signal " + std::to_string(run.exit.signal);
  if (run.exit.code != 0) return "exit code " + std::to_string(run.exit.code);
  if (run.outputMissing) return "no new " + run.outputPath + " was written";
  return {};
}

// A tool that prints without end must not take the memory with it.
constexpr std::size_t kHeadKept = ToolRun::kOutputKept / 2;
// Head and tail each get half of kOutputKept, so 1 << 20 gives 524288 bytes each.
constexpr std::size_t kTailKept = ToolRun::kOutputKept / 2;
// Caps the diagnostics parsed while output streams in, so a tool that floods errors cannot grow
// the list without bound.
constexpr std::size_t kDiagnosticsKept = 10000;

// Fills the head first, and only the bytes past it go to the tail. With the head at 524000 of
// 524288 bytes, a 1000-byte chunk puts 288 bytes in the head and 712 in the tail. outputBytes
// counts every byte, kept or not.
void KeepOutput(ToolRun& run, std::string_view text) {
  run.outputBytes += text.size();
  if (run.output.size() < kHeadKept) {
    const std::size_t room = kHeadKept - run.output.size();
    run.output.append(text.substr(0, room));
    text.remove_prefix(std::min(room, text.size()));
  }
  if (text.empty()) return;
  run.outputTail.append(text);
  // Trimmed only once it is twice the size kept: each byte is moved once on average.
  if (run.outputTail.size() > 2 * kTailKept) run.outputTail.erase(0, run.outputTail.size() - kTailKept);
}

// Makes the folder that takes a run's output, and the folders on its way;
// why it could not, or empty.
std::string MakeOutputFolder(const std::string& outputPath) {
  // Walks upward from the output's folder, collecting each missing folder until one exists. It
  // then creates them from the top down, because a folder can only be made inside an existing one.
  const std::string folder = ExtractFilePath(outputPath);
  if (folder.empty() || IsDirectory(folder)) return {};
  std::vector<std::string> missing;
  for (std::string at = folder; !at.empty() && !IsDirectory(at);) {
    missing.push_back(at);
    while (at.size() > 1 && at.back() == '/') at.pop_back();
    const std::string parent = ExtractFilePath(at);
    // At the root there is no further parent, so the walk stops there.
    if (parent == at) break;
    at = parent;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // A failed create is still accepted when the folder exists afterwards, for example when it
    // appeared in between.
    if (!CreateDir(*it) && !IsDirectory(*it)) return "cannot make the folder " + *it + ": " + std::strerror(errno);
  }
  return {};
}

}  // namespace

// Joins the head, a marker and the last kTailKept bytes of the tail. With 2000000 bytes read and
// 524288 shown from each end, left is 951424. The tail is only non-empty once the head is full,
// which keeps this subtraction from going below zero.
std::string ToolRun::Output() const {
  if (outputTail.empty()) return output;
  const std::size_t tail = std::min(outputTail.size(), kTailKept);
  const std::uint64_t left = outputBytes - output.size() - tail;
  std::string text = output;
  if (left > 0) {
    // The marker is put on a line of its own, even when the head ends mid-line.
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += "[" + std::to_string(left) + " bytes of output not shown]\n";
  }
  text.append(outputTail, outputTail.size() - tail, tail);
  return text;
}

// A run still going is never counted as failed, whatever its flags say so far.
bool ToolRun::Failed() const {
  return finished && (!startFailure.empty() || stopped || !exit.Success() || outputMissing);
}

int ToolRun::ErrorCount() const {
  return static_cast<int>(std::count_if(diagnostics.begin(), diagnostics.end(),
                                        [](const Diagnostic& d) { return d.severity == Severity::Error; }));
}

const ToolRun& ToolRuns::Start(RunKind kind, const std::string& source, NodeTag tag, bool dependencyFile,
                               bool entryLater, std::string reason, const std::string& madeFrom) {
  auto run = std::make_unique<ToolRun>();
  run->id = m_nextId++;
  run->kind = kind;
  run->source = source;
  run->reason = std::move(reason);
  run->startedAt = std::time(nullptr);
  // A negative limit is stored as 0, which means no limit.
  run->timeLimitSeconds = std::max(0, m_timeLimitSeconds);
  std::string entry;
  // Each kind sets its command, output path and pending entry. MadeFrom maps the output to the
  // source its results are marked with when they join.
  if (kind == RunKind::Compile) {
    run->command = CLangCommand(m_ws, source, dependencyFile, tag);
    run->outputPath = LlvmOutputPath(m_ws, source);
    entry = CompilerPendingEntry(run->outputPath, tag);
    m_ws.MadeFrom()[run->outputPath] = source;
  } else if (kind == RunKind::Convert) {
    const std::string llvm = m_ws.ResolvedPath(source);
    run->outputPath = ConvertedAsmPath(m_ws, llvm);
    run->command = ConverterCommand(m_ws, llvm, run->outputPath, tag);
    entry = ConverterPendingEntry(run->outputPath, tag);
    m_ws.MadeFrom()[run->outputPath] = madeFrom.empty() ? source : madeFrom;
  } else {
    run->command = AssemblerCommand(m_ws, source);
    run->outputPath = AssemblerLogPath(m_ws, source);
    entry = AssemblerPendingEntry(run->outputPath);
    if (!madeFrom.empty()) m_ws.MadeFrom()[run->outputPath] = madeFrom;
  }

  // One run per output: an earlier one still going is replaced, and an
  // earlier result not joined yet is superseded by this run's.
  for (auto& active : m_active) {
    // A run still going on the same output is stopped and its entry dropped. When Poll finishes
    // it, its runId no longer matches the source's state, so that state stays the new run's.
    if (active->outputPath != run->outputPath) continue;
    active->stopped = true;
    DropEntry(*active);
    active->process->Stop();
  }
  auto& pending = m_ws.PendingList();
  // Also removes an entry that a finished run left unjoined for this output, so its older result
  // is not joined after this run's.
  std::erase_if(pending, [&](const std::string& e) { return ParsePendingEntry(e).path == run->outputPath; });

  // An empty setting is named, with the file it is read from, rather than
  // left to the system's "no such file".
  std::string notSet =
      kind == RunKind::Convert ? MissingConverterText(m_ws) : MissingToolText(m_ws, kind == RunKind::Compile);
  // Precedence is a missing tool first, then options that do not split, then, for an assembly
  // only, an output that would hit the source or a project file.
  if (notSet.empty()) notSet = run->command.error;
  if (notSet.empty() && kind == RunKind::Assemble) notSet = OwnOutputRefusal(m_ws, source, run->outputPath);
  // An old log would be taken as this run's; a failed deletion is caught by
  // the stamp. It is no file of the project: that was refused above.
  if (notSet.empty() && kind == RunKind::Assemble && FileExists(run->outputPath)) (void)RemoveFile(run->outputPath);
  // Stamped after the old log is removed; Finish compares against this stamp to tell a new output
  // from one that was already there.
  run->outputBefore = StampOf(run->outputPath);
  run->toolNotSet = !notSet.empty();
  // Outputs mirror the sources' folders: the tools are given a folder that is there.
  const std::string noFolder = notSet.empty() ? MakeOutputFolder(run->outputPath) : std::string();
  LaunchResult launched = !notSet.empty()     ? LaunchResult{nullptr, notSet}
                          : !noFolder.empty() ? LaunchResult{nullptr, noFolder}
                                              : m_launcher->Start(run->command.program, run->command.args, ToolFolder(m_ws));
  // The source's state points to this run whether it launches or not, so a failure to start is
  // shown as that source's last run.
  SourceRunState& state = m_states[source];
  state.runId = run->id;
  state.reason = run->reason;
  // A run that did not launch never enters m_active. It goes straight to m_finished, and the
  // observer gets RunStarted then RunFinished in one call. The returned reference stays valid
  // because the map holds the run through a unique_ptr.
  if (!launched.process) {
    run->startFailure = launched.reason.empty() ? "unknown reason" : launched.reason;
    run->finished = true;
    state.state = RunState::Failed;
    state.firstError = FailureReason(*run);
    ToolRun& failed = *m_finished.emplace(run->id, std::move(run)).first->second;
    if (m_observer) {
      m_observer->RunStarted(failed);
      m_observer->RunFinished(failed);
    }
    return failed;
  }
  run->process = std::move(launched.process);
  // pendingEntry is set even with entryLater, so DropEntry, IsRunning and Forget can still find
  // the run by it.
  run->pendingEntry = entry;
  if (!entryLater) pending.push_back(entry);
  state.state = RunState::Running;
  state.firstError.clear();
  m_active.push_back(std::move(run));
  const ToolRun& started = *m_active.back();
  if (m_observer) m_observer->RunStarted(started);
  return started;
}

void ToolRuns::TakeOutput(ToolRun& run) {
  for (OutputChunk& chunk : run.process->TakeOutput()) {
    KeepOutput(run, chunk.text);
    for (const std::string& line : run.lines.Feed(chunk.text)) {
      // Parsing stops at the cap, while the head, tail and observer still get every chunk.
      if (run.diagnostics.size() >= kDiagnosticsKept) break;
      if (auto d = ParseDiagnosticLine(line)) run.diagnostics.push_back(std::move(*d));
    }
    if (m_observer) m_observer->RunOutput(run, chunk.text);
  }
}

void ToolRuns::Poll() {
  // Finish moves runs out of the active list, and an observer may start more.
  std::vector<ToolRun*> active;
  for (auto& run : m_active) active.push_back(run.get());
  for (ToolRun* run : active) {
    // A run past its limit is marked both timed out and stopped, and its entry is dropped. It is
    // not finished here; it ends through the normal Finish path once its process reports the end.
    if (run->timeLimitSeconds > 0 && !run->stopped &&
        run->process->Elapsed() > std::chrono::seconds(run->timeLimitSeconds)) {
      run->timedOut = true;
      run->stopped = true;
      DropEntry(*run);
      run->process->Stop();
    }
    // Output is taken after polling, so the last bytes of a run that just ended are read before
    // Finish.
    run->process->Poll();
    TakeOutput(*run);
    if (run->process->Finished()) Finish(*run);
  }
}

void ToolRuns::Finish(ToolRun& run) {
  // The last line, without a trailing newline, is only handed out when the splitter is finished,
  // so it is parsed here.
  if (auto last = run.lines.Finish()) {
    if (auto d = ParseDiagnosticLine(*last)) run.diagnostics.push_back(std::move(*d));
  }
  run.finished = true;
  run.exit = run.process->Status();
  run.elapsed = run.process->Elapsed();
  // Only a clean, unstopped exit is checked for output. A file that is absent, or whose stamp
  // equals the one taken at start, counts as no new output.
  if (run.exit.Success() && !run.stopped) {
    const FileStamp after = StampOf(run.outputPath);
    run.outputMissing = !after.exists || after == run.outputBefore;
  }
  run.process.reset();
  if (run.Failed()) DropEntry(run);

  SourceRunState& state = m_states[run.source];
  // Only the source's latest run may set its state; a run replaced by a newer one leaves it as it
  // is.
  if (state.runId == run.id) {
    state.state = run.Failed() ? RunState::Failed : RunState::Done;
    state.firstError.clear();
    if (run.Failed()) {
      const auto error = std::find_if(run.diagnostics.begin(), run.diagnostics.end(),
                                      [](const Diagnostic& d) { return d.severity == Severity::Error; });
      // The first error diagnostic is preferred. A failure with no error message, such as a
      // signal, falls back to FailureReason.
      state.firstError = error != run.diagnostics.end() ? error->text : FailureReason(run);
    }
  }

  // The run's ownership moves to m_finished before its slot in m_active is erased. The ToolRun
  // itself stays put, so the reference given to the observer is valid.
  const auto it = std::find_if(m_active.begin(), m_active.end(), [&](const auto& r) { return r.get() == &run; });
  ToolRun& finished = *m_finished.emplace(run.id, std::move(*it)).first->second;
  m_active.erase(it);
  if (m_observer) m_observer->RunFinished(finished);
}

// Removes one matching entry and clears pendingEntry, so a second call for the same run does
// nothing.
void ToolRuns::DropEntry(ToolRun& run) {
  if (run.pendingEntry.empty()) return;
  auto& pending = m_ws.PendingList();
  const auto it = std::find(pending.begin(), pending.end(), run.pendingEntry);
  if (it != pending.end()) pending.erase(it);
  run.pendingEntry.clear();
}

void ToolRuns::Wait(int timeoutMs) const {
  std::vector<const ToolProcess*> processes;
  for (const auto& run : m_active) processes.push_back(run->process.get());
  WaitForActivity(processes, timeoutMs);
}

std::vector<int> ToolRuns::WaitDescriptors() const {
  std::vector<int> fds;
  for (const auto& run : m_active) {
    const std::vector<int> own = run->process->WaitDescriptors();
    fds.insert(fds.end(), own.begin(), own.end());
  }
  return fds;
}

bool ToolRuns::AnyUnwatched() const {
  return std::any_of(m_active.begin(), m_active.end(),
                     [](const auto& run) { return run->process->WaitDescriptors().empty(); });
}

// Active runs are searched linearly, then finished runs by id.
const ToolRun* ToolRuns::Find(int id) const {
  for (const auto& run : m_active) {
    if (run->id == id) return run.get();
  }
  const auto it = m_finished.find(id);
  return it == m_finished.end() ? nullptr : it->second.get();
}

bool ToolRuns::IsRunning(std::string_view pendingEntry) const {
  return std::any_of(m_active.begin(), m_active.end(),
                     [&](const auto& run) { return run->pendingEntry == pendingEntry; });
}

// Stops the active run that owns the entry. With no such run, for instance a finished run's entry
// not yet joined, the entry is removed from the pending list directly.
void ToolRuns::Forget(const std::string& pendingEntry) {
  for (auto& run : m_active) {
    if (run->pendingEntry != pendingEntry) continue;
    run->stopped = true;
    DropEntry(*run);
    run->process->Stop();
    return;
  }
  auto& pending = m_ws.PendingList();
  const auto it = std::find(pending.begin(), pending.end(), pendingEntry);
  if (it != pending.end()) pending.erase(it);
}

// An unknown id, or a run already stopped, is left alone.
void ToolRuns::Stop(int id) {
  for (auto& run : m_active) {
    if (run->id != id || run->stopped) continue;
    run->stopped = true;
    DropEntry(*run);
    run->process->Stop();
    return;
  }
}

const ToolRun* ToolRuns::NoteJoinWarnings(const std::string& pendingEntry, const std::string& file,
                                          const std::vector<std::string>& warnings) {
  if (warnings.empty()) return nullptr;
  // A run that ended well keeps its entry; the latest such run's results joined.
  ToolRun* run = nullptr;
  // m_finished is ordered by id, so walking it in reverse finds the newest matching run first. A
  // failed run's entry was already dropped, but Failed is checked as well.
  for (auto it = m_finished.rbegin(); it != m_finished.rend() && !run; ++it) {
    if (it->second->pendingEntry == pendingEntry && !it->second->Failed()) run = it->second.get();
  }
  if (!run) return nullptr;
  for (const std::string& warning : warnings) {
    run->output += "warning: " + warning + "\n";
    // The warning has no position, so line and column are 0.
    run->diagnostics.push_back({file, 0, 0, Severity::Warning, warning});
  }
  run->joinWarnings += static_cast<int>(warnings.size());
  SourceRunState& state = m_states[run->source];
  if (state.runId == run->id) {
    state.state = RunState::Warned;
    state.firstError = warnings.front();
  }
  return run;
}

void ToolRuns::NoteUpToDate(const std::string& source) {
  const auto it = m_states.find(source);
  // A running source keeps its state, since that run's end will set it.
  if (it != m_states.end() && it->second.state != RunState::Running) m_states.erase(it);
}

SourceRunState ToolRuns::StateOf(const std::string& source) const {
  const auto it = m_states.find(source);
  return it == m_states.end() ? SourceRunState{} : it->second;
}

std::string RunOutcomeText(const ToolRun& run) {
  const std::string name = ExtractFileName(run.source);
  // Indexed by RunKind's order: Compile, Assemble, Convert.
  const char* const going[] = {" compiling", " assembling", " converting"};
  const char* const done[] = {" compiled", " assembled", " converted"};
  const auto kind = static_cast<std::size_t>(run.kind);
  if (!run.finished) return name + going[kind];
  if (!run.Failed())
    return name + done[kind] +
           (run.joinWarnings > 0 ? ", " + Count(run.joinWarnings, "warning", "warnings") : std::string());
  std::string text = name + " failed: " + FailureReason(run);
  if (const int errors = run.ErrorCount(); errors > 0) text += ", " + Count(errors, "error", "errors");
  return text;
}

std::optional<Diagnostic> FailureDiagnostic(const ToolRun& run, const std::string& sourcePath) {
  // A stopped run or one with its own error messages already shows why it failed, so no diagnostic
  // is made for it.
  if (!run.Failed() || run.stopped || run.ErrorCount() > 0) return std::nullopt;
  const std::string tool = run.kind == RunKind::Compile   ? "the compiler"
                           : run.kind == RunKind::Convert ? "the LLVM to ASSM converter"
                                                          : "the assembler";
  std::string why;
  if (run.toolNotSet) why = run.startFailure;
  else if (!run.startFailure.empty()) why = tool + " could not start: " + run.command.program + ": " + run.startFailure;
  else if (run.timedOut) why = tool + " timed out after " + std::to_string(run.timeLimitSeconds) + " s";
  else if (run.exit.signal != 0) why = tool + " was ended by signal " + std::to_string(run.exit.signal);
  else if (run.exit.code != 0) why = tool + " failed with exit code " + std::to_string(run.exit.code) + " and no error message";
  else why = tool + " wrote no new " + run.outputPath;
  return Diagnostic{sourcePath, 0, 0, Severity::Error, ExtractFileName(run.source) + ": " + why};
}

std::string RunEndLine(const ToolRun& run, int ended, int total) {
  std::string line;
  if (total > 0) line = "[" + std::to_string(ended) + "/" + std::to_string(total) + "] ";
  line += RunOutcomeText(run);
  // A run that never started has no elapsed time to show.
  if (run.startFailure.empty()) line += " (" + Seconds(run.elapsed) + " s)";
  return line;
}

std::string RunHeaderText(const ToolRun& run) {
  char time[16] = "";
  std::tm local{};
  // The time is left empty when the local time cannot be had; "HH:MM:SS" fits the 16 bytes.
  if (LocalTime(run.startedAt, local)) std::strftime(time, sizeof time, "%H:%M:%S", &local);
  return std::string(time) + "  " + run.command.commandLine;
}

std::string RunReasonText(const ToolRun& run) {
  return run.reason.empty() ? std::string() : ExtractFileName(run.source) + ": " + run.reason;
}

std::string RunFooterText(const ToolRun& run) {
  // Follows the same order of causes as FailureReason, adding the elapsed time where a run
  // actually ran.
  if (!run.finished) return "running";
  if (run.toolNotSet) return "failed: " + run.startFailure;
  if (!run.startFailure.empty()) return "failed: cannot start \"" + run.command.program + "\": " + run.startFailure;
  if (run.timedOut) return "failed: timed out after " + std::to_string(run.timeLimitSeconds) + " s";
  if (run.stopped) return "stopped after " + Seconds(run.elapsed) + " s";
  if (run.exit.signal != 0)
    return "failed: ended by signal " + std::to_string(run.exit.signal) + " after " + Seconds(run.elapsed) + " s";
  if (run.exit.code != 0) return "failed with exit code " + std::to_string(run.exit.code);
  if (run.outputMissing) return "failed: finished in " + Seconds(run.elapsed) + " s but wrote no new " + run.outputPath;
  if (run.joinWarnings > 0) return "finished with warnings in " + Seconds(run.elapsed) + " s";
  return "finished in " + Seconds(run.elapsed) + " s";
}

}  // namespace vornel
