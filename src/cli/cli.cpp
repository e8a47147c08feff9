/*
 * Entry of the vornel tool. RunCli wraps Dispatch and turns any escaped exception into exit code
 * 1. Dispatch sends the first argument to help, to version, or to the command of that name in
 * kCommands, handing it only the arguments after the name. WriteHelp builds the general help from
 * the same table, so every listed command is also dispatchable.
 */
#include "cli/cli.h"

#include <algorithm>
#include <exception>
#include <string_view>

#include "cli/add_command.h"
#include "cli/build_command.h"
#include "cli/command.h"
#include "cli/diff_command.h"
#include "cli/edit_commands.h"
#include "cli/inspect_command.h"
#include "cli/make_command.h"
#include "cli/project_command.h"
#include "cli/tree_command.h"

#ifndef VORNEL_VERSION
#error "VORNEL_VERSION must be set by the build"
#endif

namespace vornel {

namespace {

// Every command of the tool; a new command is one more line here.
constexpr const Command* kCommands[] = {
    &kInspectCommand,
    &kDiffCommand,
    &kBuildCommand,
    &kTreeCommand,
    &kMakeCommand,
    &kNewCommand,
    &kAddCommand,
    &kRemoveCommand,
    &kSetCommand,
    &kExcludeCommand,
    &kIncludeCommand,
    &kCleanCommand,
};

// The options given in place of a command.
constexpr Option kToolOptions[] = {
    {.name = "help", .shortName = 'h', .helpNames = HelpNames::kLong},
    {.name = "version"},
};

// Linear search with an exact name match; nullptr tells the caller to report an unknown command.
const Command* FindCommand(std::string_view name) {
  for (const Command* command : kCommands)
    if (command->name == name) return command;
  return nullptr;
}

void WriteHelp(std::ostream& out) {
  std::string options;
  // The tool options are joined with " | " into the second usage line.
  for (const Option& option : kToolOptions) options += (options.empty() ? "" : " | ") + HelpSynopsis(option);
  out << "usage: vornel COMMAND [ARGUMENTS]\n"
         "       vornel "
      << options
      << "\n"
         "\n"
         "Commands:\n";
  std::vector<std::pair<std::string, std::string_view>> rows;
  for (const Command* command : kCommands) {
    std::string synopsis(command->name);
    if (!command->arguments.empty()) synopsis += ' ' + std::string(command->arguments);
    rows.emplace_back(synopsis, command->summary);
  }
  rows.emplace_back("help [COMMAND]", "Show this help, or the usage of one command");
  // Every summary starts three spaces past the longest synopsis. Example: with a longest synopsis
  // of 20 characters, one of 4 is followed by 19 spaces.
  std::size_t width = 0;
  for (const auto& row : rows) width = std::max(width, row.first.size());
  for (const auto& [synopsis, summary] : rows)
    out << "  " << synopsis << std::string(width - synopsis.size() + 3, ' ') << summary << '\n';
  out << "\n"
         "Settings file: "
      << DefaultSettingsPath()
      << "\n"
         "  the window's too; --settings FILE names another. Relative paths in it are taken\n"
         "  from its folder, those in a project file from the project's folder.\n"
         "\n"
         "Exit codes: 0 done, 1 the input is invalid or cannot be read, 2 wrong usage.\n";
}

// With no arguments it writes the whole help to out; with one known command it writes that
// command's help. Anything else writes the error and the whole help to err and exits with 2.
int RunHelp(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    WriteHelp(out);
    return kExitOk;
  }
  const Command* command = args.size() == 1 ? FindCommand(args[0]) : nullptr;
  if (command == nullptr) {
    ReportError(args.size() == 1 ? "unknown command '" + args[0] + "'" : "help takes at most one command", err);
    WriteHelp(err);
    return kExitUsage;
  }
  WriteCommandHelp(*command, out);
  return kExitOk;
}

int Dispatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    ReportError("no command given", err);
    WriteHelp(err);
    return kExitUsage;
  }
  const std::string& name = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  // The first argument is also matched against the tool options, so "vornel help" and the --help
  // option both reach RunHelp.
  const Option* option = FindFlag(kToolOptions, name);
  if (name == "help" || (option && option->name == "help")) return RunHelp(rest, out, err);
  if (option && option->name == "version") {
    out << VersionText() << '\n';
    return kExitOk;
  }
  const Command* command = FindCommand(name);
  if (command == nullptr) {
    // A leading '-' makes the message speak of an option rather than a command.
    ReportError((name.starts_with('-') ? "unknown option '" : "unknown command '") + name + "'", err);
    WriteHelp(err);
    return kExitUsage;
  }
  return command->run(rest, out, err);
}

}  // namespace

std::span<const Command* const> Commands() { return kCommands; }

std::span<const Option> ToolOptions() { return kToolOptions; }

std::string VersionText() { return "vornel (VornelManager) " VORNEL_VERSION; }

// Any exception gives exit code 1 with its message on err.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Commands report their own expected failures; this is the last stop for
  // anything else, such as running out of memory.
  try {
    return Dispatch(args, out, err);
  } catch (const std::exception& e) {
    ReportError(e.what(), err);
    return kExitFailure;
  }
}

}  // namespace vornel
