#include <gtest/gtest.h>

#include <sstream>

#include "cli/cli.h"
#include "cli/json_value.h"
#include "cli_run.h"
#include "core/process_image.h"
#include "core/temp_dir.h"

namespace vornel {
namespace {


bool HasLine(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

ProcessImage SampleImage() {
  ProcessImage image;
  image.AddExport("main", 1, 0x54, 0x1A0);
  image.AddExport("", 0, 0, 0);
  image.AddImport("sys", "open:ex");
  image.AddObject("empty", "");
  image.AddObject("code", std::string(25, 'A'), 2);
  return image;
}

TEST(Cli, DispatchHelpVersionAndUsageErrors) {
  struct Row {
    std::vector<std::string> args;
    int code;
    const char* out;  // expected in stdout; stderr must then be empty
    const char* err;  // expected in stderr; stdout must then be empty
  };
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
  EXPECT_EQ(RunVornel({"--version"}).out, version);

  // "vornel help NAME" is the command's whole --help, options included.
  for (const char* command : {"inspect", "build", "tree", "make"}) {
    const CliRun help = RunVornel({"help", command});
    EXPECT_EQ(help.out, RunVornel({command, "--help"}).out) << command;
    EXPECT_NE(help.out.find("--"), std::string::npos) << help.out;
  }
}

TEST(Cli, InspectFailsWithExitCodeOneAndNoPartialReport) {
  TempDir dir;
  std::string bytes = SampleImage().Bytes();
  bytes.resize(bytes.size() - 1);
  const std::string truncated = dir.Write("cut.process", bytes);
  const std::string missing = dir.Path("missing.process");
  const struct {
    std::vector<std::string> args;
    std::string err;
  } rows[] = {
      {{"inspect", missing}, "vornel: Cannot open file \"" + missing + "\". No such file or directory\n"},
      {{"inspect", "--json", dir.Dir()}, "vornel: Cannot open file \"" + dir.Dir() + "\". Is a directory\n"},
      {{"inspect", "--json", truncated},
       "vornel: \"" + truncated + "\" is not a valid process file: object 1 at offset 480 (\"code\"): its length of 4 "
       "units (128 bytes) runs past the end of the file, which has 127 bytes from there\n"},
  };
  for (const auto& row : rows) {
    const CliRun run = RunVornel(row.args);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, row.err);
    EXPECT_EQ(run.out, "");
  }
}

TEST(Cli, InspectPrintsAlignedSections) {
  TempDir dir;
  const std::string path = dir.Write("demo.process", SampleImage().Bytes());
  // "--" ends the options, so a file name may start with '-'.
  for (const auto& args : {std::vector<std::string>{"inspect", path}, {"inspect", "--", path}}) {
    const CliRun run = RunVornel(args);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string& out = run.out;
    EXPECT_EQ(out.rfind("Process file \"" + path + "\", 608 bytes\n\nHeader\n", 0), 0u) << out;
    for (const char* line : {
             "  Process name     \"demo\"",
             "  Task ID          0x1234 (4660)",
             "  Flags            Message processing, Process switch, Interrupt enable, System error",
             "  Entry selector   object 1",
             "  Max memory       33554432 units (1073741824 bytes)",
             "  Process timer    5000 units of 0.2 microseconds (1000 microseconds)",
             "  CPL3 stack       32768 units (1048576 bytes)",
             "Exports: 2",
             "  #  Name           Object  Offset      Flags  PL  Type       Permissions",
             "  0  \"main\"         1       0x000001A0  0x54   0   Procedure  Interrupts enabled, Messages enabled",
             "  1  (empty entry)",
             "Imports: 1",
             "  0  \"sys\"    \"open:ex\"",
             "Objects: 2",
             "  #  Offset  Name     Units  Bytes  Config  Content  Padding  File size  First bytes",
             "  0  384     \"empty\"  3      96     0       0        24       0 to 24    ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff",
             "  1  480     \"code\"   4      128    2       25       31       25 to 56   41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41",
         })
      EXPECT_TRUE(HasLine(out, line)) << "missing line: " << line << "\nin:\n" << out;
    EXPECT_EQ(out.find("Warnings"), std::string::npos);
  }
}

TEST(Cli, InspectJsonHoldsEveryDecodedField) {
  TempDir dir;
  ProcessImage image = SampleImage();
  ProcessImage::Put32(image.header, 76, 0xFF000000u);  // no entry selector, no flags
  ProcessImage::Put32(image.header, 96, 5001);
  image.exports[58] = 9;  // names an object that the file does not hold
  const std::string path = dir.Write("demo.process", image.Bytes());
  const CliRun run = RunVornel({"inspect", path, "--json"});
  ASSERT_EQ(run.code, 0) << run.err;
  const JsonValue json = ParseJson(run.out);

  EXPECT_EQ(json["file"].Str(), path);
  EXPECT_EQ(json["fileLength"].U64(), 608u);
  const JsonValue& h = json["header"];
  EXPECT_EQ(h["magic"].Str(), "PROCESS");
  EXPECT_EQ(h["processName"].Str(), "demo");
  EXPECT_EQ(h["processWord"].U64(), 0xFF000000u);
  EXPECT_EQ(h["entrySelector"].kind, JsonValue::Kind::Null);
  EXPECT_FALSE(h["flags"]["messageProcessing"].Bool());
  EXPECT_FALSE(h["flags"]["systemError"].Bool());
  EXPECT_EQ(h["entryOffset"].U64(), 16u);
  EXPECT_EQ(h["maxMemoryBytes"].U64(), 1073741824u);
  EXPECT_EQ(h["timerUnits"].U64(), 5001u);
  EXPECT_EQ(h["timerMicroseconds"].text, "1000.2");
  EXPECT_EQ(h["stacks"][2]["bytes"].U64(), 4096u);
  EXPECT_EQ(h["importCount"].U64(), 1u);

  const JsonValue& main = json["exports"][0];
  EXPECT_EQ(main["name"].Str(), "main");
  EXPECT_FALSE(main["empty"].Bool());
  EXPECT_EQ(main["objectIndex"].U64(), 9u);
  EXPECT_EQ(main["entryOffset"].U64(), 0x1A0u);
  EXPECT_EQ(main["entryTypeName"].Str(), "Procedure");
  EXPECT_TRUE(main["permissions"]["interruptsEnabled"].Bool());
  EXPECT_FALSE(main["permissions"]["processSwitchingEnabled"].Bool());
  EXPECT_TRUE(json["exports"][1]["empty"].Bool());
  EXPECT_EQ(json["imports"][0]["entryName"].Str(), "open:ex");

  const JsonValue& code = json["objects"][1];
  EXPECT_EQ(code["fileOffset"].U64(), 480u);
  EXPECT_EQ(code["configurationIndex"].U64(), 2u);
  EXPECT_EQ(code["contentLength"].U64(), 25u);
  EXPECT_EQ(code["fileSizeMin"].U64(), 25u);
  EXPECT_EQ(code["fileSizeMax"].U64(), 56u);
  EXPECT_EQ(code["contentHead"].Str(), "41414141414141414141414141414141");  // 16 of the 25 bytes 'A'
  ASSERT_EQ(json["warnings"].items.size(), 1u);
  EXPECT_EQ(json["warnings"][0].Str(), "export 0 (\"main\") names object 9 but the file holds 2 objects");
}

TEST(Cli, NamesWithAnyBytesStayValidJsonAndSafeOnATerminal) {
  const std::string name = std::string("a\"b\\c\x01\x1b[31m\t", 12) + "\xC3\xA9" + "\xE9";
  ProcessImage image;
  ProcessImage::PutName(image.header, 8, name, 64);
  image.AddImport(name, std::string("\0x", 2));  // an entry name that starts with its terminator
  image.AddObject("o", "");
  image.AddObject("p", "");
  TempDir dir;
  const std::string path = dir.Write("odd.process", image.Bytes());

  const CliRun json = RunVornel({"inspect", "--json", path});
  ASSERT_EQ(json.code, 0) << json.err;
  EXPECT_NE(json.out.find(R"("processName": "a\"b\\c\u0001\u001b[31m\té\udce9")"), std::string::npos) << json.out;
  const JsonValue parsed = ParseJson(json.out);
  // The stray byte comes back as itself, apart from the UTF-8 "é" before it.
  EXPECT_EQ(parsed["header"]["processName"].Str(), name);
  EXPECT_EQ(parsed["imports"][0]["entryName"].Str(), "");
  EXPECT_EQ(parsed["warnings"][0].Str(), "import 0: a name field holds bytes after its terminating zero");

  const CliRun text = RunVornel({"inspect", path});
  ASSERT_EQ(text.code, 0) << text.err;
  EXPECT_TRUE(HasLine(text.out, R"(  Process name     "a\"b\\c\x01\x1b[31m\x09é\xe9")")) << text.out;
  for (const char c : text.out) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte >= 0x20 || c == '\n') << "raw control byte " << int{byte};
  }
}

}  // namespace
}  // namespace vornel
