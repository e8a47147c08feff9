#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vornel {

// Which of an option's names its help shows; the others are read all the same.
enum class HelpNames { kBoth, kLong, kShort };

// One option of a command: how it is read, and the line its help and the man
// page give it. A command's options are a table of these.
struct Option {
  std::string_view name = {};  // the long form without its dashes; may be empty
  char shortName = 0;          // the letter of the short form; 0 for none
  std::string_view valueName = {};  // empty for an option that takes no value
  // The help's text; each '\n' continues it on a line of its own in the column.
  std::string_view help = {};
  // The problem reported when the value is missing or refused.
  std::string_view needs = {};
  // Whether a value is taken; null takes any, the empty one too.
  bool (*accepts)(std::string_view value) = nullptr;
  HelpNames helpNames = HelpNames::kBoth;
  bool helpJoinsValue = false;  // shown as --name=VALUE rather than --name VALUE

  bool TakesValue() const { return !valueName.empty(); }
};

// One option as given, with its value ("" for one that takes none).
struct GivenOption {
  const Option* option;
  std::string value;
};

// The arguments of a command read against its options.
struct ParsedArgs {
  std::vector<std::string> operands;
  std::vector<GivenOption> options;  // in the order given
  bool help = false;                 // --help or -h: nothing after it was read
  // What was wrong, without the usage; nothing else is then meaningful.
  std::optional<std::string> problem;

  bool Has(std::string_view name) const;
  // The value given last for the option, if it was given.
  std::optional<std::string> Last(std::string_view name) const;
};

// Reads "--name VALUE", "--name=VALUE", "-x", "-xVALUE" and "-x VALUE" as the
// table declares them; "--" ends the options, and "-" and every argument not
// starting with '-' are operands. A value is the next argument whatever it
// holds. --help and -h end the reading. The problem is an option not in the
// table ("unknown option 'ARG'", a value joined to one that takes none
// included) or a value missing or refused (the option's needs).
ParsedArgs ReadArgs(std::span<const Option> options, const std::vector<std::string>& args);

// The option that arg names exactly when it takes no value, or null.
const Option* FindFlag(std::span<const Option> options, std::string_view arg);

// The names as the help shows them: "-v, --verbose", "-j N", "--color=WHEN".
std::string HelpSynopsis(const Option& option);

// Every name the option is read under, dashes included: "-v", "--verbose".
std::vector<std::string> OptionNames(const Option& option);

// The names the help shows, dashes included.
std::vector<std::string> HelpOptionNames(const Option& option);

// "Options:" and one row per option with help, its text in one column.
void WriteOptionsHelp(std::span<const Option> options, std::ostream& out);

}  // namespace vornel
