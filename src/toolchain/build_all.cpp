#include "toolchain/build_all.h"

#include <algorithm>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "platform/paths.h"
#include "project/workspace.h"
#include "text/error.h"
#include "toolchain/compile_stamp.h"
#include "toolchain/pending_entry.h"
#include "toolchain/pending_poll.h"

namespace vornel {

BuildAll::BuildAll(Workspace& workspace, ToolRuns& runs, const PendingPoll& poll, int maxParallel)
    : BuildAll(workspace, runs, poll, BuildOptions{maxParallel, false, false, {}, {}}) {}

BuildAll::BuildAll(Workspace& workspace, ToolRuns& runs, const PendingPoll& poll, BuildOptions options)
    : m_ws(workspace), m_runs(runs), m_poll(poll), m_options(std::move(options)) {
  const ProjectTree& tree = workspace.Tree();
  // One file may be listed by two spellings ("hello.c", "./hello.c", its full path).
  const auto fileOf = [](const std::string& path) {
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    return (absolute.empty() ? std::filesystem::path(path) : absolute).lexically_normal().string();
  };
  // Every LLVM file goes to the project's folder under its source's file name, so two
  // sources of one name in different folders would overwrite each other's result.
  // By output: the file that compiles to it, and the source's text as listed.
  std::unordered_map<std::string, std::pair<std::string, std::string>> sourceOfOutput;
  // A file listed twice with one configuration is built once: a second run of it
  // would stop the first.
  std::unordered_set<std::string> planned;
  for (NodeKind kind : {nkCSource, nkAssmSource}) {
    const int count = tree.Count();
    for (int i = 0; i < count; ++i) {
      const TreeNode* node = tree.NodeAt(i);
      if (node->Kind() != kind) continue;
      const std::string file = fileOf(node->Text());
      if (!planned.insert(std::to_string(kind) + '\0' + file + '\0' + std::to_string(node->Tag())).second) continue;
      Item item;
      item.kind = kind == nkCSource ? RunKind::Compile : RunKind::Assemble;
      item.source = node->Text();
      item.tag = node->Tag();
      if (kind == nkCSource) {
        const std::string output = LlvmOutputPath(workspace, item.source);
        const auto [first, isNew] = sourceOfOutput.emplace(output, std::pair(file, item.source));
        if (!isNew) {
          // Refused before any run starts; the build fails as for a failed run.
          m_failures.push_back({item.source, first->second.first == file
                                                 ? "is listed with two configurations that both compile to " + output
                                                 : "compiles to " + output + " as " + first->second.second +
                                                       " does; rename one of them"});
          item.ended = item.joined = true;
        }
      }
      m_items.push_back(std::move(item));
    }
  }
}

void BuildAll::Step() {
  if (Done()) return;
  NoteEnds();
  NoteJoins();
  if (m_failures.empty() || m_options.keepGoing) StartMore();
  // A run that cannot start ends at once: look again before deciding.
  NoteEnds();
  NoteJoins();
  Finish();
}

void BuildAll::NoteEnds() {
  for (Item& item : m_items) {
    if (item.runId == 0 || item.ended) continue;
    const ToolRun* run = m_runs.Find(item.runId);
    if (run && !run->finished) continue;
    item.ended = true;
    ++m_ended;
    if (!run || run->Failed()) {
      m_failures.push_back({item.source, run ? RunOutcomeText(*run) : "the run was lost"});
      item.joined = true;
    } else {
      item.entry = run->pendingEntry;
      if (m_options.incremental && item.kind == RunKind::Compile) {
        std::string error;
        if (!WriteCompileStamp(run->outputPath, run->command, &error))
          m_warnings.push_back("cannot stamp " + run->outputPath + ": " + error + "; it will be compiled again");
      }
    }
  }
}

void BuildAll::NoteJoins() {
  const std::vector<std::string>& list = m_ws.PendingList();
  const std::unordered_set<std::string> pending(list.begin(), list.end());
  for (Item& item : m_items) {
    if (!item.ended || item.joined) continue;
    if (!pending.count(item.entry)) {
      item.joined = true;
      NoteHarvest(item);
      continue;
    }
    const std::string failure = m_poll.JoinFailure(item.entry);
    if (!failure.empty()) {
      m_failures.push_back({item.source, failure});
      item.joined = true;
    }
  }
}

// What an assembler run's harvest left out is said; a build that needs every
// object fails on it, as the process file would for an object it cannot read.
void BuildAll::NoteHarvest(const Item& item) {
  if (item.kind != RunKind::Assemble) return;
  const JoinOutcome* joined = m_poll.Joined(item.entry);
  if (!joined) return;
  const std::string name = ExtractFileName(item.source);
  for (const std::string& warning : joined->warnings) m_warnings.push_back(name + ": " + warning);
  if (joined->incomplete && m_options.missingObjects == MissingObjects::kRefuse)
    m_failures.push_back({item.source, "objects of its object list were left out"});
}

// An up-to-date compile's output joins through the pending list as a run's
// would, without a run.
bool BuildAll::SkipUpToDate(Item& item) {
  if (!m_options.incremental || item.kind != RunKind::Compile) return false;
  const std::string output = LlvmOutputPath(m_ws, item.source);
  if (!CompileIsUpToDate(item.source, output, CLangCommand(m_ws, item.source, true))) {
    RemoveCompileStamp(output);
    return false;
  }
  item.upToDate = true;
  item.ended = true;
  item.entry = CompilerPendingEntry(output, item.tag);
  auto& pending = m_ws.PendingList();
  std::erase_if(pending, [&](const std::string& e) { return ParsePendingEntry(e).path == output; });
  pending.push_back(item.entry);
  m_upToDate.push_back(item.source);
  if (m_options.onUpToDate) m_options.onUpToDate(item.source);
  return true;
}

void BuildAll::StartMore() {
  const int maxParallel = m_options.maxParallel;
  while (m_next < m_items.size() && (maxParallel <= 0 || m_started - m_ended < maxParallel)) {
    Item& item = m_items[m_next++];
    if (item.ended || SkipUpToDate(item)) continue;
    item.runId = m_runs.Start(item.kind, item.source, item.tag, m_options.incremental).id;
    m_runIds.push_back(item.runId);
    ++m_started;
  }
}

void BuildAll::Finish() {
  for (const Item& item : m_items) {
    if ((item.runId != 0 || item.upToDate) && !item.joined) return;
  }
  if (m_options.keepGoing && m_next < m_items.size()) return;
  if (!m_failures.empty()) {
    m_state = State::Failed;
    return;
  }
  if (m_next < m_items.size()) return;
  m_processFile = CreateProcessFile(m_ws, m_options.missingObjects);
  if (m_processFile.written) {
    m_warnings.insert(m_warnings.end(), m_processFile.warnings.begin(), m_processFile.warnings.end());
    m_state = State::Succeeded;
  } else {
    m_failures.push_back({{}, ProcessFileStatusText(m_processFile)});
    m_state = State::Failed;
  }
}

std::string BuildFailureText(const BuildFailure& failure) {
  if (failure.source.empty()) return failure.reason;
  const std::string name = ExtractFileName(failure.source);
  return failure.reason.starts_with(name) ? failure.reason : name + ": " + failure.reason;
}

std::string BuildAll::StatusText() const {
  switch (m_state) {
    case State::Running:
      return "Building: " + std::to_string(m_ended) + " of " + std::to_string(Planned()) + " runs ended";
    case State::Succeeded:
      return "Build finished. " + ProcessFileStatusText(m_processFile);
    case State::Failed:
      break;
  }
  int runs = 0;
  for (const BuildFailure& failure : m_failures) runs += failure.source.empty() ? 0 : 1;
  if (runs == 0) return "Build failed: " + (m_failures.empty() ? std::string() : m_failures.front().reason);
  return "Build failed: " + std::to_string(runs) + " of " + std::to_string(Planned()) +
         (Planned() == 1 ? " run" : " runs") + " failed; no process file written";
}

void RunBuildToEnd(BuildAll& build, Workspace& workspace, ToolRuns& runs, PendingPoll& poll,
                   const std::function<void(const std::string&)>& onJoinError) {
  build.Step();
  while (!build.Done()) {
    runs.Wait(200);
    runs.Poll();
    for (;;) {
      try {
        const PollResult joined = poll.TmrTimer(workspace);
        if (!joined.handled) break;
        runs.NoteJoinWarnings(joined.entry, joined.listPath, joined.warnings);
      } catch (const VornelError& error) {
        if (onJoinError) onJoinError(error.what());
      }
    }
    build.Step();
  }
}

}  // namespace vornel
