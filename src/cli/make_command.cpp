/*
 * Runs "vornel make": the given options become MakeArgs, the project is opened, and several checks
 * refuse to build before anything runs. Those checks cover empty C compiler options, installed
 * data, an unwritable project folder and a process file outside the folder. Then exactly one path
 * is taken: --compdb-only writes compile_commands.json, -n prints a plan, or the build lock is
 * taken and a BuildAll is driven to its end through ToolRuns, with a RunPrinter watching each run.
 * After the build, warnings and left-out objects are reported, the project is saved if asked, and
 * a JSON or text summary is written. The exit code comes from the build's state, a caught stop
 * signal and the save's outcome.
 */
#include "cli/make_command.h"

#include <algorithm>

#include <array>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "cli/json_writer.h"
#include "cli/make_status.h"
#include "cli/project_command.h"
#include "cli/text_escape.h"
#include "formats/project_file.h"
#include "platform/build_lock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "project/project_outputs.h"
#include "platform/process_launcher.h"
#include "platform/stat_cache.h"
#include "platform/terminal.h"
#include "project/workspace.h"
#include "text/error.h"
#include "toolchain/build_all.h"
#include "toolchain/compile_database.h"
#include "toolchain/pending_poll.h"
#include "toolchain/tool_runs.h"

namespace vornel {

namespace {

// Help text for make only; the exit codes it lists are the ones RunMakeCommand returns. 130, 143
// and 129 are 128 plus the POSIX numbers of SIGINT (2), SIGTERM (15) and SIGHUP (1).
void WriteMakeHelp(std::ostream& out) {
  out << "\nCompiles every C source that is not up to date, assembles every ASSM source,\n"
         "takes in their results and writes the process file. Exit codes: 0 the process\n"
         "file was written (or was up to date: \"no work to do\"), 1 a run failed or it\n"
         "was not written (an earlier one stays), or another build of the project is\n"
         "running, 2 wrong usage; 130, 143, 129 stopped by SIGINT, SIGTERM, SIGHUP (every\n"
         "run is ended first).\n";
}

// The whole text must be a decimal int of at least 1. "4" gives 4, while "4x" fails because ptr
// stops before end. "0" and "-3" fail the value < 1 test. "", "+3" and a value too big for int
// fail in from_chars.
std::optional<int> ParsePositive(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value < 1) return std::nullopt;
  return value;
}

// Used as the validator of -j and --timeout, so a bad value is a usage error before ParseMakeArgs
// reads it.
bool IsPositive(std::string_view text) { return ParsePositive(text).has_value(); }

// Exact, case-sensitive match; "Auto" is refused.
bool IsColorWhen(std::string_view text) { return text == "auto" || text == "always" || text == "never"; }

// ParseMakeArgs matches these options by their long names as strings, so renaming one here means
// changing its test there too.
constexpr Option kMakeOptions[] = {
    WithHelp(kSettingsOption,
             "the manager settings file to read (tools, instruction sets);\n"
             "by default the one the window uses. It is never written."),
    {.name = "jobs",
     .shortName = 'j',
     .valueName = "N",
     .help = "at most N runs at once (default: one per processor)",
     .needs = "-j needs a number of runs, 1 or more",
     .accepts = IsPositive,
     .helpNames = HelpNames::kShort},
    {.name = "timeout",
     .valueName = "SECONDS",
     .help = "end a run that takes longer; it fails \"timed out\" (default: no limit)",
     .needs = "--timeout needs a number of seconds, 1 or more",
     .accepts = IsPositive},
    {.name = "compdb-only", .help = "only write compile_commands.json (for clangd and other editors)"},
    {.name = "wait", .help = "wait for another build of the project to end instead of failing"},
    {.name = "verbose", .shortName = 'v', .help = "print each command as it starts"},
    {.name = "explain", .help = "say why each run runs before it starts, and why the process file is written"},
    {.name = "dry-run",
     .shortName = 'n',
     .help = "print what would run and why; run nothing and write nothing",
     .helpNames = HelpNames::kShort},
    {.name = "quiet", .shortName = 'q', .help = "print only failures and the summary"},
    {.name = "color",
     .valueName = "WHEN",
     .help = "colour failures: auto (on a terminal, unless NO_COLOR is set),\nalways or never",
     .needs = "--color takes auto, always or never",
     .accepts = IsColorWhen,
     .helpJoinsValue = true},
    {.name = "keep-going", .shortName = 'k', .help = "try every run even after one failed", .helpNames = HelpNames::kLong},
    {.name = "allow-missing", .help = "write the process file even when object files cannot be read"},
    {.name = "save", .help = "write the project file back with the results"},
    WithHelp(kJsonOption, "one JSON summary on standard output; progress goes to standard error"),
    {.name = "launcher",
     .valueName = "PROGRAM",
     .help = "put PROGRAM before the compiler (such as distcc); \"\" for none",
     .needs = "--launcher needs a program"},
};

}  // namespace

// Ties the command's name and usage line to its runner, help writer and option table;
// ParseMakeArgs passes it to the shared parser.
const Command kMakeCommand = {"make", "FILE.project [OPTIONS]",
                              "Compile, assemble and write the process file (options: vornel help make)",
                              RunMakeCommand, WriteMakeHelp, kMakeOptions};

namespace {

// Gives the word used in JSON "kind". Assemble breaks out to the final return, which also gives
// every path a return value.
const char* RunKindName(RunKind kind) {
  switch (kind) {
    case RunKind::Compile: return "compile";
    case RunKind::Convert: return "convert";
    case RunKind::Assemble: break;
  }
  return "assemble";
}

// The three words --color accepts.
enum class ColorWhen { Auto, Always, Never };

// The parsed make options. project keeps the shared project-command fields (the file, --json,
// --help and every given option in order).
struct MakeArgs {
  ProjectCommandArgs project;
  int jobs = 0;  // 0: one per processor
  int timeoutSeconds = 0;  // 0: no limit
  bool wait = false;
  bool compdbOnly = false;
  bool explain = false;
  bool dryRun = false;
  Verbosity verbosity = Verbosity::Normal;
  ColorWhen color = ColorWhen::Auto;
  bool keepGoing = false;
  bool allowMissing = false;
  bool save = false;
  // nullopt leaves the launcher from the settings; a given value, even "", replaces it.
  std::optional<std::string> launcher;
};

// Reads the arguments; on a usage problem reports it and returns nullopt.
std::optional<MakeArgs> ParseMakeArgs(const std::vector<std::string>& args, std::ostream& err) {
  // The shared parser reports its own usage errors, so nullopt here only passes the failure on.
  std::optional<ProjectCommandArgs> project = ParseProjectCommandArgs(kMakeCommand, args, err);
  if (!project) return std::nullopt;
  MakeArgs parsed;
  // In the order given, so the last of -v and -q holds; the values were checked when read.
  for (const GivenOption& given : project->given.options) {
    const std::string_view name = given.option->name;
    if (name == "keep-going") {
      parsed.keepGoing = true;
    } else if (name == "allow-missing") {
      parsed.allowMissing = true;
    } else if (name == "save") {
      parsed.save = true;
    } else if (name == "compdb-only") {
      parsed.compdbOnly = true;
    } else if (name == "wait") {
      parsed.wait = true;
    } else if (name == "explain") {
      parsed.explain = true;
    } else if (name == "dry-run") {
      parsed.dryRun = true;
    } else if (name == "verbose") {
      parsed.verbosity = Verbosity::Verbose;
    } else if (name == "quiet") {
      parsed.verbosity = Verbosity::Quiet;
    } else if (name == "color") {
      // The value was checked against auto, always and never, so the last branch is "auto".
      parsed.color = given.value == "always" ? ColorWhen::Always
                     : given.value == "never" ? ColorWhen::Never
                                              : ColorWhen::Auto;
    } else if (name == "timeout") {
      // value_or(0) never takes effect for a checked value; 0 stays "no limit".
      parsed.timeoutSeconds = ParsePositive(given.value).value_or(0);
    } else if (name == "jobs") {
      // As with timeout; 0 would make DefaultJobLimit pick one run per processor.
      parsed.jobs = ParsePositive(given.value).value_or(0);
    } else if (name == "launcher") {
      parsed.launcher = given.value;
    }
  }
  // Moved only after the loop, which still reads project->given.options.
  parsed.project = std::move(*project);
  return parsed;
}

// always and never decide alone. With auto, a NO_COLOR set to a non-empty value turns colour off
// (an empty one counts as unset), and otherwise standard output must be a terminal whose TERM is
// not "dumb".
bool UseColor(ColorWhen when) {
  if (when != ColorWhen::Auto) return when == ColorWhen::Always;
  const char* noColor = std::getenv("NO_COLOR");
  if (noColor && *noColor) return false;
  const char* term = std::getenv("TERM");
  return StdoutIsTerminal() && !(term && std::string_view(term) == "dumb");
}

// Reports each line as its own error; Finish yields a last line that had no newline, so "a\nb"
// reports both "a" and "b".
void ReportLines(std::string_view text, std::ostream& err) {
  LineSplitter lines;
  for (const std::string& line : lines.Feed(text)) ReportError(line, err);
  if (auto last = lines.Finish()) ReportError(*last, err);
}

// One object per run that actually ran, so upToDate is always false here. exitCode is null when
// the run failed to start or was ended by a signal, and signal is null otherwise. A run killed by
// signal 9 gives exitCode null and signal 9.
void WriteRunJson(JsonWriter& json, const Workspace& workspace, const ToolRun& run) {
  json.BeginObject();
  json.Key("source").String(run.source);
  json.Key("label").String(SourceLabel(workspace, run.source));
  json.Key("kind").String(RunKindName(run.kind));
  json.Key("upToDate").Bool(false);
  json.Key("reason").String(run.reason);
  json.Key("command").String(run.command.commandLine);
  json.Key("failed").Bool(run.Failed());
  json.Key("outcome").String(RunOutcomeText(run));
  json.Key("exitCode");
  if (run.startFailure.empty() && run.exit.signal == 0)
    json.NumberText(std::to_string(run.exit.code));
  else
    json.Null();
  json.Key("signal");
  if (run.exit.signal != 0)
    json.Number(static_cast<std::uint64_t>(run.exit.signal));
  else
    json.Null();
  json.Key("durationMs").Number(static_cast<std::uint64_t>(run.elapsed.count()));
  json.Key("output").String(run.Output());
  json.Key("diagnostics").BeginArray();
  for (const Diagnostic& d : run.diagnostics) {
    json.BeginObject();
    json.Key("file").String(d.file);
    json.Key("line").Number(static_cast<std::uint64_t>(d.line));
    json.Key("column").Number(static_cast<std::uint64_t>(d.column));
    json.Key("severity").String(SeverityName(d.severity));
    json.Key("text").String(d.text);
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
}

// build is a reference to the BuildAll in RunMakeCommand, which outlives it. savedPath is set only
// when SaveProject returned, and saveError only when it threw.
struct MakeOutcome {
  const BuildAll& build;
  std::optional<std::string> savedPath;
  std::string saveError;
  bool saveWrote = false;  // false: the file held the project already
};

// The --json report; standard output holds nothing else, as progress went to standard error.
void WriteMakeJson(std::ostream& out, const Workspace& workspace, const ToolRuns& runs, const MakeOutcome& outcome) {
  const BuildAll& build = outcome.build;
  JsonWriter json(out);
  json.BeginObject();
  // Same test as the exit code: a failed save makes succeeded false even after a good build.
  json.Key("succeeded").Bool(build.GetState() == BuildAll::State::Succeeded && outcome.saveError.empty());
  json.Key("processFile");
  if (build.ProcessFile().written)
    json.String(build.ProcessFile().path);
  else
    json.Null();
  json.Key("processFileSize");
  if (build.ProcessFile().written)
    json.Number(build.ProcessFile().size);
  else
    json.Null();
  json.Key("processFileReason");
  // With no work to do, or no reason given, the reason is null rather than an empty string.
  if (build.NoWork() || build.ProcessReason().empty())
    json.Null();
  else
    json.String(build.ProcessReason());
  json.Key("processFileChange");
  if (build.ProcessFile().written)
    json.String(build.ProcessFile().changeLine);
  else
    json.Null();
  json.Key("leftOut").BeginArray();
  for (const std::string& path : build.ProcessFile().skipped) json.String(path);
  json.EndArray();
  json.Key("runs").BeginArray();
  // Ran runs first in RunIds order, then up-to-date items as short objects; an id that Find no
  // longer knows is skipped.
  for (int id : build.RunIds()) {
    if (const ToolRun* run = runs.Find(id)) WriteRunJson(json, workspace, *run);
  }
  for (const BuildItem& item : build.Items()) {
    if (!item.upToDate) continue;
    json.BeginObject();
    json.Key("source").String(item.source);
    json.Key("label").String(SourceLabel(workspace, item.source));
    json.Key("kind").String(RunKindName(item.kind));
    json.Key("upToDate").Bool(true);
    json.EndObject();
  }
  json.EndArray();
  json.Key("failures").BeginArray();
  for (const BuildFailure& failure : build.Failures()) {
    json.BeginObject();
    json.Key("source");
    // A failure not tied to one source has an empty source, written as null.
    if (failure.source.empty())
      json.Null();
    else
      json.String(failure.source);
    json.Key("reason").String(failure.reason);
    json.EndObject();
  }
  json.EndArray();
  json.Key("warnings").BeginArray();
  for (const std::string& warning : build.Warnings()) json.String(warning);
  json.EndArray();
  json.Key("notes").BeginArray();
  for (const std::string& note : build.Notes()) json.String(note);
  json.EndArray();
  json.Key("saved");
  if (outcome.savedPath)
    json.String(*outcome.savedPath);
  else
    json.Null();
  // Present only when the save threw; absent otherwise.
  if (!outcome.saveError.empty()) json.Key("saveError").String(outcome.saveError);
  json.EndObject();
  out << '\n';
}

// Counts only runs that ended without failure, by kind; kinds other than Compile and Convert count
// as assembled. The converted column appears only when some item is a Convert. With 3 compiles
// passed, 1 failed, 2 up to date and no converts, it prints "Summary: 3 compiled, 2 up to date, 0
// assembled, 1 failed", where failed counts build.Failures().
void WriteSummary(std::ostream& out, std::ostream& err, const BuildAll& build, const ToolRuns& runs, bool explain) {
  int compiled = 0;
  int converted = 0;
  int assembled = 0;
  for (int id : build.RunIds()) {
    const ToolRun* run = runs.Find(id);
    if (!run || run->Failed()) continue;
    ++(run->kind == RunKind::Compile ? compiled : run->kind == RunKind::Convert ? converted : assembled);
  }
  const bool converts = std::any_of(build.Items().begin(), build.Items().end(),
                                    [](const BuildItem& item) { return item.kind == RunKind::Convert; });
  const int failed = static_cast<int>(build.Failures().size());
  // No work prints only that line, without counts or notes.
  if (build.NoWork()) {
    out << "no work to do\n";
    return;
  }
  out << "Summary: " << compiled << " compiled, " << build.UpToDate().size() << " up to date, "
      << (converts ? std::to_string(converted) + " converted, " : std::string()) << assembled << " assembled, "
      << failed << " failed\n";
  for (const std::string& note : build.Notes()) out << DisplaySafe(note) << '\n';
  // Success goes to out; the failure path below writes to err.
  if (build.GetState() == BuildAll::State::Succeeded) {
    if (explain && build.ProcessFile().written)
      out << "explain: " << DisplaySafe(ExtractFileName(build.ProcessFile().path)) << ": "
          << DisplaySafe(build.ProcessReason()) << '\n';
    out << DisplaySafe(ProcessFileStatusText(build.ProcessFile())) << '\n';
    out << DisplaySafe(build.ProcessFile().changeLine) << '\n';
    return;
  }
  // A refused process file explains itself in the status; run failures are listed.
  ReportLines(build.StatusText(), err);
  for (const BuildFailure& failure : build.Failures()) {
    // Source-less failures are left out here; the status text above carries them.
    if (!failure.source.empty()) ReportLines("  " + BuildFailureText(failure), err);
  }
}

// -n: what a build would run and why, and whether it would write the
// process file; nothing is run, locked or written.
int DryRun(const Workspace& workspace, const MakeArgs& parsed, StatCache& files, std::ostream& out, std::ostream& err) {
  // Plans with the same incremental and missing-objects rules as the real build. It uses the
  // StatCache filled by the load, so it sees the sources as the load did.
  const MissingObjects missing = parsed.allowMissing ? MissingObjects::kLeaveOut : MissingObjects::kRefuse;
  BuildOptions options;
  options.incremental = true;
  options.missingObjects = missing;
  options.files = &files;
  const BuildPlan plan = PlanBuild(workspace, options);
  std::string processReason;
  // With runs pending the reason is fixed. Otherwise ProcessFileReason is asked only when the tree
  // holds binary nodes; an empty reason prints no "would write" line.
  if (plan.toRun > 0)
    processReason = "sources would run";
  else if (workspace.Tree().CountKind(nkBinary) > 0)
    processReason = ProcessFileReason(workspace, plan.state, missing);
  // When ProcessNameRefusal objects, the name comes from the settings' process name; otherwise it
  // is the file name of the project's process file output path.
  const std::string processName = ProcessNameRefusal(workspace)
                                      ? workspace.Settings().processName + ".process"
                                      : ExtractFileName(ProjectOutputPath(workspace, ProjectOutput::kProcessFile));
  if (parsed.project.json) {
    JsonWriter json(out);
    json.BeginObject();
    json.Key("dryRun").Bool(true);
    json.Key("runs").BeginArray();
    for (const BuildItem& item : plan.items) {
      // Up-to-date items and items the plan marked failed are not listed as runs; the plan's
      // refusals go under failures.
      if (item.upToDate || item.state == ItemState::Failed) continue;
      json.BeginObject();
      json.Key("source").String(item.source);
      json.Key("label").String(SourceLabel(workspace, item.source));
      json.Key("kind").String(item.kind == RunKind::Compile ? "compile" : "assemble");
      json.Key("reason").String(item.reason);
      json.EndObject();
    }
    json.EndArray();
    json.Key("processFileReason");
    if (processReason.empty())
      json.Null();
    else
      json.String(processReason);
    json.Key("failures").BeginArray();
    for (const BuildFailure& failure : plan.refused) {
      json.BeginObject();
      json.Key("source").String(failure.source);
      json.Key("reason").String(failure.reason);
      json.EndObject();
    }
    json.EndArray();
    json.EndObject();
    out << '\n';
  } else {
    for (const BuildItem& item : plan.items) {
      if (item.upToDate || item.state == ItemState::Failed) continue;
      out << (item.kind == RunKind::Compile ? "would compile " : "would assemble ") << SourceLabel(workspace, item.source)
          << ": " << DisplaySafe(item.reason) << '\n';
      // With -v, each compile also shows its command line.
      if (parsed.verbosity == Verbosity::Verbose && item.kind == RunKind::Compile)
        out << "  " << DisplaySafe(item.command.commandLine) << '\n';
    }
    if (!processReason.empty())
      out << "would write " << DisplaySafe(processName) << ": " << DisplaySafe(processReason) << '\n';
    else if (plan.toRun == 0 && plan.refused.empty())
      out << "no work to do\n";
    for (const BuildFailure& failure : plan.refused) ReportError("cannot build " + BuildFailureText(failure), err);
  }
  // Any refusal gives exit 1, even when other sources would run.
  return plan.refused.empty() ? kExitOk : kExitFailure;
}

}  // namespace

int RunMakeCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const std::optional<MakeArgs> parsed = ParseMakeArgs(args, err);
  // Usage problems were already reported by the parser; exit 2.
  if (!parsed) return kExitUsage;
  if (parsed->project.help) {
    WriteCommandHelp(kMakeCommand, out);
    return kExitOk;
  }
  Workspace workspace;
  // What the load sees of the sources, the build's plan takes as it is.
  StatCache files;
  // Fills workspace and the StatCache; any non-zero code from the open is passed through as is.
  if (const int code = OpenProjectForCommand(kMakeCommand, parsed->project, workspace, err, &files); code != kExitOk)
    return code;
  // Set before any plan or run reads the tools, so --launcher applies to every compile of this
  // make.
  if (parsed->launcher) workspace.Tools.CLangLauncher = *parsed->launcher;
  // Checked only when the tree holds C sources; a project with only assembler sources goes on.
  if (workspace.Tree().CountKind(nkCSource) > 0 && workspace.Tools.CLangParams.empty()) {
    // The window offers no compile then; a compile without "-o" would write elsewhere.
    ReportError("the C compiler's options are empty (\"CLang parameters\" in the settings file)", err);
    return kExitFailure;
  }

  // The installed sample is the program's own, for root too.
  if (const std::string refusal = InstalledDataRefusal(workspace.ProjectDir(), InstalledDataDir()); !refusal.empty()) {
    ReportError(refusal, err);
    return kExitFailure;
  }
  // Every output lands in the project folder: an installed sample, say, is
  // refused before any run rather than failing source by source.
  if (!CanWriteInto(workspace.ProjectDir())) {
    // The message carries strerror(errno) as the write check left it.
    ReportError(FormatMessage("cannot write into the project folder \"%s\": %s; copy the project to a folder you may "
                              "write first (cp -r)",
                              {workspace.ProjectDir(), std::strerror(errno)}),
                err);
    return kExitFailure;
  }

  // Its process file, and with --save its project file, would land outside
  // the project folder: refused before any run.
  if (const std::optional<std::string> refusal = ProcessNameRefusal(workspace); refusal && !parsed->compdbOnly) {
    ReportError(*refusal, err);
    return kExitFailure;
  }

  // Checked before -n, so --compdb-only with -n still writes the database. It returns before the
  // lock, so nothing else is built or written.
  if (parsed->compdbOnly) {
    std::string error;
    if (!WriteCompileDatabase(workspace, &error)) {
      ReportError("cannot write " + CompileDatabasePath(workspace) + ": " + error, err);
      return kExitFailure;
    }
    out << "Written: " << DisplaySafe(CompileDatabasePath(workspace)) << '\n';
    return kExitOk;
  }

  // Before the lock, so a dry run never waits for or blocks another build.
  if (parsed->dryRun) return DryRun(workspace, *parsed, files, out, err);

  // One build of a project at a time: a second one would take the first one's
  // half-written results for its own.
  const std::string projectFile = BuiltProjectFile(workspace);
  const std::string lockPath = ProjectOutputPath(workspace, ProjectOutput::kBuildLock);
  // --wait is passed on, so Acquire may wait for the other build instead of refusing.
  BuildLock lock = BuildLock::Acquire(lockPath, parsed->wait);
  // A non-empty Error means the lock itself could not be taken. Otherwise another build holds it,
  // and its pid is named. Both give exit 1.
  if (!lock.Held()) {
    if (!lock.Error().empty())
      ReportError("cannot lock " + lockPath + ": " + lock.Error(), err);
    else
      ReportError(BuildLockedText(projectFile, lock.HolderPid()), err);
    return kExitFailure;
  }

  // With --json standard output is kept for the one JSON object, so run lines go to standard
  // error.
  std::ostream& progress = parsed->project.json ? err : out;
  const bool statusLine =
      UseStatusLine(StdoutIsTerminal(), parsed->verbosity, parsed->project.json, std::getenv("TERM"));
  // Columns are asked for only when a status line is drawn; 0 leaves FitStatus's lines
  // unshortened.
  RunPrinter printer(workspace, progress, parsed->verbosity, UseColor(parsed->color), statusLine,
                     statusLine ? TerminalColumns() : 0);
  ProcessLauncher launcher;
  // ToolRuns starts each run through launcher and tells printer when it starts and ends.
  ToolRuns runs(workspace, launcher);
  runs.SetObserver(&printer);
  // 0 (no --timeout) means no limit.
  runs.SetTimeLimit(parsed->timeoutSeconds);
  PendingPoll poll;
  poll.SetRuns(&runs);

  // Lives until the function returns, so a signal caught during the build or while the process
  // file is written is still seen below; Caught() is the signal's number, 0 when none came.
  const StopSignals stopSignals;
  // DefaultJobLimit gets 0 when -j was not given, meaning one run per processor.
  BuildAll build(workspace, runs, poll,
                 BuildOptions{
                     .maxParallel = DefaultJobLimit(parsed->jobs),
                     .keepGoing = parsed->keepGoing,
                     .incremental = true,
                     .rebuildAll = false,
                     // As with "vornel build": a script must not take a file that lacks objects for a whole one.
                     .missingObjects = parsed->allowMissing ? MissingObjects::kLeaveOut : MissingObjects::kRefuse,
                     .onUpToDate = [&printer](const std::string& source) { printer.UpToDate(source); },
                     // After a wait for another build, files may have changed since the load.
                     .files = parsed->wait ? nullptr : &files,
                     .fileClock = {},
                 });
  // The plan's run count becomes M in each "[N/M]" line, so it must be set before the first run
  // ends.
  printer.SetTotal(build.ToRun());
  printer.SetExplain(parsed->explain);
  // Each error message first clears the status line so it does not land on it; the last lambda
  // lets the build stop once a signal was caught.
  RunBuildToEnd(
      build, workspace, runs, poll,
      [&](const std::string& message) {
        printer.ClearStatus();
        ReportError(message, err);
      },
      [] { return StopSignals::Caught() != 0; });
  // Ends the status line before warnings, summary or "stopped" are printed.
  printer.EndStatus();
  // A signal that came while the process file was written (no run left to
  // stop) still ends make as stopped; the file, replaced in one step, is whole.
  if (build.GetState() == BuildAll::State::Stopped || StopSignals::Caught() != 0) {
    out.flush();
    err << "stopped\n";
    err.flush();
    // out is flushed before "stopped" so lines on a shared terminal keep their order. The code is
    // 128 plus the signal, so SIGINT (2) gives 130.
    return 128 + StopSignals::Caught();
  }
  // Printed after EndStatus so no warning lands on the status line.
  for (const std::string& warning : build.Warnings()) ReportError("warning: " + warning, err);
  ReportLeftOutObjects(build.ProcessFile(), err);

  // The save below runs whether or not the build succeeded.
  MakeOutcome outcome{build, std::nullopt, {}, false};
  if (parsed->save) {
    try {
      // SaveProject returns false when the file already held the project, which prints "Project
      // unchanged". savedPath is set only after it returned without throwing.
      outcome.saveWrote = SaveProject(workspace);
      outcome.savedPath = ProjectFilePath(workspace);
    } catch (const VornelError& error) {
      outcome.saveError = error.what();
    }
  }

  if (parsed->project.json) {
    WriteMakeJson(out, workspace, runs, outcome);
  } else {
    WriteSummary(out, err, build, runs, parsed->explain);
    if (outcome.savedPath)
      out << (outcome.saveWrote ? "Project saved: " : "Project unchanged: ") << DisplaySafe(*outcome.savedPath) << '\n';
  }
  // A save error goes to err in both modes; the JSON also holds it as saveError.
  if (!outcome.saveError.empty()) ReportError(outcome.saveError, err);
  // Same condition as the JSON "succeeded", so the report and the exit code agree.
  const bool ok = build.GetState() == BuildAll::State::Succeeded && outcome.saveError.empty();
  return ok ? kExitOk : kExitFailure;
}

}  // namespace vornel
