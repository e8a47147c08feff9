/*
 * Runs tree on the ProjectCommandTest project and checks its text and JSON reports. It checks the
 * node tree with kinds, tags and depths, the global settings, the exports and imports, and the
 * object slots. The settings file lists risc.iset then dsp.iset, which matches RISC as
 * configuration 0 and DSP as 1: the C source and code.BIN, marked DSP, show tag or config 1.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "cli_run.h"
#include "project_fixture.h"

namespace vornel {
namespace {

TEST_F(ProjectCommandTest, TreeShowsWhatTheWindowHolds) {
  const CliRun run = RunVornel({"tree", project, "--settings", settings});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string& out = run.out;
  // rfind at position 0 checks that the output starts with the folder and the root node. HasLine
  // then checks whole lines anywhere.
  EXPECT_EQ(out.rfind("Project folder " + Quoted(dir.Dir()) + "\n\nTree\n\"demo\"  kind 0  tag -1\n", 0), 0u) << out;
  for (const std::string& line : std::vector<std::string>{
           "  \"C-sources\"  kind 1  tag -1",
           "    " + Quoted(csource) + "  kind 10  tag 1",
           "    \"empty\"  kind -1  tag -1",
           "    " + Quoted(bin1) + "  kind 40  tag 0",
           "    " + Quoted(bin2) + "  kind 40  tag 1",
           "    \"Export 0\"  kind 50  tag -1",
           "  Privilege level       3",
           "  Task ID               \"001A\"",
           "  Process flags         Message processing, Process switch, System error",
           "  Entry point selector  1 (\"data\")",
           "  Entry point offset    \"0000000123\"",
           "  Max allowable memory  \"2048\"",
           "  System queue          8",
           "  Stack sizes CPL0-3    1024, 4096, 1024, 1024",
           "Exports: 1",
           "  0  \"main:1A0:0:84\"",
           "  0  \"sys:open\"",
           "Objects: 2",
           "  slot 0  \"code\"  length 4 (128 bytes)  config 1 (\"DSP\")",
           "  slot 1  \"data\"  length 3 (96 bytes)  config 0 (\"RISC\")",
       })
    EXPECT_TRUE(HasLine(out, line)) << "missing line: " << line << "\nin:\n" << out;
}

TEST_F(ProjectCommandTest, TreeJsonHasTheAgreedShape) {
  // The removed source stays in the tree as node 2 with missing set.
  std::filesystem::remove(csource);  // kept in the tree, marked missing
  const CliRun run = RunVornel({"tree", "--json", "--settings", settings, project});
  ASSERT_EQ(run.code, 0) << run.err;
  const JsonValue doc = JsonParser(run.out).ParseDocument();
  // Keys returns members in document order, so the order of the fields is checked too.
  EXPECT_EQ(Keys(doc), (std::vector<std::string>{"projectDir", "nodes", "settings", "exports", "imports", "buildOptions", "objects"}));
  EXPECT_EQ(doc["projectDir"].Str(), dir.Dir());

  const JsonValue& nodes = doc["nodes"];
  ASSERT_EQ(nodes.items.size(), 14u);
  const struct {
    std::size_t index;
    std::string text;
    long long kind, tag, depth;
    bool missing;
  } expectedNodes[] = {{0, "demo", 0, -1, 0, false},   {1, "C-sources", 1, -1, 1, false}, {2, csource, 10, 1, 2, true},
                       {4, "empty", -1, -1, 2, false}, {9, bin2, 40, 1, 2, false},        {13, "Import 0", 60, -1, 2, false}};
  for (const auto& e : expectedNodes) {
    const JsonValue& node = nodes[e.index];
    // A file's node also gives the file its stored path names.
    if (e.kind >= 10 && e.kind <= 40) {
      EXPECT_EQ(Keys(node), (std::vector<std::string>{"text", "path", "kind", "tag", "missing", "excluded", "depth"}));
      EXPECT_EQ(node["path"].Str(), e.text) << e.index;  // whole paths here
    } else {
      EXPECT_EQ(Keys(node), (std::vector<std::string>{"text", "kind", "tag", "missing", "depth"}));
    }
    EXPECT_EQ(node["missing"].Bool(), e.missing) << e.index;
    EXPECT_EQ(node["text"].Str(), e.text) << e.index;
    EXPECT_EQ(Int(node["kind"]), e.kind) << e.index;
    EXPECT_EQ(Int(node["tag"]), e.tag) << e.index;
    EXPECT_EQ(Int(node["depth"]), e.depth) << e.index;
  }

  const JsonValue& s = doc["settings"];
  EXPECT_EQ(Keys(s), (std::vector<std::string>{"name", "cpl", "taskId", "flags", "entrySelector", "entryOffset",
                                               "maxMemory", "maxObjects", "systemStack", "timer", "systemQueue",
                                               "regularQueue", "stacks"}));
  EXPECT_EQ(s["name"].Str(), "demo");
  EXPECT_EQ(Int(s["cpl"]), 3);
  EXPECT_EQ(s["taskId"].Str(), "001A");
  ASSERT_EQ(s["flags"].items.size(), 4u);
  // The four flags must be exactly true, true, false, true.
  EXPECT_EQ((std::array<bool, 4>{s["flags"][0].Bool(), s["flags"][1].Bool(), s["flags"][2].Bool(),
                                 s["flags"][3].Bool()}),
            (std::array<bool, 4>{true, true, false, true}));
  EXPECT_EQ(Int(s["entrySelector"]), 1);
  EXPECT_EQ(s["entryOffset"].Str(), "0000000123");
  EXPECT_EQ(s["maxMemory"].Str(), "2048");
  // maxObjects, systemStack and timer come from no project line, so these values are what tree
  // reports without them.
  EXPECT_EQ(s["maxObjects"].Str(), "1024");
  EXPECT_EQ(s["systemStack"].Str(), "8192");
  EXPECT_EQ(s["timer"].Str(), "1000");
  EXPECT_EQ(Int(s["systemQueue"]), 8);
  EXPECT_EQ(Int(s["regularQueue"]), 8);
  ASSERT_EQ(s["stacks"].items.size(), 4u);
  EXPECT_EQ(Int(s["stacks"][1]), 4096);

  ASSERT_EQ(doc["exports"].items.size(), 1u);
  EXPECT_EQ(doc["exports"][0].Str(), "main:1A0:0:84");
  ASSERT_EQ(doc["imports"].items.size(), 1u);
  EXPECT_EQ(doc["imports"][0].Str(), "sys:open");

  const JsonValue& objects = doc["objects"];
  ASSERT_EQ(objects.items.size(), 2u);
  EXPECT_EQ(Keys(objects[0]), (std::vector<std::string>{"slot", "name", "length", "config"}));
  EXPECT_EQ(Int(objects[0]["slot"]), 0);
  EXPECT_EQ(objects[0]["name"].Str(), "code");
  // code.BIN is 25 bytes and is reported with length 4, as in the text report's "length 4 (128
  // bytes)".
  EXPECT_EQ(Int(objects[0]["length"]), 4);
  EXPECT_EQ(Int(objects[0]["config"]), 1);
  EXPECT_EQ(Int(objects[1]["slot"]), 1);
  EXPECT_EQ(Int(objects[1]["config"]), 0);
}

}  // namespace
}  // namespace vornel
