#include "toolchain/build_all.h"

#include <algorithm>
#include <thread>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "formats/project_file.h"
#include "platform/file_stamp.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/stat_cache.h"
#include "project/generated_items.h"
#include "project/workspace.h"
#include "text/error.h"
#include "toolchain/compile_database.h"
#include "toolchain/compile_stamp.h"
#include "toolchain/object_list_harvest.h"
#include "toolchain/output_paths.h"
#include "toolchain/pending_entry.h"
#include "toolchain/pending_poll.h"

namespace vornel {

namespace {

// One file may be listed by two spellings ("hello.c", "./hello.c", its full
// path); a resolved path is already free of "." parts.
std::string FileOf(const std::string& resolved) {
  return resolved.find("..") == std::string::npos ? resolved
                                                  : std::filesystem::path(resolved).lexically_normal().string();
}

}  // namespace

BuildPlan PlanBuild(const Workspace& workspace, const BuildOptions& options) {
  BuildPlan plan;
  const ProjectTree& tree = workspace.Tree();
  CLangCommands commands(workspace, true);
  // Every LLVM file goes to the project's folder under its source's file name, so two
  // sources of one name in different folders would overwrite each other's result.
  // By output: the file that compiles to it, and the source's text as listed.
  std::unordered_map<std::string, std::pair<std::string, std::string>> sourceOfOutput;
  // A file listed twice with one configuration is built once: a second run of it
  // would stop the first.
  std::unordered_set<std::string> planned;
  const std::size_t sources = static_cast<std::size_t>(tree.CountKind(nkCSource) + tree.CountKind(nkAssmSource));
  sourceOfOutput.reserve(sources);
  planned.reserve(sources);
  if (std::string problem = OutputFolderProblem(workspace.Options().outputFolder); !problem.empty()) {
    plan.refused.push_back({{}, problem + " (\"Output folder\" in Project > Build options, [Build options] of " +
                                    ProjectFileForMessages(workspace) + ")"});
    return plan;
  }
  // A folder that is a link to elsewhere would carry the outputs out of the project.
  if (const std::string folder = OutputFolderPath(workspace); IsDirectory(folder)) {
    const auto real = RealPath(folder);
    const auto project = RealPath(workspace.ProjectDir());
    if (real && project && !IncludeTrailingDelimiter(*real).starts_with(IncludeTrailingDelimiter(*project))) {
      plan.refused.push_back({{}, "the output folder " + folder + " leads outside the project folder, to " + *real});
      return plan;
    }
  }
  // A generated file never replaces a file the user listed.
  std::unordered_map<std::string, std::string> listed;
  tree.ForEachNode([&](const TreeNode* node) {
    const NodeKind kind = node->Kind();
    if ((kind == nkCSource || kind == nkAssmSource || kind == nkBinary) && !node->Generated())
      listed.emplace(FileOf(workspace.ResolvedPath(node->Text())), node->Text());
  });
  const auto replaces = [&listed](const std::string& output) -> const std::string* {
    const auto it = output.find("..") == std::string::npos ? listed.find(output) : listed.find(FileOf(output));
    return it == listed.end() ? nullptr : &it->second;
  };
  StatCache ownFiles;
  StatCache& files = options.files ? *options.files : ownFiles;
  const bool incremental = options.incremental && !options.rebuildAll;
  const bool convert = !workspace.Tools.Llvm2AsmPath.empty();
  if (!convert && tree.CountKind(nkCSource) > 0)
    plan.notes.push_back("LLVM files are not converted: no LLVM to ASSM path is set (Settings > Settings)");
  // A project whose name is refused has no state of its own: everything runs.
  if (incremental && !ProcessNameRefusal(workspace))
    plan.state.Load(ProjectOutputPath(workspace, ProjectOutput::kBuildState));
  plan.items.reserve(convert ? 3 * sources : sources);
  // Up to date when the plan finds no reason to run; a step after one that runs runs too.
  const auto decide = [&](BuildItem& item, bool before, const std::function<std::string(OutputStamp*)>& reasonOf) {
    if (incremental) {
      OutputStamp* stamp = plan.state.Find(item.output);
      item.reason = before ? reasonOf(stamp) : "input changed: " + ExtractFileName(item.source) + " is made again";
      item.upToDate = item.reason.empty();
      // Written again when the build ends; the others' stamps are dropped then.
      if (item.upToDate) stamp->kept = true;
    } else {
      item.reason = options.rebuildAll ? "Rebuild all" : "no record of an earlier run";
    }
    if (!item.upToDate) ++plan.toRun;
  };
  const std::string& projectDir = workspace.ProjectDir();
  // As LlvmOutputPath places them, the folder worked out once.
  const OutputBases outputBases(projectDir, workspace.Options().outputFolder);
  for (NodeKind kind : {nkCSource, nkAssmSource}) {
    for (const TreeNode* node : tree.NodesOfKind(kind)) {
      // A made ASSM source is assembled in its C source's chain, or not at all.
      if (node->Generated()) continue;
      // Kept in the project, out of the build.
      if (node->Excluded()) continue;
      const std::string resolved = workspace.ResolvedPath(node->Text());
      const std::string file = FileOf(resolved);
      std::string key = file;
      ((key += '\0') += kind == nkCSource ? 'c' : 'a') += std::to_string(node->Tag());
      if (!planned.insert(std::move(key)).second) continue;
      BuildItem item;
      item.kind = kind == nkCSource ? RunKind::Compile : RunKind::Assemble;
      item.source = node->Text();
      item.file = file;
      item.tag = node->Tag();
      // A FIFO or device would hold its tool until the time limit (or for ever); a missing
      // source is the tool's to name.
      if (const PathState& state = files.Of(resolved); state.present && !state.stamp.exists) {
        plan.refused.push_back({item.source, "not a regular file (a FIFO or device is not built)"});
        item.state = ItemState::Failed;
        plan.items.push_back(std::move(item));
        continue;
      }
      std::string asmPath;
      if (kind == nkCSource) {
        item.output = outputBases.Of(resolved) + ".llvm";
        item.command = commands.For(resolved, item.output, item.tag);
        // Also a refused compile's: compile_commands.json's key covers it.
        if (incremental) item.commandHash = CommandHash(item.command);
        if (!item.command.error.empty()) {
          plan.refused.push_back({item.source, item.command.error});
          item.state = ItemState::Failed;
          plan.items.push_back(std::move(item));
          continue;
        }
        std::vector<std::string> outputs{item.output, DependencyFilePath(item.output)};
        if (convert) {
          asmPath = ConvertedAsmPath(workspace, FileOf(item.output));
          const std::string log = ChangeFileExt(asmPath, ".log");
          outputs.insert(outputs.end(), {asmPath, log, ObjectListPath(log)});
        }
        const std::string* replaced = nullptr;
        std::string replacing;
        for (const std::string& output : outputs) {
          if ((replaced = replaces(output))) {
            replacing = output;
            break;
          }
        }
        if (replaced) {
          plan.refused.push_back({item.source, "its output " + replacing + " would replace " + *replaced +
                                                   ", which the project lists; rename one of them or set an output "
                                                   "folder (Project > Build options)"});
          item.state = ItemState::Failed;
          plan.items.push_back(std::move(item));
          continue;
        }
        const auto [first, isNew] = sourceOfOutput.emplace(item.output, std::pair(file, item.source));
        if (!isNew) {
          // Refused before any run starts; the build fails as for a failed run.
          plan.refused.push_back({item.source, first->second.first == file
                                                   ? "is listed with two configurations that both compile to " + item.output
                                                   : "compiles to " + item.output + " as " + first->second.second +
                                                         " does; rename one of them"});
          item.state = ItemState::Failed;
          plan.items.push_back(std::move(item));
          continue;
        }
      } else {
        item.output = AssemblerLogPath(workspace, item.source);
      }
      decide(item, true, [&](OutputStamp* stamp) {
        return item.kind == RunKind::Compile
                   ? CompileRunReason(item.output, item.commandHash, stamp, plan.state, files, projectDir)
                   : AssembleRunReason(item.output, CommandHash(AssemblerCommand(workspace, item.source)), stamp,
                                       plan.state, files, projectDir);
      });
      const bool chained = kind == nkCSource && convert;
      const std::string llvm = FileOf(item.output);
      const bool compiled = item.upToDate;
      const std::string madeFrom = item.source;
      const NodeTag tag = item.tag;
      plan.items.push_back(std::move(item));
      if (!chained) continue;

      // The conversion of its LLVM file, then the assembly of what that writes.
      BuildItem conversion;
      conversion.kind = RunKind::Convert;
      conversion.source = llvm;
      conversion.file = llvm;
      conversion.tag = tag;
      conversion.output = asmPath;
      conversion.madeFrom = madeFrom;
      conversion.after = static_cast<int>(plan.items.size()) - 1;
      const ToolCommand converter = ConverterCommand(workspace, llvm, asmPath, tag);
      if (!converter.error.empty()) {
        // Refused before any run starts, as a compile's options that do not split.
        plan.refused.push_back({madeFrom, converter.error});
        continue;
      }
      conversion.commandHash = CommandHash(converter);
      decide(conversion, !incremental || compiled, [&](OutputStamp* stamp) {
        return ConvertRunReason(asmPath, conversion.commandHash, stamp, plan.state, files, projectDir);
      });
      plan.items.back().next = static_cast<int>(plan.items.size());
      const bool asmUpToDate = conversion.upToDate;
      plan.items.push_back(std::move(conversion));

      BuildItem assembly;
      assembly.kind = RunKind::Assemble;
      assembly.source = asmPath;
      assembly.file = asmPath;
      assembly.output = AssemblerLogPath(workspace, asmPath);
      assembly.madeFrom = madeFrom;
      assembly.after = static_cast<int>(plan.items.size()) - 1;
      decide(assembly, !incremental || asmUpToDate, [&](OutputStamp* stamp) {
        return AssembleRunReason(assembly.output, CommandHash(AssemblerCommand(workspace, asmPath)), stamp,
                                 plan.state, files, projectDir);
      });
      plan.items.back().next = static_cast<int>(plan.items.size());
      plan.items.push_back(std::move(assembly));
    }
  }
  return plan;
}

namespace {

BuildOptions WithLimit(int maxParallel) {
  BuildOptions options;
  options.maxParallel = maxParallel;
  return options;
}

}  // namespace

BuildAll::BuildAll(Workspace& workspace, ToolRuns& runs, const PendingPoll& poll, int maxParallel)
    : BuildAll(workspace, runs, poll, WithLimit(maxParallel)) {}

BuildAll::BuildAll(Workspace& workspace, ToolRuns& runs, const PendingPoll& poll, BuildOptions options)
    : m_ws(workspace), m_runs(runs), m_poll(poll), m_options(std::move(options)) {
  BuildPlan plan = PlanBuild(workspace, m_options);
  m_items = std::move(plan.items);
  m_buildState = std::move(plan.state);
  if (!m_buildState.LoadProblem().empty())
    m_warnings.push_back("the build state " + m_buildState.LoadProblem() + "; every source runs again");
  m_failures = std::move(plan.refused);
  m_notes = std::move(plan.notes);
  m_toRun = plan.toRun;
  if (workspace.Tree().CountKind(nkCSource) > 0) WriteDatabase();
  // A run builds its own command; a hundred thousand kept here would weigh.
  for (BuildItem& item : m_items) item.command = ToolCommand{};
  // Joining results marks the project changed; what counts is whether it
  // differed from its files before.
  m_changedAtStart = workspace.Modified();
  JoinUpToDate();
  // What needs nothing before it, or only what is up to date, may start.
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    const BuildItem& item = m_items[i];
    if (item.state != ItemState::Waiting) continue;
    if (item.after < 0 || m_items[static_cast<std::size_t>(item.after)].upToDate) m_ready.push_back(i);
  }
}

// compile_commands.json, made again only when what it is made of or the file changed.
void BuildAll::WriteDatabase() {
  const std::string path = CompileDatabasePath(m_ws);
  const bool known = m_options.incremental && !m_options.rebuildAll;
  DatabaseStamp made;
  if (known) {
    made.key = CompileDatabaseKey(m_ws, m_items);
    made.file = StampOf(path);
    if (made.file.exists && made == m_buildState.Database()) return;
  }
  std::string error;
  if (!WriteCompileDatabase(m_ws, m_items, &error)) {
    m_warnings.push_back("cannot write " + path + ": " + error);
    return;
  }
  if (known) {
    made.file = StampOf(path);
    m_buildState.SetDatabase(made);
  }
}

// Up-to-date results join through the pending list as a run's would, without
// a run, in plan order with the others (see Release).
void BuildAll::JoinUpToDate() {
  std::unordered_set<std::string_view> outputs;
  for (BuildItem& item : m_items) {
    if (!item.upToDate || item.state != ItemState::Waiting) continue;
    item.entry = item.kind == RunKind::Compile   ? CompilerPendingEntry(item.output, item.tag)
                 : item.kind == RunKind::Convert ? ConverterPendingEntry(item.output, item.tag)
                                                 : AssemblerPendingEntry(item.output);
    // What a run would have noted: the source its result is made from.
    const std::string& madeFrom = item.kind == RunKind::Compile ? item.source : item.madeFrom;
    if (!madeFrom.empty()) m_ws.MadeFrom()[item.output] = madeFrom;
    item.state = ItemState::Ended;
    outputs.insert(item.output);
    m_upToDate.push_back(item.source);
    if (m_options.onUpToDate) m_options.onUpToDate(item.source);
  }
  if (outputs.empty()) return;
  auto& pending = m_ws.PendingList();
  std::erase_if(pending, [&](const std::string& e) { return outputs.count(ParsePendingEntry(e).path) != 0; });
  pending.reserve(pending.size() + m_upToDate.size());
  Release();
}

void BuildAll::Release() {
  // Items that will not start no longer hold up those behind them.
  const bool noMoreStarts = m_stopping || (!m_failures.empty() && !m_options.keepGoing);
  auto& pending = m_ws.PendingList();
  for (; m_released < m_items.size(); ++m_released) {
    BuildItem& item = m_items[m_released];
    if (item.state == ItemState::Running || (item.state == ItemState::Waiting && !noMoreStarts)) break;
    if (item.state != ItemState::Ended) continue;
    pending.push_back(item.entry);
    item.state = ItemState::Joining;
    m_joining.push_back(m_released);
  }
}

void BuildAll::Step() {
  if (Done()) return;
  NoteEnds();
  Release();
  NoteJoins();
  if (!m_stopping && (m_failures.empty() || m_options.keepGoing)) StartMore();
  // A run that cannot start ends at once: look again before deciding.
  NoteEnds();
  Release();
  NoteJoins();
  Finish();
  if (Done()) SaveState();
}

// Once, when the build ends however it ends: the stamps of the runs that
// ended well and of the outputs that were up to date.
void BuildAll::SaveState() {
  if (!m_options.incremental || !m_buildState.Changed()) return;
  if (const std::optional<std::string> refusal = ProcessNameRefusal(m_ws)) {
    m_warnings.push_back("the build state is not written: " + *refusal);
    return;
  }
  const std::string path = ProjectOutputPath(m_ws, ProjectOutput::kBuildState);
  std::string error;
  if (!m_buildState.Save(path, &error))
    m_warnings.push_back("cannot write " + path + ": " + error + "; every source will be run again");
}

void BuildAll::Stop() {
  if (Done() || m_stopping) return;
  m_stopping = true;
  for (std::size_t i : m_running) m_runs.Stop(m_items[i].runId);
}

void BuildAll::NoteEnds() {
  std::erase_if(m_running, [this](std::size_t i) {
    BuildItem& item = m_items[i];
    const ToolRun* run = m_runs.Find(item.runId);
    if (run && !run->finished) return false;
    ++m_ended;
    if (!run || run->Failed()) {
      // A stopped build lists no failures of the runs it stopped.
      if (!m_stopping || (run && run->timedOut))
        m_failures.push_back({item.source, run ? RunOutcomeText(*run) : "the run was lost"});
      item.state = ItemState::Failed;
      DropChain(item);
      return true;
    }
    item.entry = run->pendingEntry;
    item.state = ItemState::Ended;
    if (item.next >= 0) m_ready.push_front(static_cast<std::size_t>(item.next));
    if (m_options.incremental) {
      StampRun(m_buildState, run->outputPath, m_ws.ResolvedPath(item.source), CommandHash(run->command),
               item.kind == RunKind::Compile, ToolFolder(m_ws), item.start);
      item.start = {};
      // An older vornel's stamp beside the output, which this one does not read.
      (void)RemoveFile(OldCompileStampPath(run->outputPath));
    }
    return true;
  });
}

void BuildAll::NoteJoins() {
  if (m_joining.empty()) return;
  const std::vector<std::string>& list = m_ws.PendingList();
  // Entries leave the list as they join; while its length stays, none has, and
  // a failed join is looked up by entry.
  std::unordered_set<std::string_view> pending;
  // (An entry added as one left keeps the length: every few steps it is looked at anyway.)
  const bool lookAtList = list.size() != m_lastPendingSize || ++m_quietSteps % 16 == 0;
  m_lastPendingSize = list.size();
  if (lookAtList) pending.insert(list.begin(), list.end());
  std::erase_if(m_joining, [&](std::size_t i) {
    BuildItem& item = m_items[i];
    if (lookAtList && !pending.count(item.entry)) {
      item.state = ItemState::Done;
      NoteHarvest(item);
      return true;
    }
    const std::string failure = m_poll.JoinFailure(item.entry);
    if (failure.empty()) return false;
    m_failures.push_back({item.source, failure});
    item.state = ItemState::Failed;
    return true;
  });
}

// What an assembler run's harvest left out is said; a build that needs every
// object fails on it, as the process file would for an object it cannot read.
void BuildAll::NoteHarvest(const BuildItem& item) {
  if (item.kind != RunKind::Assemble) return;
  const JoinOutcome* joined = m_poll.Joined(item.entry);
  if (!joined) return;
  const std::string name = ExtractFileName(item.source);
  for (const std::string& warning : joined->warnings) m_warnings.push_back(name + ": " + warning);
  if (joined->incomplete) m_leftOut = true;
  if (joined->incomplete && m_options.missingObjects == MissingObjects::kRefuse)
    m_failures.push_back({item.source, "objects of its object list were left out"});
}

void BuildAll::DropChain(const BuildItem& item) {
  for (int next = item.next; next >= 0; next = m_items[static_cast<std::size_t>(next)].next) {
    BuildItem& waiting = m_items[static_cast<std::size_t>(next)];
    if (waiting.state != ItemState::Waiting) break;
    waiting.state = ItemState::Failed;
    // It will not run: the count of runs to end no longer holds it.
    if (!waiting.upToDate) --m_toRun;
  }
}

void BuildAll::StartMore() {
  const int maxParallel = m_options.maxParallel;
  while (!m_ready.empty() && (maxParallel <= 0 || static_cast<int>(m_running.size()) < maxParallel)) {
    const std::size_t index = m_ready.front();
    m_ready.pop_front();
    BuildItem& item = m_items[index];
    if (item.state != ItemState::Waiting) continue;
    if (m_options.incremental) {
      const std::int64_t now = m_options.fileClock ? m_options.fileClock() : FileClockNow();
      item.start = StampRunStart(m_ws.ResolvedPath(item.source), m_buildState.Find(item.output), m_buildState, now);
      // A chained step's input is the output of the run before it, just made and
      // vouched for by that run's exact stamp, not by the clock.
      if (item.after >= 0) {
        const BuildItem& before = m_items[static_cast<std::size_t>(item.after)];
        const OutputStamp* made = m_buildState.Find(before.output);
        const FileStamp input = StampOf(item.source);
        if (made && input.exists && input == made->output) item.start.inputs[item.source] = input;
      }
    }
    item.runId =
        m_runs.Start(item.kind, item.source, item.tag, m_options.incremental, true, item.reason, item.madeFrom).id;
    item.state = ItemState::Running;
    m_running.push_back(index);
    m_runIds.push_back(item.runId);
    ++m_started;
  }
}

void BuildAll::Finish() {
  if (!m_running.empty() || !m_joining.empty() || m_released < m_items.size()) return;
  if (m_stopping) {
    m_state = State::Stopped;
    return;
  }
  if (m_options.keepGoing && !m_ready.empty()) return;
  if (m_failures.empty() && !m_ready.empty()) return;
  const bool arranged = ArrangeGenerated();
  if (!m_failures.empty()) {
    m_state = State::Failed;
    return;
  }
  // "Create process file" needs a binary object; a build does not write a bare header either. The
  // compiles still succeeded, and the status says why no process file was written.
  const bool incremental = m_options.incremental && !m_options.rebuildAll;
  if (m_started == 0 && incremental && !m_changedAtStart && !arranged) {
    m_processReason = ProcessFileReason(m_ws, m_buildState, m_options.missingObjects, KnownOutputStamps());
    if (m_processReason.empty()) {
      m_noWork = true;
      m_processFile.path = ProcessFilePath(m_ws);
      m_state = State::Succeeded;
      return;
    }
  } else {
    m_processReason = m_options.rebuildAll ? "Rebuild all" : m_changedAtStart ? "the project has unsaved changes"
                                                                               : "sources were run";
  }
  // "Create process file" needs a binary object; a build does not write a bare header either. The
  // compiles still succeeded, and the status says why no process file was written.
  if (const std::optional<std::string> none = NoObjectRefusal(m_ws)) {
    m_processFile = ProcessFileResult{};
    m_processFile.path = ProcessNameRefusal(m_ws) ? m_ws.ProjectDir() : ProcessFilePath(m_ws);
    m_processFile.reason = *none;
    m_state = State::Succeeded;
    return;
  }
  // What it is made of, as the writing starts.
  std::vector<std::pair<std::string, FileStamp>> inputs;
  if (m_options.incremental) {
    const std::int64_t now = m_options.fileClock ? m_options.fileClock() : FileClockNow();
    inputs = ProcessFileInputStamps(m_ws, now);
  }
  m_processFile = CreateProjectProcessFile(m_ws, m_options.missingObjects);
  if (m_processFile.written) {
    m_warnings.insert(m_warnings.end(), m_processFile.warnings.begin(), m_processFile.warnings.end());
    if (m_options.incremental)
      m_buildState.SetProcess(StampOf(m_processFile.path), m_leftOut || !m_processFile.skipped.empty(), inputs);
    m_state = State::Succeeded;
  } else {
    m_failures.push_back({{}, ProcessFileStatusText(m_processFile)});
    m_state = State::Failed;
  }
}

// Once, as the build ends: what builds made stands in the order of its sources,
// whatever order the runs ended in, and what a removed source made leaves.
bool BuildAll::ArrangeGenerated() {
  if (m_arranged) return false;
  m_arranged = true;
  // What an excluded source made leaves too: it is not part of the image while the source is out of the build.
  std::vector<std::string_view> sources;
  sources.reserve(static_cast<std::size_t>(m_ws.Tree().CountKind(nkCSource)));
  std::unordered_set<std::string> excluded;
  m_ws.Tree().ForEachNode(nkCSource, [&](const TreeNode* node) {
    if (node->Excluded()) excluded.insert(node->Text());
    else sources.push_back(node->Text());
  });
  std::unordered_set<std::string> ofExcluded;
  if (!excluded.empty()) {
    m_ws.Tree().ForEachNode([&](const TreeNode* node) {
      if (node->Generated() && excluded.contains(node->MadeFrom())) ofExcluded.insert(node->Text());
    });
  }
  const GeneratedItemsResult result = OrderGeneratedItems(m_ws, sources);
  for (const std::string& removed : result.removed)
    m_notes.push_back(removed + (ofExcluded.contains(removed)
                                     ? " left the project: the source it was made from is excluded from the build"
                                     : " left the project: the source it was made from is no longer in it"));
  return !result.removed.empty() || result.reordered;
}

std::unordered_map<std::string_view, FileStamp> BuildAll::KnownOutputStamps() {
  std::unordered_map<std::string_view, FileStamp> known;
  known.reserve(m_items.size());
  for (const BuildItem& item : m_items) {
    if (!item.upToDate || item.kind != RunKind::Compile) continue;
    if (const OutputStamp* stamp = m_buildState.Find(item.output)) known.emplace(item.output, stamp->output);
  }
  return known;
}

namespace {

// The files a process file is made of, in a fixed order: the project file
// that was opened, the settings file, the instruction-set files, then every
// LLVM file and binary object in tree order.
std::vector<std::string> ProcessFileInputs(const Workspace& workspace, std::size_t* userFiles) {
  std::vector<std::string> paths;
  paths.push_back(BuiltProjectFile(workspace));
  if (!workspace.SettingsFile.empty()) paths.push_back(workspace.SettingsFile);
  for (const std::string& iset : workspace.ISetList()) paths.push_back(workspace.SettingsFilePath(iset));
  if (userFiles) *userFiles = paths.size();
  const auto isInput = [](NodeKind kind) { return kind == nkBinary || kind == nkLlvmFile; };
  for (const TreeNode* node : workspace.Tree().NodesOfKind(+isInput)) paths.push_back(workspace.ResolvedPath(node->Text()));
  return paths;
}

}  // namespace

std::vector<std::pair<std::string, FileStamp>> ProcessFileInputStamps(const Workspace& workspace, std::int64_t nowNs) {
  // A name that cannot name the files is refused when the file is written.
  if (ProcessNameRefusal(workspace)) return {};
  std::size_t userFiles = 0;
  std::vector<std::string> paths = ProcessFileInputs(workspace, &userFiles);
  std::vector<std::pair<std::string, FileStamp>> inputs;
  inputs.reserve(paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    FileStamp stamp = StampOf(paths[i]);
    // Files people edit may change again within the clock's tick unseen; the
    // objects are the runs' results, vouched for by their exact stamps.
    if (i < userFiles && !(stamp.modifiedNs < nowNs && stamp.changedNs < nowNs)) stamp = {};
    inputs.emplace_back(std::move(paths[i]), stamp);
  }
  return inputs;
}

std::string ProcessFileReason(const Workspace& workspace, const BuildState& state, MissingObjects missing,
                              const std::unordered_map<std::string_view, FileStamp>& known) {
  if (const auto refusal = ProcessNameRefusal(workspace)) return *refusal;
  const FileStamp made = StampOf(ProcessFilePath(workspace));
  if (!made.exists) return "output missing";
  const ProcessStamp& recorded = state.Process();
  if (!recorded.recorded) return "no record of an earlier run";
  if (made != recorded.file) return "output changed since its run";
  if (recorded.leftOut && missing == MissingObjects::kRefuse) return "objects were left out of it";
  const std::vector<std::string> paths = ProcessFileInputs(workspace, nullptr);
  const std::string_view dir = workspace.ProjectDir();
  const auto shown = [dir](std::string_view path) {
    return std::string(!dir.empty() && path.starts_with(dir) ? path.substr(dir.size()) : path);
  };
  for (std::size_t i = 0; i < paths.size() || i < recorded.inputs.size(); ++i) {
    if (i >= recorded.inputs.size()) return "input added: " + shown(paths[i]);
    const InputStamp& input = state.Input(recorded.inputs[i]);
    if (i >= paths.size()) return "input removed: " + shown(input.path);
    if (input.path != paths[i]) return "inputs changed: " + shown(paths[i]) + " in place of " + shown(input.path);
    const auto it = known.find(paths[i]);
    const FileStamp now = it != known.end() ? it->second : StampOf(paths[i]);
    if (!now.exists) return "input missing: " + shown(paths[i]);
    if (now != input.stamp) return "input changed: " + shown(paths[i]);
  }
  return {};
}

std::string BuildFailureText(const BuildFailure& failure) {
  if (failure.source.empty()) return failure.reason;
  const std::string name = ExtractFileName(failure.source);
  return failure.reason.starts_with(name) ? failure.reason : name + ": " + failure.reason;
}

std::string BuildAll::StatusText() const {
  switch (m_state) {
    case State::Running:
      return "Building: " + std::to_string(m_ended) + " of " + std::to_string(m_toRun) + " runs ended";
    case State::Succeeded:
      if (m_noWork) return "Build finished: no work to do";
      return "Build finished. " + ProcessFileStatusText(m_processFile);
    case State::Stopped:
      return "Build stopped: " + std::to_string(m_ended) + " of " + std::to_string(m_toRun) + " runs ended";
    case State::Failed:
      break;
  }
  int runs = 0;
  for (const BuildFailure& failure : m_failures) runs += failure.source.empty() ? 0 : 1;
  if (runs == 0) return "Build failed: " + (m_failures.empty() ? std::string() : m_failures.front().reason);
  return "Build failed: " + std::to_string(runs) + " of " + std::to_string(Planned()) +
         (Planned() == 1 ? " run" : " runs") + " failed; no process file written";
}

int DefaultJobLimit(int setting) {
  return setting > 0 ? setting : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

bool PrimeUpToDate(const BuildAll& build, PendingPoll& poll) {
  bool any = false;
  for (const BuildItem& item : build.Items()) {
    if (!item.upToDate || item.state != ItemState::Joining) continue;
    poll.NoteReady(item.entry);
    any = true;
  }
  return any;
}

void RunBuildToEnd(BuildAll& build, Workspace& workspace, ToolRuns& runs, PendingPoll& poll,
                   const std::function<void(const std::string&)>& onJoinError,
                   const std::function<bool()>& stopRequested) {
  PrimeUpToDate(build, poll);
  build.Step();
  while (!build.Done()) {
    if (stopRequested && stopRequested()) build.Stop();
    runs.Poll();
    // Results that are ready join while the runs go on, not after them.
    const int joined = poll.TakeReady(
        workspace,
        [&runs](const PollResult& result) {
          runs.NoteJoinWarnings(result.entry, result.listPath, result.warnings);
          return true;
        },
        onJoinError);
    build.Step();
    // With nothing running there is nothing to wait for: joins are ready now.
    if (!build.Done() && joined == 0 && runs.ActiveCount() > 0) runs.Wait(200);
  }
}

}  // namespace vornel
