/*
 * Reads a command's argument list against a table of Option records and turns that table into help
 * text. ReadArgs walks the arguments once. It splits operands from options, looks each option up
 * by long name or by letter, and gives it a value from the same argument or the next one. The
 * first problem or a help request ends the walk. ParsedArgs keeps the options in the order given,
 * so Has and Last can query them afterwards. WriteOptionsHelp measures every HelpSynopsis before
 * writing anything, so all help texts start in one shared column.
 */
#include "cli/options.h"

#include <algorithm>

namespace vornel {

namespace {

const Option* FindLong(std::span<const Option> options, std::string_view name) {
  // Options with no long name never match, so "--=x" (an empty name) is an unknown option rather
  // than a match.
  const auto it = std::ranges::find_if(options, [&](const Option& o) { return !o.name.empty() && o.name == name; });
  return it == options.end() ? nullptr : &*it;
}

const Option* FindShort(std::span<const Option> options, char letter) {
  // Options without a letter are skipped, so a 0 letter never matches one of them.
  const auto it = std::ranges::find_if(options, [&](const Option& o) { return o.shortName != 0 && o.shortName == letter; });
  return it == options.end() ? nullptr : &*it;
}

bool IsHelp(std::string_view arg) { return arg == "--help" || arg == "-h"; }

}  // namespace

bool ParsedArgs::Has(std::string_view name) const {
  return std::ranges::any_of(options, [&](const GivenOption& given) { return given.option->name == name; });
}

// Searching from the back returns the last occurrence: with "--settings a --settings b",
// Last("settings") gives "b". A flag that was given yields "".
std::optional<std::string> ParsedArgs::Last(std::string_view name) const {
  for (auto it = options.rbegin(); it != options.rend(); ++it)
    if (it->option->name == name) return it->value;
  return std::nullopt;
}

ParsedArgs ReadArgs(std::span<const Option> options, const std::vector<std::string>& args) {
  ParsedArgs parsed;
  bool optionsDone = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and every argument not starting with '-' are operands; after "--" every argument
    // is an operand, dashes or not.
    if (optionsDone || arg.empty() || arg[0] != '-' || arg == "-") {
      parsed.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsDone = true;
      continue;
    }
    // Help is checked before the table lookup, so -h and --help work even when the table does not
    // list them; later arguments are left unread and no problem is set.
    if (IsHelp(arg)) {
      parsed.help = true;
      return parsed;
    }
    const Option* option = nullptr;
    std::optional<std::string> value;  // a value given in the same argument
    if (arg.starts_with("--")) {
      const std::size_t equals = arg.find('=');
      // The length argument keeps only the name: for "--jobs=4", equals is 6 and the length 4
      // gives "jobs". npos passes through as "to the end".
      option = FindLong(options, std::string_view(arg).substr(2, equals == std::string::npos ? equals : equals - 2));
      if (equals != std::string::npos) value = arg.substr(equals + 1);
    } else {
      // The letter is arg[1] and anything after it is a joined value: "-j4" gives j the value "4",
      // while "-vq" with v a flag is refused below.
      option = FindShort(options, arg[1]);
      if (arg.size() > 2) value = arg.substr(2);
    }
    // A value joined to a flag is reported with the same "unknown option" text, naming the whole
    // argument.
    if (option == nullptr || (value && !option->TakesValue())) {
      parsed.problem = "unknown option '" + arg + "'";
      return parsed;
    }
    if (option->TakesValue() && !value) {
      // The next argument is taken whatever it holds: "-j --json" gives j the value "--json". i is
      // advanced so that argument is not read again.
      if (i + 1 < args.size()) value = args[++i];
    }
    // The value may be missing (the option was last) or refused by accepts; either way the message
    // is the option's needs, as it stands.
    if (option->TakesValue() && (!value || (option->accepts && !option->accepts(*value)))) {
      parsed.problem = std::string(option->needs);
      return parsed;
    }
    parsed.options.push_back({option, value.value_or(std::string())});
  }
  return parsed;
}

const Option* FindFlag(std::span<const Option> options, std::string_view arg) {
  const Option* option = nullptr;
  if (arg.starts_with("--"))
    option = FindLong(options, arg.substr(2));
  else if (arg.size() == 2 && arg[0] == '-')
    option = FindShort(options, arg[1]);
  // Only an exact "--name" or two-character "-x" can match; "--name=x" looks up "name=x" and finds
  // nothing.
  return option != nullptr && !option->TakesValue() ? option : nullptr;
}

std::vector<std::string> OptionNames(const Option& option) {
  std::vector<std::string> names;
  if (option.shortName != 0) names.push_back(std::string("-") + option.shortName);
  if (!option.name.empty()) names.push_back("--" + std::string(option.name));
  return names;
}

std::vector<std::string> HelpOptionNames(const Option& option) {
  std::vector<std::string> names;
  // kLong hides the letter and kShort hides the long name.
  if (option.shortName != 0 && option.helpNames != HelpNames::kLong)
    names.push_back(std::string("-") + option.shortName);
  if (!option.name.empty() && option.helpNames != HelpNames::kShort) names.push_back("--" + std::string(option.name));
  return names;
}

std::string HelpSynopsis(const Option& option) {
  std::string synopsis;
  for (const std::string& name : HelpOptionNames(option)) synopsis += (synopsis.empty() ? "" : ", ") + name;
  // Gives "-j N", or "--color=WHEN" when helpJoinsValue is set.
  if (option.TakesValue()) synopsis += (option.helpJoinsValue ? "=" : " ") + std::string(option.valueName);
  return synopsis;
}

void WriteOptionsHelp(std::span<const Option> options, std::ostream& out) {
  std::size_t width = 0;
  // Only options with help text count toward the width; if none have any, not even the "Options:"
  // heading is written.
  for (const Option& option : options)
    if (!option.help.empty()) width = std::max(width, HelpSynopsis(option).size());
  if (width == 0) return;
  // Two blanks before the names, three between the widest and its text.
  const std::string column(width + 5, ' ');
  out << "\nOptions:\n";
  for (const Option& option : options) {
    if (option.help.empty()) continue;
    const std::string synopsis = HelpSynopsis(option);
    // Padding of width - size + 3 puts the text at column 2 + width + 3, the same width + 5 as
    // column: with width 14, "-v, --verbose" (13) gets 4 blanks and its text starts at column 19.
    out << "  " << synopsis << std::string(width - synopsis.size() + 3, ' ');
    for (const char c : option.help) {
      out << c;
      // Each continuation line is indented by column, so it lines up under the first line of the
      // text.
      if (c == '\n') out << column;
    }
    out << '\n';
  }
}

}  // namespace vornel
