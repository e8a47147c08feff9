/*
 * Tests the table-driven command-line reader against a small option table. The table holds a
 * value-taking long option, a short option with a value check and a help-name choice, flags, and a
 * value shown joined in help. Read turns the ReadArgs result into "name=value;" text, or the
 * problem, so each table row compares one string. Further tests check operands and "--", the Has
 * and Last lookups, the help layout and FindFlag.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/options.h"

namespace vornel {
namespace {

// The check accepts exactly one digit character, so both "" and "42" are refused.
bool IsDigit(std::string_view value) { return value.size() == 1 && value[0] >= '0' && value[0] <= '9'; }

// kShort keeps "--jobs" out of the help and kLong keeps "-k" out, but both names are still read.
// helpJoinsValue prints "--color=WHEN", and the second help line continues under the text column.
constexpr Option kOptions[] = {
    {.name = "file", .valueName = "FILE", .help = "the file", .needs = "--file needs a file"},
    {.name = "jobs", .shortName = 'j', .valueName = "N", .help = "runs", .needs = "-j needs a digit",
     .accepts = IsDigit, .helpNames = HelpNames::kShort},
    {.name = "verbose", .shortName = 'v', .help = "say more"},
    {.name = "color", .valueName = "WHEN", .help = "colour:\nalways or never", .helpJoinsValue = true},
    {.name = "keep-going", .shortName = 'k', .help = "go on", .helpNames = HelpNames::kLong},
};

// The options as given, "name=value" each, or the problem.
std::string Read(const std::vector<std::string>& args, std::vector<std::string>* operands = nullptr) {
  const ParsedArgs parsed = ReadArgs(kOptions, args);
  // A problem discards every option read before it, so the result is the problem text alone.
  if (parsed.problem) return "problem: " + *parsed.problem;
  // Help stops the reading, so "-v --help --frobnicate" yields "help;verbose=;" with no problem
  // for the unknown option.
  std::string text = parsed.help ? "help;" : "";
  // Flags carry an empty value and print as "verbose=;". Repeated options stay in the order given.
  for (const GivenOption& given : parsed.options) text += std::string(given.option->name) + "=" + given.value + ";";
  // Operands are copied out only when the caller passes somewhere to put them.
  if (operands) *operands = parsed.operands;
  return text;
}

TEST(ReadArgs, ReadsEachFormTheTableDeclares) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string read;
  } rows[] = {
      {"long with a separate value", {"--file", "a"}, "file=a;"},
      {"long with a joined value", {"--file=a=b"}, "file=a=b;"},
      {"a separate value is taken whatever it holds", {"--file", "--verbose"}, "file=--verbose;"},
      {"an empty value where any is taken", {"--file="}, "file=;"},
      {"short with a joined value", {"-j4"}, "jobs=4;"},
      {"short with a separate value", {"-j", "4"}, "jobs=4;"},
      {"a name the help leaves out is still read", {"--jobs=4", "-k"}, "jobs=4;keep-going=;"},
      {"flags in the order given", {"-v", "--keep-going", "--verbose"}, "verbose=;keep-going=;verbose=;"},
      {"help ends the reading", {"-v", "--help", "--frobnicate"}, "help;verbose=;"},
      {"short help", {"-h"}, "help;"},
      {"unknown long", {"--frobnicate"}, "problem: unknown option '--frobnicate'"},
      {"unknown short", {"-x"}, "problem: unknown option '-x'"},
      {"short flags are not bundled", {"-vk"}, "problem: unknown option '-vk'"},
      {"a value joined to a flag", {"--verbose=1"}, "problem: unknown option '--verbose=1'"},
      {"help takes no value", {"--help=x"}, "problem: unknown option '--help=x'"},
      {"a value missing at the end", {"--file"}, "problem: --file needs a file"},
      {"a value refused", {"-j", "x"}, "problem: -j needs a digit"},
      {"a joined value refused", {"--jobs="}, "problem: -j needs a digit"},
      {"the first problem is the one named", {"-jx", "--frobnicate"}, "problem: -j needs a digit"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // "--jobs=" is refused by the check with the option's own message rather than taken as empty,
    // unlike "--file=", which has no check.
    EXPECT_EQ(Read(row.args), row.read);
  }
}

TEST(ReadArgs, OperandsAreAnythingNotAnOptionAndAllAfterTheEnd) {
  std::vector<std::string> operands;
  // "-" and "" count as operands. After "--", every argument is an operand, even "--file" and
  // "-x".
  EXPECT_EQ(Read({"a", "-", "", "-v", "--", "--file", "-x", "b"}, &operands), "verbose=;");
  EXPECT_EQ(operands, (std::vector<std::string>{"a", "-", "", "--file", "-x", "b"}));

  const ParsedArgs parsed = ReadArgs(kOptions, {"--file", "a", "-j2", "--file=b"});
  EXPECT_TRUE(parsed.Has("file"));
  EXPECT_FALSE(parsed.Has("verbose"));
  // Last returns the final value given: "--file a" and then "--file=b" give "b". An option never
  // given gives nullopt.
  EXPECT_EQ(parsed.Last("file"), "b");
  EXPECT_EQ(parsed.Last("color"), std::nullopt);
}

TEST(OptionsHelp, ShowsTheNamesTheTableSaysInOneColumn) {
  std::ostringstream out;
  WriteOptionsHelp(kOptions, out);
  // Descriptions start at column 18. For example, 2 spaces + "--file FILE" (11) + 5 spaces make
  // 18, and the wrapped line is indented by 18 spaces.
  EXPECT_EQ(out.str(),
            "\nOptions:\n"
            "  --file FILE     the file\n"
            "  -j N            runs\n"
            "  -v, --verbose   say more\n"
            "  --color=WHEN    colour:\n"
            "                  always or never\n"
            "  --keep-going    go on\n");
  // FindFlag matches one name of an option that takes no value. Options that take a value, and
  // bundled letters such as "-kv", give nullptr.
  EXPECT_EQ(FindFlag(kOptions, "-k"), &kOptions[4]);
  EXPECT_EQ(FindFlag(kOptions, "--verbose"), &kOptions[2]);
  EXPECT_EQ(FindFlag(kOptions, "--file"), nullptr);  // takes a value
  EXPECT_EQ(FindFlag(kOptions, "-kv"), nullptr);
}

}  // namespace
}  // namespace vornel
