#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "cli/json_value.h"
#include "cli_run.h"
#include "core/temp_dir.h"
#include "formats/process_file_reader.h"
#include "platform/file_stamp.h"

namespace vornel {
namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A project "demo" in its own folder: two C sources sharing a header, one
// ASSM source for the fixture assembler, and a settings file naming the real
// clang, the fixture assembler and one instruction set.
class MakeCommandTest : public ::testing::Test {
 protected:
  MakeCommandTest() {
    std::filesystem::create_directory(dir.Path("demo"));
    std::filesystem::create_directory(dir.Path("src"));
    header = dir.Write("src/common.h", "#define ANSWER 42\n");
    mainC = dir.Write("src/main.c", "#include \"common.h\"\nint main(void) { return ANSWER; }\n");
    utilC = dir.Write("src/util.c", "int twice(int x) { return 2 * x; }\n");
    boot = dir.Write("src/boot.asm", "ISET CORE1\nstart: nop\n");
    dir.Write("core.iset", "ISET CORE1\n");
    WriteSettings("");
    project = dir.Write("demo/demo.project", "[Global Settings]\nName=demo\n[C-sources]\nFile0=" + mainC +
                                                 "|CORE1\nFile1=" + utilC + "|CORE1\n[ASSM files]\nFile0=" +
                                                 boot + "\n");
  }

  void WriteSettings(const std::string& launcher) {
    settings = dir.Write("VornelManager.ini", "[Instruction sets]\nSET0=" + dir.Path("core.iset") +
                                                  "\n[Pathes]\nCLang=" VORNEL_CLANG "\nAssembler=" FIXTURE_ASSEMBLER
                                                  "\nCompiler launcher=" + launcher + "\n");
  }

  CliRun Make(std::vector<std::string> options = {}) {
    std::vector<std::string> args{"make", project, "--settings", settings};
    args.insert(args.end(), options.begin(), options.end());
    return RunVornel(args);
  }

  // Makes a file newer than the outputs, as an edit would.
  void Edit(const std::string& path, const std::string& text) {
    const std::int64_t built = StampOf(Demo("main.llvm")).modifiedNs;
    do {
      std::ofstream(path, std::ios::binary) << text;
    } while (StampOf(path).modifiedNs <= built);
  }

  std::string Demo(const std::string& name) const { return dir.Path("demo/" + name); }

  // Every file the build wrote into the project folder, by name.
  std::map<std::string, std::string> Outputs() const {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path("demo"))) {
      const std::string name = e.path().filename().string();
      if (name != "demo.project") files[name] = Slurp(e.path().string());
    }
    return files;
  }

  TempDir dir;
  std::string header, mainC, utilC, boot, settings, project;
};

TEST_F(MakeCommandTest, BuildsEverythingThenNothingThenWhatAHeaderChangeTouches) {
  const CliRun first = Make();
  ASSERT_EQ(first.code, 0) << first.out << first.err;
  // The fixture's project picks no entry point: written, and said.
  EXPECT_EQ(first.err, "vornel: warning: No entry point is selected\n");
  EXPECT_TRUE(Contains(first.out, "main.c: finished in ")) << first.out;
  EXPECT_TRUE(Contains(first.out, "util.c: finished in "));
  EXPECT_TRUE(Contains(first.out, "boot.asm: finished in ")) << first.out;
  EXPECT_TRUE(Contains(first.out, "Summary: 2 compiled, 0 up to date, 1 assembled, 0 failed\n"));
  EXPECT_TRUE(Contains(first.out, "Process file written: " + Demo("demo.process")));
  const ProcessFileInfo info = ReadProcessFile(Demo("demo.process"));
  ASSERT_EQ(info.objects.size(), 1u);
  EXPECT_EQ(info.objects[0].name, "boot");
  EXPECT_TRUE(Contains(Slurp(Demo("main.llvm")), "ret i32 42"));
  EXPECT_TRUE(Contains(Slurp(Demo("main.llvm.d")), "common.h"));

  const CliRun second = Make();
  ASSERT_EQ(second.code, 0) << second.err;
  EXPECT_TRUE(Contains(second.out, "main.c: up to date\n")) << second.out;
  EXPECT_TRUE(Contains(second.out, "util.c: up to date\n"));
  EXPECT_TRUE(Contains(second.out, "Summary: 0 compiled, 2 up to date, 1 assembled, 0 failed\n"));

  Edit(header, "#define ANSWER 7\n");
  const CliRun third = Make();
  ASSERT_EQ(third.code, 0) << third.err;
  EXPECT_TRUE(Contains(third.out, "main.c: finished in ")) << third.out;
  EXPECT_TRUE(Contains(third.out, "util.c: up to date\n"));
  EXPECT_TRUE(Contains(Slurp(Demo("main.llvm")), "ret i32 7"));
}

TEST_F(MakeCommandTest, ABrokenSourceFailsAndLeavesTheOldProcessFile) {
  ASSERT_EQ(Make().code, 0);
  const std::string before = Slurp(Demo("demo.process"));
  const FileStamp stamp = StampOf(Demo("demo.process"));
  Edit(utilC, "int twice(int x) {\n  return 2 * y;\n}\n");

  const CliRun broken = Make();
  EXPECT_EQ(broken.code, 1);
  EXPECT_TRUE(Contains(broken.out, "util.c: " + utilC + ":2:14: error: use of undeclared identifier 'y'"))
      << broken.out;
  EXPECT_TRUE(Contains(broken.out, "util.c: failed with exit code 1\n"));
  EXPECT_TRUE(Contains(broken.err, "vornel: Build failed: 1 of 3 runs failed; no process file written\n"))
      << broken.err;
  EXPECT_TRUE(Contains(broken.err, "util.c failed: exit code 1, 1 error"));
  EXPECT_EQ(StampOf(Demo("demo.process")), stamp);
  EXPECT_EQ(Slurp(Demo("demo.process")), before);
}

TEST_F(MakeCommandTest, TheFirstFailureStopsNewRunsUnlessKeepGoing) {
  std::ofstream(mainC) << "int broken(void) { return }\n";
  const CliRun stopped = Make({"-j", "1"});
  EXPECT_EQ(stopped.code, 1);
  EXPECT_TRUE(Contains(stopped.out, "main.c: failed with exit code 1"));
  EXPECT_FALSE(Contains(stopped.out, "util.c:")) << stopped.out;
  EXPECT_FALSE(Contains(stopped.out, "boot.asm:"));

  const CliRun going = Make({"-j1", "--keep-going"});
  EXPECT_EQ(going.code, 1);
  EXPECT_TRUE(Contains(going.out, "main.c: failed with exit code 1"));
  EXPECT_TRUE(Contains(going.out, "util.c: finished in ")) << going.out;
  EXPECT_TRUE(Contains(going.out, "boot.asm: finished in "));
  EXPECT_TRUE(Contains(going.out, "Summary: 1 compiled, 0 up to date, 1 assembled, 1 failed\n"));
  EXPECT_FALSE(std::filesystem::exists(Demo("demo.process")));
}

TEST_F(MakeCommandTest, TwoSourcesForOneLlvmFileAreRefusedByName) {
  std::filesystem::create_directory(dir.Path("src/lib"));
  const std::string other = dir.Write("src/lib/util.c", "int thrice(int x) { return 3 * x; }\n");
  dir.Write("demo/demo.project", "[C-sources]\nFile0=" + utilC + "|CORE1\nFile1=" + other + "|CORE1\n");
  const CliRun run = Make();
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(Contains(run.err, "vornel:   util.c: compiles to " + Demo("util.llvm") + " as " + utilC +
                                    " does; rename one of them\n"))
      << run.err;
  EXPECT_TRUE(Contains(run.out, "Summary: 0 compiled, 0 up to date, 0 assembled, 1 failed\n")) << run.out;
  EXPECT_TRUE(Contains(run.err, "vornel: Build failed: 1 of 2 runs failed; no process file written\n"));
  EXPECT_TRUE(Outputs().empty());
}

TEST_F(MakeCommandTest, OneRunAtATimeOrEightGiveTheSameFiles) {
  ASSERT_EQ(Make({"-j", "1"}).code, 0);
  const auto serial = Outputs();
  for (const auto& [name, bytes] : serial) std::filesystem::remove(Demo(name));
  ASSERT_EQ(Make({"-j", "8"}).code, 0);
  EXPECT_EQ(Outputs(), serial);
  EXPECT_EQ(serial.size(), 7u);  // two LLVM files with their .d and .cmd files, and the process file
}

TEST_F(MakeCommandTest, TheProjectFileChangesOnlyWithSave) {
  const std::string original = Slurp(project);
  ASSERT_EQ(Make().code, 0);
  EXPECT_EQ(Slurp(project), original);

  const CliRun saved = Make({"--save"});
  ASSERT_EQ(saved.code, 0) << saved.err;
  EXPECT_TRUE(Contains(saved.out, "Project saved: " + project + "\n"));
  const std::string text = Slurp(project);
  EXPECT_TRUE(Contains(text, "[LLVM files]")) << text;
  EXPECT_TRUE(Contains(text, Demo("main.llvm") + "|CORE1"));
  EXPECT_TRUE(Contains(text, dir.Path("src/boot.BIN") + "|boot|CORE1"));
}

TEST_F(MakeCommandTest, JsonSummaryReadsBack) {
  std::ofstream(utilC) << "int twice(int x) {\n  return 2 * y;\n}\n";
  const CliRun run = Make({"--json", "--keep-going"});
  EXPECT_EQ(run.code, 1);
  const JsonValue json = ParseJson(run.out);
  EXPECT_FALSE(json["succeeded"].Bool());
  EXPECT_EQ(json["processFile"].kind, JsonValue::Kind::Null);
  ASSERT_EQ(json["runs"].items.size(), 3u);
  const JsonValue& util = json["runs"][1];
  EXPECT_EQ(util["source"].Str(), utilC);
  EXPECT_EQ(util["kind"].Str(), "compile");
  EXPECT_TRUE(Contains(util["command"].Str(), VORNEL_CLANG " -c " + utilC + " -MMD -MF "));
  EXPECT_EQ(util["exitCode"].text, "1");
  EXPECT_EQ(util["diagnostics"][0]["line"].U64(), 2u);
  EXPECT_EQ(util["diagnostics"][0]["severity"].Str(), "error");
  EXPECT_EQ(json["failures"][0]["source"].Str(), utilC);
  EXPECT_TRUE(Contains(run.err, "util.c: failed with exit code 1"));  // progress goes to stderr

  std::ofstream(utilC) << "int twice(int x) { return 2 * x; }\n";
  const JsonValue ok = ParseJson(Make({"--json"}).out);
  EXPECT_TRUE(ok["succeeded"].Bool());
  EXPECT_EQ(ok["processFile"].Str(), Demo("demo.process"));
  EXPECT_TRUE(ok["runs"][2]["upToDate"].Bool());  // main.c, compiled by the first run
  EXPECT_EQ(ok["runs"][0]["exitCode"].text, "0");
}

TEST_F(MakeCommandTest, AnObjectThatCannotBeReadIsRefusedUnlessAllowed) {
  std::ofstream(project, std::ios::app) << "[Binary]\nObject0=" << dir.Path("gone.BIN") << "|gone|CORE1\n";
  // The node of a missing file is not made when the project opens: make it vanish after.
  dir.Write("gone.BIN", "x");
  const std::string launcher = dir.Write("rm-launcher", "#!/bin/sh\nrm -f " + dir.Path("gone.BIN") + "\nexec \"$@\"\n");
  ::chmod(launcher.c_str(), 0755);

  const CliRun refused = Make({"--launcher", launcher});
  EXPECT_EQ(refused.code, 1);
  EXPECT_TRUE(Contains(refused.err, "object file left out, cannot be opened: " + dir.Path("gone.BIN"))) << refused.err;
  EXPECT_TRUE(Contains(refused.err, "--allow-missing writes the process file without them"));
  EXPECT_FALSE(std::filesystem::exists(Demo("demo.process")));

  dir.Write("gone.BIN", "x");
  std::filesystem::remove(Demo("main.llvm"));
  const CliRun allowed = Make({"--launcher", launcher, "--allow-missing"});
  EXPECT_EQ(allowed.code, 0) << allowed.err;
  EXPECT_TRUE(Contains(allowed.err, "warning: object file left out, cannot be opened: " + dir.Path("gone.BIN")));
  EXPECT_EQ(ReadProcessFile(Demo("demo.process")).objects.size(), 1u);
}

TEST_F(MakeCommandTest, ObjectsTheListNamesButCannotJoinFailUnlessAllowed) {
  // The fixture's list, then a name that leaves the folder and a link out of it.
  dir.Write("secret.BIN", "secret");
  std::filesystem::create_symlink(dir.Path("secret.BIN"), dir.Path("src/link.BIN"));
  const std::string assembler = dir.Write(
      "odd-as", std::string("#!/bin/sh\nbase=${1%.*}\n" FIXTURE_ASSEMBLER " \"$1\"\nrm \"$base.log\"\n") +
                    "printf '0 ../secret\\n\\tObject\\n\\nConfig=CORE1\\n\\n1 link\\n\\tObject\\n\\nConfig=CORE1\\n\\n' "
                    ">> \"$base.obj\"\necho done > \"$base.log\"\n");
  ::chmod(assembler.c_str(), 0755);
  std::string text = Slurp(settings);
  text.replace(text.find(FIXTURE_ASSEMBLER), std::string(FIXTURE_ASSEMBLER).size(), assembler);
  std::ofstream(settings, std::ios::binary | std::ios::trunc) << text;
  const std::vector<std::string> warnings = {
      "boot.asm: object \"../secret\" left out: outside the object list's folder",
      "boot.asm: object \"link\" left out: outside the object list's folder (a link to " + dir.Path("secret.BIN") + ")"};

  const CliRun refused = Make();
  EXPECT_EQ(refused.code, 1);
  for (const std::string& warning : warnings) EXPECT_TRUE(Contains(refused.err, "vornel: warning: " + warning + "\n")) << refused.err;
  EXPECT_TRUE(Contains(refused.err, "boot.asm: objects of its object list were left out")) << refused.err;
  EXPECT_FALSE(std::filesystem::exists(Demo("demo.process")));

  const CliRun allowed = Make({"--allow-missing", "--json"});
  EXPECT_EQ(allowed.code, 0) << allowed.err;
  const JsonValue json = ParseJson(allowed.out);
  std::vector<std::string> listed;
  for (const JsonValue& w : json["warnings"].items) listed.push_back(w.Str());
  std::vector<std::string> all = warnings;
  all.push_back("No entry point is selected");
  EXPECT_EQ(listed, all);
  // Only the fixture's own object joined.
  EXPECT_EQ(ReadProcessFile(Demo("demo.process")).objects.size(), 1u);
}

TEST_F(MakeCommandTest, TheLauncherComesFromTheSettingsOrTheCommandLine) {
  auto logger = [&](const std::string& name) {
    const std::string path = dir.Write(name, "#!/bin/sh\necho \"$@\" >> " + dir.Path(name + ".log") + "\nexec \"$@\"\n");
    ::chmod(path.c_str(), 0755);
    return path;
  };
  WriteSettings(logger("from-settings"));
  ASSERT_EQ(Make().code, 0);
  EXPECT_TRUE(Contains(Slurp(dir.Path("from-settings.log")), VORNEL_CLANG " -c " + mainC));

  // A launcher does not change what a compile makes: nothing to compile again.
  const std::string other = logger("from-command");
  const std::string settingsLog = Slurp(dir.Path("from-settings.log"));
  std::filesystem::remove(Demo("util.llvm"));
  const CliRun run = Make({"--launcher=" + other});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_TRUE(Contains(run.out, "main.c: up to date"));
  EXPECT_TRUE(Contains(Slurp(dir.Path("from-command.log")), VORNEL_CLANG " -c " + utilC));
  EXPECT_EQ(Slurp(dir.Path("from-settings.log")), settingsLog);
}

TEST_F(MakeCommandTest, UsageProblemsExitWithTwo) {
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"-j", "0"}, {"-j"}, {"-jx"}, {"--launcher"}, {"--frobnicate"}, {"--settings="}}) {
    const CliRun run = Make(options);
    EXPECT_EQ(run.code, 2) << options[0];
    EXPECT_TRUE(Contains(run.err, "usage: vornel make FILE.project [OPTIONS]")) << run.err;
  }
  EXPECT_EQ(RunVornel({"make"}).code, 2);
  EXPECT_EQ(RunVornel({"make", dir.Path("nope.project")}).code, 2);
}

}  // namespace
}  // namespace vornel
