/*
 * Runs vornel inspect on process files built with ProcessImage and checks the aligned text report,
 * the --json report and the failure output. SampleImage gives a 608-byte file with two exports,
 * one import and two objects, which tests alter through Put32 and raw byte writes. A file that
 * cannot be read or decoded must give exit 1, one message on standard error and nothing on
 * standard output. A file that decodes but is inconsistent gives exit 0 with warnings. The last
 * test checks that names holding quotes, control bytes and bytes that are not UTF-8 come back
 * exactly through JSON and appear escaped in the text form.
 */
#include <gtest/gtest.h>

#include "cli/json_value.h"
#include "cli_run.h"
#include "core/process_image.h"
#include "core/temp_dir.h"

namespace vornel {
namespace {

// Prefixing a newline lets the first line match, and the newline after line makes it a whole-line
// match.
bool HasLine(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

ProcessImage SampleImage() {
  ProcessImage image;
  image.AddExport("main", 1, 0x54, 0x1A0);
  // An all-zero export, which the report lists as "(empty entry)".
  image.AddExport("", 0, 0, 0);
  image.AddImport("sys", "open:ex");
  image.AddObject("empty", "");
  // The empty object takes 96 bytes at offset 384. code takes 128 bytes at 384 + 96 = 480 and ends
  // at 480 + 128 = 608, the file length.
  image.AddObject("code", std::string(25, 'A'), 2);
  return image;
}

TEST(InspectCommand, FailsWithExitCodeOneAndNoPartialReport) {
  TempDir dir;
  std::string bytes = SampleImage().Bytes();
  // Dropping the last byte leaves 127 of the 128 bytes that object 1 needs from offset 480, as the
  // expected message reports.
  bytes.resize(bytes.size() - 1);
  const std::string truncated = dir.Write("cut.process", bytes);
  const std::string missing = dir.Path("missing.process");
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string err;
  } rows[] = {
      {"missing", {"inspect", missing}, "vornel: Cannot open file \"" + missing + "\". No such file or directory\n"},
      {"folder", {"inspect", "--json", dir.Dir()}, "vornel: Cannot open file \"" + dir.Dir() + "\". Is a directory\n"},
      {"truncated", {"inspect", "--json", truncated},
       "vornel: \"" + truncated + "\" is not a valid process file: object 1 at offset 480 (\"code\"): its length of 4 "
       "units (128 bytes) runs past the end of the file, which has 127 bytes from there\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const CliRun run = RunVornel(row.args);
    EXPECT_EQ(run.code, 1);
    // The whole of standard error is compared, so the message must be exactly one line.
    EXPECT_EQ(run.err, row.err);
    EXPECT_EQ(run.out, "");
  }
}

TEST(InspectCommand, PrintsAlignedSections) {
  TempDir dir;
  const std::string path = dir.Write("demo.process", SampleImage().Bytes());
  // "--" ends the options, so a file name may start with '-'.
  for (const auto& args : {std::vector<std::string>{"inspect", path}, {"inspect", "--", path}}) {
    const CliRun run = RunVornel(args);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string& out = run.out;
    // rfind with position 0 returns 0 only when the output starts with this text.
    EXPECT_EQ(out.rfind("Process file " + Quoted(path) + ", 608 bytes\n\nHeader\n", 0), 0u) << out;
    // Sizes are shown in units and converted: 33554432 units of 32 bytes are 1073741824 bytes, and
    // 5000 timer units of 0.2 microseconds are 1000. File size runs from the content length to the
    // content plus padding, so 25 to 56 for code.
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
    // A consistent file gets no Warnings section.
    EXPECT_EQ(out.find("Warnings"), std::string::npos);
  }
}

TEST(InspectCommand, JsonHoldsEveryDecodedField) {
  TempDir dir;
  ProcessImage image = SampleImage();
  ProcessImage::Put32(image.header, 76, 0xFF000000u);  // no entry selector, no flags
  // 5001 units are 1000.2 microseconds, which only the number's text holds exactly, so it is
  // compared through .text.
  ProcessImage::Put32(image.header, 96, 5001);
  // Byte 58 of the export table holds export 0's object index, as objectIndex 9 below shows. The
  // file still decodes with exit 0, and the mismatch becomes a warning.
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

TEST(InspectCommand, NamesWithAnyBytesStayValidJsonAndSafeOnATerminal) {
  // The explicit length 12 takes a, quote, b, backslash, c, byte 0x01, ESC, "[31m" and a tab. Then
  // come a two-byte UTF-8 é and a lone 0xE9 byte that is not valid UTF-8.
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
  // A name that starts with its zero reads as empty, and the byte after it gives the warning.
  EXPECT_EQ(parsed["imports"][0]["entryName"].Str(), "");
  EXPECT_EQ(parsed["warnings"][0].Str(), "import 0: a name field holds bytes after its terminating zero");

  const CliRun text = RunVornel({"inspect", path});
  ASSERT_EQ(text.code, 0) << text.err;
  // In text, control bytes and the stray byte are shown as \xNN, the tab included, while valid
  // UTF-8 is printed as it is.
  EXPECT_TRUE(HasLine(text.out, R"(  Process name     "a\"b\\c\x01\x1b[31m\x09é\xe9")")) << text.out;
  // Bytes of 0x80 and above pass, so the é stays; only raw control bytes other than newline fail.
  for (const char c : text.out) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte >= 0x20 || c == '\n') << "raw control byte " << int{byte};
  }
}

}  // namespace
}  // namespace vornel
