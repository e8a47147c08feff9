#include "cli/make_command.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <unistd.h>
#include <optional>
#include <thread>

#include "cli/json_writer.h"
#include "cli/project_command.h"
#include "cli/text_escape.h"
#include "formats/project_file.h"
#include "platform/process_launcher.h"
#include "project/workspace.h"
#include "text/error.h"
#include "toolchain/build_all.h"
#include "toolchain/pending_poll.h"
#include "toolchain/tool_runs.h"

namespace vornel {

namespace {

void WriteMakeHelp(std::ostream& out) {
  out << "\nCompiles every C source that is not up to date, assembles every ASSM source,\n"
         "takes in their results and writes the process file. Exit codes: 0 the process\n"
         "file was written, 1 a run failed or it was not written (an earlier one stays),\n"
         "2 wrong usage.\n"
         "\nOptions:\n"
         "  --settings FILE      the manager settings file to read (tools, instruction sets);\n"
         "                       by default the one the window uses. It is never written.\n"
         "  -j N                 at most N runs at once (default: one per processor)\n"
         "  --keep-going         try every run even after one failed\n"
         "  --allow-missing      write the process file even when object files cannot be read\n"
         "  --save               write the project file back with the results\n"
         "  --json               one JSON summary on standard output; progress goes to standard error\n"
         "  --launcher PROGRAM   put PROGRAM before the compiler (such as distcc); \"\" for none\n";
}

}  // namespace

const Command kMakeCommand = {"make", "FILE.project [OPTIONS]",
                              "Compile, assemble and write the process file (options: vornel help make)",
                              RunMakeCommand, WriteMakeHelp};

namespace {

struct MakeArgs {
  ProjectCommandArgs project;
  int jobs = 0;  // 0: one per processor
  bool keepGoing = false;
  bool allowMissing = false;
  bool save = false;
  std::optional<std::string> launcher;
};

std::optional<int> ParseJobs(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value < 1) return std::nullopt;
  return value;
}

// Reads the arguments; on a usage problem reports it and returns nullopt.
std::optional<MakeArgs> ParseMakeArgs(const std::vector<std::string>& args, std::ostream& err) {
  MakeArgs parsed;
  // Read here, as make also refuses an empty "--settings=".
  std::optional<std::string> settings;
  // The value of an option given as "--name VALUE" or "--name=VALUE".
  auto value = [&](std::size_t& i, const std::string& name) -> std::optional<std::string> {
    const std::string& arg = args[i];
    if (arg.size() > name.size() && arg.compare(0, name.size() + 1, name + "=") == 0)
      return arg.substr(name.size() + 1);
    if (i + 1 == args.size()) return std::nullopt;
    return args[++i];
  };
  auto isOption = [](const std::string& arg, const std::string& name) {
    return arg == name || arg.starts_with(name + "=");
  };
  const auto makeOption = [&](const std::vector<std::string>&, std::size_t& i) {
    const std::string& arg = args[i];
    if (arg == "--keep-going" || arg == "-k") {
      parsed.keepGoing = true;
    } else if (arg == "--allow-missing") {
      parsed.allowMissing = true;
    } else if (arg == "--save") {
      parsed.save = true;
    } else if (arg == "-j" || (arg.starts_with("-j") && arg.size() > 2) || isOption(arg, "--jobs")) {
      std::optional<std::string> text;
      if (arg.starts_with("--jobs"))
        text = value(i, "--jobs");
      else
        text = arg == "-j" ? (i + 1 < args.size() ? std::optional<std::string>(args[++i]) : std::nullopt)
                           : arg.substr(2);
      const std::optional<int> jobs = text ? ParseJobs(*text) : std::nullopt;
      if (!jobs) {
        UsageError(kMakeCommand, "-j needs a number of runs, 1 or more", err);
        return OptionTaken::kRefused;
      }
      parsed.jobs = *jobs;
    } else if (isOption(arg, "--settings") || isOption(arg, "--launcher")) {
      const bool isSettings = arg.starts_with("--settings");
      std::optional<std::string> text = value(i, isSettings ? "--settings" : "--launcher");
      if (!text || (isSettings && text->empty())) {
        UsageError(kMakeCommand, isSettings ? "--settings needs a file" : "--launcher needs a program", err);
        return OptionTaken::kRefused;
      }
      (isSettings ? settings : parsed.launcher) = *text;
    } else {
      return OptionTaken::kNotMine;
    }
    return OptionTaken::kTaken;
  };
  std::optional<ProjectCommandArgs> project = ParseProjectCommandArgs(kMakeCommand, args, true, err, makeOption);
  if (!project) return std::nullopt;
  parsed.project = std::move(*project);
  if (settings) parsed.project.settingsPath = std::move(settings);
  return parsed;
}

// A source as the output names it: below the project folder relative to it,
// elsewhere whole.
std::string SourceLabel(const Workspace& workspace, const std::string& source) {
  const std::string& dir = workspace.ProjectDir();
  const std::string label = !dir.empty() && source.starts_with(dir) ? source.substr(dir.size()) : source;
  return DisplaySafe(label);
}

void WriteLines(std::ostream& out, const std::string& prefix, std::string_view text) {
  LineSplitter lines;
  for (const std::string& line : lines.Feed(text)) out << prefix << DisplaySafe(line) << '\n';
  if (auto last = lines.Finish()) out << prefix << DisplaySafe(*last) << '\n';
}

// Prints each run whole once it has ended, so runs side by side never mix.
class RunPrinter : public ToolRunObserver {
 public:
  RunPrinter(const Workspace& workspace, std::ostream& out) : m_ws(workspace), m_out(out) {}
  void RunStarted(const ToolRun&) override {}
  void RunOutput(const ToolRun&, std::string_view) override {}
  void RunFinished(const ToolRun& run) override {
    const std::string prefix = SourceLabel(m_ws, run.source) + ": ";
    WriteLines(m_out, prefix, run.output);
    m_out << prefix << DisplaySafe(RunFooterText(run)) << '\n';
    m_out.flush();
  }
  void UpToDate(const std::string& source) {
    m_out << SourceLabel(m_ws, source) << ": up to date\n";
    m_out.flush();
  }

 private:
  const Workspace& m_ws;
  std::ostream& m_out;
};

void ReportLines(std::string_view text, std::ostream& err) {
  LineSplitter lines;
  for (const std::string& line : lines.Feed(text)) ReportError(line, err);
  if (auto last = lines.Finish()) ReportError(*last, err);
}

void WriteRunJson(JsonWriter& json, const Workspace& workspace, const ToolRun& run) {
  json.BeginObject();
  json.Key("source").String(run.source);
  json.Key("label").String(SourceLabel(workspace, run.source));
  json.Key("kind").String(run.kind == RunKind::Compile ? "compile" : "assemble");
  json.Key("upToDate").Bool(false);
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
  json.Key("output").String(run.output);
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

struct MakeOutcome {
  const BuildAll& build;
  std::optional<std::string> savedPath;
  std::string saveError;
};

void WriteMakeJson(std::ostream& out, const Workspace& workspace, const ToolRuns& runs, const MakeOutcome& outcome) {
  const BuildAll& build = outcome.build;
  JsonWriter json(out);
  json.BeginObject();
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
  json.Key("processFileChange");
  if (build.ProcessFile().written)
    json.String(build.ProcessFile().changeLine);
  else
    json.Null();
  json.Key("leftOut").BeginArray();
  for (const std::string& path : build.ProcessFile().skipped) json.String(path);
  json.EndArray();
  json.Key("runs").BeginArray();
  for (int id : build.RunIds()) {
    if (const ToolRun* run = runs.Find(id)) WriteRunJson(json, workspace, *run);
  }
  for (const std::string& source : build.UpToDate()) {
    json.BeginObject();
    json.Key("source").String(source);
    json.Key("label").String(SourceLabel(workspace, source));
    json.Key("kind").String("compile");
    json.Key("upToDate").Bool(true);
    json.EndObject();
  }
  json.EndArray();
  json.Key("failures").BeginArray();
  for (const BuildFailure& failure : build.Failures()) {
    json.BeginObject();
    json.Key("source");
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
  json.Key("saved");
  if (outcome.savedPath)
    json.String(*outcome.savedPath);
  else
    json.Null();
  if (!outcome.saveError.empty()) json.Key("saveError").String(outcome.saveError);
  json.EndObject();
  out << '\n';
}

void WriteSummary(std::ostream& out, std::ostream& err, const BuildAll& build, const ToolRuns& runs) {
  int compiled = 0;
  int assembled = 0;
  for (int id : build.RunIds()) {
    const ToolRun* run = runs.Find(id);
    if (!run || run->Failed()) continue;
    ++(run->kind == RunKind::Compile ? compiled : assembled);
  }
  const int failed = static_cast<int>(build.Failures().size());
  out << "Summary: " << compiled << " compiled, " << build.UpToDate().size() << " up to date, " << assembled
      << " assembled, " << failed << " failed\n";
  if (build.GetState() == BuildAll::State::Succeeded) {
    out << DisplaySafe(ProcessFileStatusText(build.ProcessFile())) << '\n';
    out << DisplaySafe(build.ProcessFile().changeLine) << '\n';
    return;
  }
  // A refused process file explains itself in the status; run failures are listed.
  ReportLines(build.StatusText(), err);
  for (const BuildFailure& failure : build.Failures()) {
    if (!failure.source.empty()) ReportLines("  " + BuildFailureText(failure), err);
  }
}

}  // namespace

int RunMakeCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const std::optional<MakeArgs> parsed = ParseMakeArgs(args, err);
  if (!parsed) return kExitUsage;
  if (parsed->project.help) {
    WriteCommandHelp(kMakeCommand, out);
    return kExitOk;
  }
  Workspace workspace;
  if (const int code = OpenProjectForCommand(kMakeCommand, parsed->project, workspace, err); code != kExitOk)
    return code;
  if (parsed->launcher) workspace.CLangLauncher = *parsed->launcher;
  if (workspace.Tree().CountKind(nkCSource) > 0 && workspace.CLangParams.empty()) {
    // The window offers no compile then; a compile without "-o" would write elsewhere.
    ReportError("the C compiler's options are empty (\"CLang parameters\" in the settings file)", err);
    return kExitFailure;
  }

  // Every output lands in the project folder: an installed sample, say, is
  // refused before any run rather than failing source by source.
  if (::access(workspace.ProjectDir().c_str(), W_OK) != 0) {
    ReportError(FormatMessage("cannot write into the project folder \"%s\": %s; copy the project to a folder you may "
                              "write first (cp -r)",
                              {workspace.ProjectDir(), std::strerror(errno)}),
                err);
    return kExitFailure;
  }

  std::ostream& progress = parsed->project.json ? err : out;
  RunPrinter printer(workspace, progress);
  ProcessLauncher launcher;
  ToolRuns runs(workspace, launcher);
  runs.SetObserver(&printer);
  PendingPoll poll;
  poll.SetRuns(&runs);

  BuildOptions options;
  options.maxParallel = parsed->jobs > 0 ? parsed->jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  options.keepGoing = parsed->keepGoing;
  options.incremental = true;
  // As with "vornel build": a script must not take a file that lacks objects for a whole one.
  options.missingObjects = parsed->allowMissing ? MissingObjects::kLeaveOut : MissingObjects::kRefuse;
  options.onUpToDate = [&printer](const std::string& source) { printer.UpToDate(source); };
  BuildAll build(workspace, runs, poll, std::move(options));
  RunBuildToEnd(build, workspace, runs, poll, [&](const std::string& message) { ReportError(message, err); });
  for (const std::string& warning : build.Warnings()) ReportError("warning: " + warning, err);
  ReportLeftOutObjects(build.ProcessFile(), err);

  MakeOutcome outcome{build, std::nullopt, {}};
  if (parsed->save) {
    try {
      SaveProject(workspace);
      outcome.savedPath = ProjectFilePath(workspace);
    } catch (const VornelError& error) {
      outcome.saveError = error.what();
    }
  }

  if (parsed->project.json) {
    WriteMakeJson(out, workspace, runs, outcome);
  } else {
    WriteSummary(out, err, build, runs);
    if (outcome.savedPath) out << "Project saved: " << DisplaySafe(*outcome.savedPath) << '\n';
  }
  if (!outcome.saveError.empty()) ReportError(outcome.saveError, err);
  const bool ok = build.GetState() == BuildAll::State::Succeeded && outcome.saveError.empty();
  return ok ? kExitOk : kExitFailure;
}

}  // namespace vornel
