#include <gtest/gtest.h>

#include <fstream>
#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "cli/cli.h"
#include "cli/command.h"

namespace vornel {
namespace {

using Names = std::set<std::string>;

std::vector<std::string> ManLines() {
  std::ifstream in(VORNEL_MAN_PAGE);
  EXPECT_TRUE(in) << VORNEL_MAN_PAGE;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The option names a line of roff shows: "\-\-keep\-going" is --keep-going.
Names OptionsIn(std::string line) {
  for (std::size_t at; (at = line.find("\\-")) != std::string::npos;) line.erase(at, 1);
  static const std::regex kName(R"((^|[\s\["|,])(--?[a-z][a-z-]*))");
  Names names;
  for (auto it = std::sregex_iterator(line.begin(), line.end(), kName); it != std::sregex_iterator(); ++it)
    names.insert((*it)[2]);
  return names;
}

// The lines of the section named, without its heading.
std::vector<std::string> Section(const std::vector<std::string>& lines, const std::string& name) {
  std::vector<std::string> section;
  bool in = false;
  for (const std::string& line : lines) {
    if (line.starts_with(".SH ")) in = line == ".SH " + name;
    else if (in) section.push_back(line);
  }
  return section;
}

// The synopsis gives each command a block of its own; the block of the
// options given in place of a command is keyed "".
std::map<std::string, Names> SynopsisOptions(const std::vector<std::string>& lines) {
  std::map<std::string, Names> blocks;
  std::string command;
  for (const std::string& line : Section(lines, "SYNOPSIS")) {
    if (line.starts_with(".B vornel")) {
      command = line == ".B vornel" ? "" : line.substr(std::string(".B vornel ").size());
      blocks[command];
    } else {
      blocks[command].merge(OptionsIn(line));
    }
  }
  return blocks;
}

// Each option the help shows is in the command's synopsis under a name the
// help gives it, and the synopsis names nothing the command does not read.
TEST(ManPage, EachCommandsSynopsisListsItsOptions) {
  const std::map<std::string, Names> synopsis = SynopsisOptions(ManLines());
  std::map<std::string, std::span<const Option>> tables{{"", ToolOptions()}};
  for (const Command* command : Commands()) tables[std::string(command->name)] = command->options;
  for (const auto& [command, options] : tables) {
    SCOPED_TRACE("vornel " + command);
    ASSERT_EQ(synopsis.count(command), 1u);
    const Names& shown = synopsis.at(command);
    Names read;
    for (const Option& option : options) {
      const std::vector<std::string> helpNames = HelpOptionNames(option);
      EXPECT_TRUE(std::ranges::any_of(helpNames, [&](const std::string& name) { return shown.contains(name); }))
          << helpNames.front();
      for (const std::string& name : OptionNames(option)) read.insert(name);
    }
    for (const std::string& name : shown) EXPECT_TRUE(read.contains(name)) << name;
  }
}

TEST(ManPage, TheOptionsSectionDescribesEveryNameAnOptionIsReadUnder) {
  const std::vector<std::string> options = Section(ManLines(), "OPTIONS");
  Names described;
  for (std::size_t i = 0; i + 1 < options.size(); ++i)
    if (options[i] == ".TP") described.merge(OptionsIn(options[i + 1]));

  Names read{"--help", "-h"};  // every command reads them
  const auto add = [&](std::span<const Option> table) {
    for (const Option& option : table)
      for (const std::string& name : OptionNames(option)) read.insert(name);
  };
  add(ToolOptions());
  for (const Command* command : Commands()) add(command->options);
  EXPECT_EQ(described, read);
}

}  // namespace
}  // namespace vornel
