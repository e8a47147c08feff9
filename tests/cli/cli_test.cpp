/*
 * Tests the top-level dispatch of RunCli: help, version, unknown commands and options, and the
 * inspect command's argument checks. Each row gives an exit code and a substring expected in
 * exactly one of stdout or stderr. The file also checks that asking help NAME or NAME --help gives
 * the same text for each listed subcommand. Finally it checks that the general help names an
 * absolute settings-file path.
 */
#include <gtest/gtest.h>

#include "cli/cli.h"
#include "cli_run.h"
#include "platform/paths.h"

namespace vornel {
namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(Cli, DispatchHelpVersionAndUsageErrors) {
  struct Row {
    std::vector<std::string> args;
    int code;
    const char* out;  // expected in stdout; stderr must then be empty
    const char* err;  // expected in stderr; stdout must then be empty
  };
  // Built from the VORNEL_VERSION macro, so the expected line follows whatever version the build
  // was given.
  const std::string version = std::string("vornel (VornelManager) ") + VORNEL_VERSION + "\n";
  const Row rows[] = {
      {{"--help"}, 0, "usage: vornel COMMAND [ARGUMENTS]\n", nullptr},
      {{"-h"}, 0, "  inspect FILE.process [--json]   Show the header", nullptr},
      {{"help"}, 0, "  help [COMMAND]                  Show this help", nullptr},
      {{"help", "inspect"}, 0, "usage: vornel inspect FILE.process [--json]\n", nullptr},
      {{"inspect", "--help"}, 0, "usage: vornel inspect FILE.process [--json]\n", nullptr},
      {{"--version"}, 0, version.c_str(), nullptr},
      {{}, 2, nullptr, "vornel: no command given\nusage: vornel COMMAND"},
      {{"frobnicate"}, 2, nullptr, "vornel: unknown command 'frobnicate'\nusage: vornel COMMAND"},
      {{"--frobnicate"}, 2, nullptr, "vornel: unknown option '--frobnicate'\n"},
      {{"help", "nope"}, 2, nullptr, "vornel: unknown command 'nope'\n"},
      {{"help", "inspect", "more"}, 2, nullptr, "vornel: help takes at most one command\n"},
      {{"inspect"}, 2, nullptr, "vornel: no file given\nusage: vornel inspect FILE.process [--json]\n"},
      {{"inspect", "a", "b"}, 2, nullptr, "vornel: only one file can be inspected\n"},
      {{"inspect", "--xml", "a"}, 2, nullptr, "vornel: unknown option '--xml'\nusage: vornel inspect"},
  };
  // The non-null member decides which stream is searched with find. A row therefore matches a
  // substring anywhere in that stream, not its full text.
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    const CliRun run = RunVornel(row.args);
    EXPECT_EQ(run.code, row.code);
    if (row.out != nullptr) {
      EXPECT_NE(run.out.find(row.out), std::string::npos) << run.out;
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_NE(run.err.find(row.err), std::string::npos) << run.err;
      EXPECT_EQ(run.out, "");
    }
  }
  // The rows only search for the version, while this pins it as the whole of stdout.
  EXPECT_EQ(RunVornel({"--version"}).out, version);

  // "vornel help NAME" is the command's whole --help, options included.
  for (const char* command : {"inspect", "build", "tree", "make"}) {
    // Both routes must print identical text, and the "--" search shows that this text lists
    // options.
    const CliRun help = RunVornel({"help", command});
    EXPECT_EQ(help.out, RunVornel({command, "--help"}).out) << command;
    EXPECT_NE(help.out.find("--"), std::string::npos) << help.out;
  }
}

TEST(Cli, HelpNamesTheSettingsFile) {
  const CliRun run = RunVornel({"--help"});
  const std::size_t at = run.out.find("Settings file: ");
  ASSERT_NE(at, std::string::npos) << run.out;
  // 15 is the length of "Settings file: ", so the substring starts at the path. IsAbsolutePath
  // sees the rest of the output, which the path begins.
  EXPECT_TRUE(IsAbsolutePath(run.out.substr(at + 15))) << run.out;
  EXPECT_TRUE(Contains(run.out, "VornelManager.ini")) << run.out;
}

}  // namespace
}  // namespace vornel
