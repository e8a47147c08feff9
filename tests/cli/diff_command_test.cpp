/*
 * Runs the vornel diff command on pairs of process files and checks its text report, its JSON
 * report and its exit codes. The first test writes BaseImage() once as the old file. For each row
 * it applies one change to a fresh copy, writes that copy over the same new file and runs diff
 * twice, once plain and once with --json. Exit code 0 means the files are equal and 1 means a
 * difference was found. The second test feeds in unreadable files and bad command lines, which
 * must all give exit code 2 with nothing on standard output.
 */
#include <gtest/gtest.h>

#include <functional>

#include "cli/json_value.h"
#include "cli_run.h"
#include "core/process_image.h"
#include "core/temp_dir.h"

namespace vornel {
namespace {

// JsonParser throws std::runtime_error when the output is not strict JSON, which fails the test at
// the row that produced it.
JsonValue Parse(const std::string& text) { return JsonParser(text).ParseDocument(); }

TEST(DiffCommand, ComparesTwoProcessFiles) {
  struct Row {
    const char* name;
    std::function<void(ProcessImage&)> change;
    // The expected exit code of both runs: 0 when the files are equal, 1 when any difference is
    // reported.
    int code;
    const char* textLine;  // a line expected in the text form
    // Checks the parsed --json output of the same comparison.
    std::function<void(const JsonValue&)> check;
  };
  const Row rows[] = {
      {"equal files", [](ProcessImage&) {}, 0, "Total: 608 -> 608 bytes (0), equal",
       [](const JsonValue& j) {
         EXPECT_TRUE(j["equal"].Bool());
         EXPECT_TRUE(j["objects"].items.empty());
         EXPECT_TRUE(j["header"].items.empty());
         // The delta is compared as text because in other rows it carries a sign, as in "-96", and
         // U64 reads only unsigned values.
         EXPECT_EQ(j["total"]["delta"].text, "0");
       }},
      {"a grown object",
       [](ProcessImage& i) {
         i.objects.clear();
         // With 184 content bytes, boot takes 256 bytes in 8 units of 32, where the base image's
         // 152 bytes take 224 bytes in 7 units. The object and the total therefore both grow by
         // 32, from 608 to 640.
         i.AddObject("boot", std::string(184, 'B'));
         // vectors is added back as it was, with configuration 1, so boot is the only object
         // reported.
         i.AddObject("vectors", std::string(100, 'V'), 1);
       },
       1, "  \"boot\": 224 -> 256 bytes (+32; 7 -> 8 units)",
       [](const JsonValue& j) {
         EXPECT_FALSE(j["equal"].Bool());
         ASSERT_EQ(j["objects"].items.size(), 1u);
         const JsonValue& boot = j["objects"][0];
         EXPECT_EQ(boot["name"].Str(), "boot");
         EXPECT_EQ(boot["change"].Str(), "grown");
         EXPECT_EQ(boot["old"].U64(), 224u);
         EXPECT_EQ(boot["new"].U64(), 256u);
         EXPECT_EQ(boot["delta"].text, "32");
         EXPECT_EQ(j["total"]["old"].U64(), 608u);
         EXPECT_EQ(j["total"]["new"].U64(), 640u);
       }},
      {"an added and a removed object",
       [](ProcessImage& i) {
         i.objects.clear();
         i.AddObject("boot", std::string(152, 'B'));
         // boot keeps its base size, so it is not listed. crc has no content and takes 96 bytes in
         // 3 units, while the removed vectors took 192 bytes, so the total moves by 96 - 192 =
         // -96.
         i.AddObject("crc", "");
       },
       1, "  \"crc\" added: 96 bytes (3 units)",
       [](const JsonValue& j) {
         ASSERT_EQ(j["objects"].items.size(), 2u);
         EXPECT_EQ(j["objects"][0]["name"].Str(), "crc");
         EXPECT_EQ(j["objects"][0]["change"].Str(), "added");
         // An added object has no old size, and the JSON gives that as null rather than 0.
         EXPECT_EQ(j["objects"][0]["old"].kind, JsonValue::Kind::Null);
         EXPECT_EQ(j["objects"][1]["name"].Str(), "vectors");
         EXPECT_EQ(j["objects"][1]["change"].Str(), "removed");
         EXPECT_EQ(j["objects"][1]["delta"].text, "-192");
         EXPECT_EQ(j["total"]["delta"].text, "-96");
       }},
      {"a changed and an added export",
       [](ProcessImage& i) {
         i.exports.clear();
         // The arguments are name, object, flags and entry offset, as the expected line shows: the
         // base image's main at offset 0x10 moves to 0x20.
         i.AddExport("main", 0, 0x54, 0x20);
         i.AddExport("irq", 1, 0x00, 0x0);
       },
       1, "  changed \"main\" object 0, offset 0x00000010, flags 0x54 -> \"main\" object 0, offset 0x00000020, flags 0x54",
       [](const JsonValue& j) {
         ASSERT_EQ(j["exports"]["changed"].items.size(), 1u);
         EXPECT_EQ(j["exports"]["changed"][0]["old"]["entryOffset"].U64(), 0x10u);
         EXPECT_EQ(j["exports"]["changed"][0]["new"]["entryOffset"].U64(), 0x20u);
         ASSERT_EQ(j["exports"]["added"].items.size(), 1u);
         EXPECT_EQ(j["exports"]["added"][0]["name"].Str(), "irq");
         EXPECT_TRUE(j["exports"]["removed"].items.empty());
         EXPECT_TRUE(j["objects"].items.empty());
         // The header's export count follows the table and is not a change of its own.
         EXPECT_TRUE(j["header"].items.empty());
       }},
      {"an import and a header field",
       [](ProcessImage& i) {
         i.AddImport("sys", "open");
         // Writes 64 (2048 >> 5) into the header word that the report names Max memory. The report
         // shows the value in bytes, 64 units of 32 giving 2048, against the base's 1073741824.
         ProcessImage::Put32(i.header, 84, 2048u >> 5);
       },
       1, "  Max memory: 1073741824 -> 2048",
       [](const JsonValue& j) {
         ASSERT_EQ(j["header"].items.size(), 1u);
         EXPECT_EQ(j["header"][0]["field"].Str(), "Max memory");
         ASSERT_EQ(j["imports"]["added"].items.size(), 1u);
         EXPECT_EQ(j["imports"]["added"][0]["entryName"].Str(), "open");
       }},
      {"same sizes, other contents",
       [](ProcessImage& i) {
         i.objects.clear();
         // boot keeps its base length but holds other bytes, so it is listed with change
         // "contents" at the same 224 bytes.
         i.AddObject("boot", std::string(152, 'C'));
         // Only the configuration differs from the base image's 1, and the report lists that as a
         // change kind of its own.
         i.AddObject("vectors", std::string(100, 'V'), 2);
       },
       1, "  \"boot\": contents changed, 224 bytes",
       [](const JsonValue& j) {
         ASSERT_EQ(j["objects"].items.size(), 2u);
         EXPECT_EQ(j["objects"][0]["change"].Str(), "contents");
         EXPECT_EQ(j["objects"][1]["change"].Str(), "configuration");
         EXPECT_EQ(j["objects"][1]["newConfiguration"].U64(), 2u);
         EXPECT_EQ(j["total"]["delta"].text, "0");
       }},
      {"reordered objects",
       [](ProcessImage& i) {
         i.objects.clear();
         // The same two objects with the same contents, swapped in position, so the order is the
         // only difference reported.
         i.AddObject("vectors", std::string(100, 'V'), 1);
         i.AddObject("boot", std::string(152, 'B'));
       },
       1, "  the objects are in a different order",
       [](const JsonValue& j) {
         EXPECT_FALSE(j["equal"].Bool());
         EXPECT_TRUE(j["orderChanged"].Bool());
       }},
  };
  TempDir dir;
  // Written once, so every row compares against the unchanged base image.
  const std::string oldPath = dir.Write("old.process", BaseImage().Bytes());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts from a fresh base image, so the changes of earlier rows never carry over.
    ProcessImage changed = BaseImage();
    row.change(changed);
    // The same file name is overwritten for each row.
    const std::string newPath = dir.Write("new.process", changed.Bytes());
    const CliRun text = RunVornel({"diff", oldPath, newPath});
    EXPECT_EQ(text.code, row.code);
    EXPECT_EQ(text.err, "");
    // Prefixing a newline lets the first output line match too. Requiring a newline after the
    // expected text makes it match a whole line, not a prefix.
    EXPECT_NE(("\n" + text.out).find(std::string("\n") + row.textLine + "\n"), std::string::npos) << text.out;
    const CliRun json = RunVornel({"diff", "--json", oldPath, newPath});
    EXPECT_EQ(json.code, row.code);
    row.check(Parse(json.out));
  }
}

TEST(DiffCommand, UnreadableInputAndUsageGiveTwo) {
  TempDir dir;
  const std::string good = dir.Write("good.process", BaseImage().Bytes());
  const std::string junk = dir.Write("junk.process", "not a process file at all");
  // Only a path: nothing is written there, so diff finds no file.
  const std::string missing = dir.Path("missing.process");
  struct Row {
    std::vector<std::string> args;
    std::string err;
  };
  const Row rows[] = {
      {{"diff", good, missing}, missing},
      {{"diff", junk, good}, "is not a valid process file"},
      {{"diff", dir.Dir(), good}, "Cannot open file"},
      {{"diff", good}, "vornel: two process files are needed\nusage: vornel diff OLD NEW [--json]\n"},
      {{"diff", "--xml", good, good}, "vornel: unknown option '--xml'"},
  };
  for (const Row& row : rows) {
    // Labels each failure with the argument list that caused it.
    SCOPED_TRACE(::testing::PrintToString(row.args));
    const CliRun run = RunVornel(row.args);
    // Here 1 already means the files differ, so a missing or invalid file and a bad command line
    // all give 2.
    EXPECT_EQ(run.code, 2);
    // Errors go only to standard error, and a failed diff prints no partial report.
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(row.err), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace vornel
