#include <gtest/gtest.h>

#include <sys/stat.h>
#include <functional>
#ifndef _WIN32
#include <sys/wait.h>
#endif
#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <csignal>
#include <future>
#include <map>
#include <set>
#include <optional>
#ifndef _WIN32
#include <pty.h>
#endif
#include <sstream>
#include <thread>
#include <unistd.h>

#include "cli/json_value.h"
#include "cli_run.h"
#include "core/temp_dir.h"
#include "formats/process_file_reader.h"
#include "platform/build_lock.h"
#include "platform/file_stamp.h"
#include "toolchain/build_state.h"
#include "core/posix_only.h"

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
    LetFileClockPass();
    std::vector<std::string> args{"make", project, "--settings", settings};
    args.insert(args.end(), options.begin(), options.end());
    return RunVornel(args);
  }

  // Runs make with standard output on a pseudo-terminal of that many columns
  // and TERM set; what the command writes still comes back in the result.
  CliRun MakeOnTerminal(const std::vector<std::string>& options, unsigned short columns) {
#ifdef _WIN32
    (void)options, (void)columns;
    ADD_FAILURE() << "no pseudo-terminal on Windows";
    return {};
#else
    int master = -1;
    int slave = -1;
    struct winsize size {};
    size.ws_col = columns;
    size.ws_row = 24;
    if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
      ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
      return {};
    }
    const char* term = std::getenv("TERM");
    const std::string oldTerm = term ? term : "";
    ::setenv("TERM", "xterm", 1);
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(slave, STDOUT_FILENO);
    CliRun run = Make(options);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    ::close(slave);
    ::close(master);
    if (term)
      ::setenv("TERM", oldTerm.c_str(), 1);
    else
      ::unsetenv("TERM");
    return run;
#endif
  }

  // Makes a file newer than the outputs, as an edit would.
  void Edit(const std::string& path, const std::string& text) {
    const std::int64_t built = StampOf(Demo("main.llvm")).modifiedNs;
    do {
      std::ofstream(path, std::ios::binary) << text;
    } while (StampOf(path).modifiedNs <= built);
  }

  std::string Demo(const std::string& name) const { return dir.Path("demo/" + name); }

#ifdef _WIN32
  // On Windows the compiler is the tests' stand-in, which writes no code and
  // says nothing as clang does: the tests that read clang's work are skipped.
  void SetUp() override {
    static const std::set<std::string> kWithStandIn = {
        "TwoSourcesForOneLlvmFileAreRefusedByName", "OneRunAtATimeOrEightGiveTheSameFiles",
        "TheProjectFileChangesOnlyWithSave",       "ASecondBuildOfALockedProjectIsRefused",
        "ASecondBuildWithWaitBuildsOnceTheFirstEnds", "UsageProblemsExitWithTwo",
        "ARunPastTheTimeLimitFails"};
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    if (!kWithStandIn.count(name)) GTEST_SKIP() << "needs the real clang's output and messages, which Windows lacks here";
  }
#endif

  // Every file the build wrote into the project folder, by name. The build
  // state holds inodes and times, which differ from build to build: it reads
  // as the number of outputs it vouches for.
  std::map<std::string, std::string> Outputs() const {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path("demo"))) {
      const std::string name = e.path().filename().string();
      if (name == "demo.project" || name == "demo.project.lock") continue;
      std::string text = Slurp(e.path().string());
      if (name == "demo.project.state") {
        BuildState state;
        state.Load(e.path().string());
        text = std::to_string(state.Size()) + " stamps";
      }
      files[name] = std::move(text);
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
  EXPECT_TRUE(Contains(first.out, "] " + mainC + " compiled (")) << first.out;
  EXPECT_TRUE(Contains(first.out, "] " + utilC + " compiled ("));
  EXPECT_TRUE(Contains(first.out, "[3/3] ")) << first.out;
  EXPECT_TRUE(Contains(first.out, boot + " assembled (")) << first.out;
  EXPECT_TRUE(Contains(first.out, "Summary: 2 compiled, 0 up to date, 1 assembled, 0 failed\n"));
  EXPECT_TRUE(Contains(first.out, "Process file written: " + Demo("demo.process")));
  const ProcessFileInfo info = ReadProcessFile(Demo("demo.process"));
  ASSERT_EQ(info.objects.size(), 1u);
  EXPECT_EQ(info.objects[0].name, "boot");
  EXPECT_TRUE(Contains(Slurp(Demo("main.llvm")), "ret i32 42"));
  EXPECT_TRUE(Contains(Slurp(Demo("main.llvm.d")), "common.h"));

  // Nothing to run and the process file newer than all it is made of: it stays as it was.
  const FileStamp written = StampOf(Demo("demo.process"));
  const CliRun second = Make();
  ASSERT_EQ(second.code, 0) << second.err;
  EXPECT_EQ(second.out, "no work to do\n");
  EXPECT_EQ(StampOf(Demo("demo.process")), written);
  const CliRun verbose = Make({"-v"});
  EXPECT_TRUE(Contains(verbose.out, "main.c: up to date\n")) << verbose.out;
  EXPECT_TRUE(Contains(verbose.out, "boot.asm: up to date\n"));
  // What changed since the file before: none at first, the same object after the edit.
  EXPECT_TRUE(Contains(first.out, "\ndemo.process: " + std::to_string(info.fileLength) + " bytes (new)\n"));

  Edit(header, "#define ANSWER 7\n");
  const CliRun third = Make();
  ASSERT_EQ(third.code, 0) << third.err;
  EXPECT_TRUE(Contains(third.out, "[1/1] " + mainC + " compiled (")) << third.out;
  EXPECT_TRUE(Contains(third.out, "Summary: 1 compiled, 2 up to date, 0 assembled, 0 failed\n"));
  EXPECT_TRUE(Contains(Slurp(Demo("main.llvm")), "ret i32 7"));
  EXPECT_TRUE(Contains(third.out, "\ndemo.process: " + std::to_string(info.fileLength) + " bytes (unchanged)\n"))
      << third.out;
}

TEST_F(MakeCommandTest, ABrokenSourceFailsAndLeavesTheOldProcessFile) {
  ASSERT_EQ(Make().code, 0);
  const std::string before = Slurp(Demo("demo.process"));
  const FileStamp stamp = StampOf(Demo("demo.process"));
  Edit(utilC, "int twice(int x) {\n  return 2 * y;\n}\n");

  const CliRun broken = Make();
  EXPECT_EQ(broken.code, 1);
  // The header names the source; the compiler's lines follow as it wrote them.
  EXPECT_TRUE(Contains(broken.out, "[1/1] " + utilC + " failed: exit code 1, 1 error\n" + utilC +
                                       ":2:14: error: use of undeclared identifier 'y'"))
      << broken.out;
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
  EXPECT_TRUE(Contains(stopped.out, "[1/3] " + mainC + " failed: exit code 1"));
  EXPECT_FALSE(Contains(stopped.out, "util.c compiled")) << stopped.out;
  EXPECT_FALSE(Contains(stopped.out, "boot.asm assembled"));

  const CliRun going = Make({"-j1", "--keep-going"});
  EXPECT_EQ(going.code, 1);
  EXPECT_TRUE(Contains(going.out, "[1/3] " + mainC + " failed: exit code 1"));
  EXPECT_TRUE(Contains(going.out, "[2/3] " + utilC + " compiled (")) << going.out;
  EXPECT_TRUE(Contains(going.out, "[3/3] " + boot + " assembled ("));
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
  // compile_commands.json only, and the build state that knows it
  EXPECT_EQ(Outputs(), (std::map<std::string, std::string>{{"compile_commands.json", Slurp(Demo("compile_commands.json"))},
                                                           {"demo.project.state", "0 stamps"}}));
}

TEST_F(MakeCommandTest, OneRunAtATimeOrEightGiveTheSameFiles) {
  ASSERT_EQ(Make({"-j", "1"}).code, 0);
  const auto serial = Outputs();
  for (const auto& [name, bytes] : serial) std::filesystem::remove(Demo(name));
  ASSERT_EQ(Make({"-j", "8"}).code, 0);
  EXPECT_EQ(Outputs(), serial);
  // two LLVM files with their .d files, the build state, the process file and compile_commands.json
  EXPECT_EQ(serial.size(), 7u);
  EXPECT_EQ(serial.at("demo.project.state"), "3 stamps");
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
  // Results inside the project folder are stored relative to it, others whole.
  EXPECT_TRUE(Contains(text, "File0=main.llvm|CORE1")) << text;
  EXPECT_TRUE(Contains(text, dir.Path("src/boot.BIN") + "|boot|CORE1"));

  // Nothing new to store: said so, and the file is not written again.
  const auto before = std::filesystem::last_write_time(project);
  const CliRun again = Make({"--save"});
  ASSERT_EQ(again.code, 0) << again.err;
  EXPECT_TRUE(Contains(again.out, "Project unchanged: " + project + "\n")) << again.out;
  EXPECT_FALSE(Contains(again.out, "Project saved"));
  EXPECT_EQ(std::filesystem::last_write_time(project), before);
}

TEST_F(MakeCommandTest, JsonSummaryReadsBack) {
  std::ofstream(utilC) << "int twice(int x) {\n  return 2 * y;\n}\n";
  const CliRun run = Make({"--json", "--keep-going"});
  EXPECT_EQ(run.code, 1);
  const JsonValue json = ParseJson(run.out);
  EXPECT_FALSE(json["succeeded"].Bool());
  EXPECT_EQ(json["processFile"].kind, JsonValue::Kind::Null);
  EXPECT_EQ(json["processFileChange"].kind, JsonValue::Kind::Null);
  ASSERT_EQ(json["runs"].items.size(), 3u);
  const JsonValue& util = json["runs"][1];
  EXPECT_EQ(util["source"].Str(), utilC);
  EXPECT_EQ(util["kind"].Str(), "compile");
  EXPECT_TRUE(Contains(util["command"].Str(), VORNEL_CLANG " -c " + utilC + " -O0 -emit-llvm -S -MMD -MF "));
  EXPECT_EQ(util["exitCode"].text, "1");
  EXPECT_EQ(util["diagnostics"][0]["line"].U64(), 2u);
  EXPECT_EQ(util["diagnostics"][0]["severity"].Str(), "error");
  EXPECT_EQ(json["failures"][0]["source"].Str(), utilC);
  EXPECT_TRUE(Contains(run.err, utilC + " failed: exit code 1"));  // progress goes to stderr

  std::ofstream(utilC) << "int twice(int x) { return 2 * x; }\n";
  const JsonValue ok = ParseJson(Make({"--json"}).out);
  EXPECT_TRUE(ok["succeeded"].Bool());
  EXPECT_EQ(ok["processFile"].Str(), Demo("demo.process"));
  EXPECT_EQ(ok["processFileChange"].Str(),
            "demo.process: " + std::to_string(ok["processFileSize"].U64()) + " bytes (new)");
  EXPECT_TRUE(ok["runs"][2]["upToDate"].Bool());  // main.c, compiled by the first run
  EXPECT_EQ(ok["runs"][0]["exitCode"].text, "0");
}

// A hand-written source without "|" is built, named, and ends nothing.
TEST_F(MakeCommandTest, ASourceWithoutConfigurationIsNamedAndTheLaterOnesAreBuilt) {
  project = dir.Write("demo/demo.project",
                      "[Global Settings]\nName=demo\n[C-sources]\nFile0=" + mainC + "\nFile1=" + utilC + "|CORE1\n");
  const CliRun run = Make();
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_TRUE(Contains(run.err, "warning: [C-sources] File0=" + mainC + ": no configuration; taken with none")) << run.err;
  EXPECT_TRUE(std::filesystem::exists(Demo("main.llvm")));
  EXPECT_TRUE(std::filesystem::exists(Demo("util.llvm")));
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

  // An image written without an object is never up to date for a build that needs every object.
  const CliRun plain = Make({"--launcher", launcher});
  EXPECT_FALSE(Contains(plain.out, "no work to do")) << plain.out;
  EXPECT_EQ(plain.code, 1) << plain.out << plain.err;
}

// An object that joined in an earlier build and is then a link out of its
// folder reaches no image: make drops it from the project with a warning,
// build leaves it out, and neither packs the other file's bytes.
TEST_F(MakeCommandTest, AHarvestedObjectTurnedIntoALinkOutOfItsFolderLeavesTheProject) {
  ASSERT_EQ(Make({"--save"}).code, 0);
  ASSERT_TRUE(Contains(Slurp(project), "boot.BIN")) << Slurp(project);
  const std::string secret = dir.Write("secret.txt", "SECRET-BYTES");
  std::filesystem::remove(dir.Path("src/boot.BIN"));
  std::filesystem::create_symlink(secret, dir.Path("src/boot.BIN"));
  const std::string reason = "outside the object list's folder (a link to " + secret + ")";

  const CliRun build = RunVornel({"build", project, "--settings", settings, "--allow-missing"});
  EXPECT_EQ(build.code, 0) << build.err;
  EXPECT_TRUE(Contains(build.err, "object file left out: " + dir.Path("src/boot.BIN") + ": " + reason)) << build.err;
  EXPECT_FALSE(Contains(Slurp(Demo("demo.process")), "SECRET"));
  EXPECT_EQ(RunVornel({"build", project, "--settings", settings}).code, 1);

  const CliRun make = Make({"--allow-missing", "--save"});
  EXPECT_EQ(make.code, 0) << make.err;
  EXPECT_TRUE(Contains(make.err, "object \"boot\" left out: " + reason + "; it leaves the project")) << make.err;
  EXPECT_FALSE(Contains(Slurp(Demo("demo.process")), "SECRET"));
  EXPECT_FALSE(Contains(Slurp(project), "boot.BIN"));
  EXPECT_EQ(Slurp(secret), "SECRET-BYTES");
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
  EXPECT_TRUE(Contains(run.out, "[1/1] " + utilC + " compiled")) << run.out;
  EXPECT_TRUE(Contains(Slurp(dir.Path("from-command.log")), VORNEL_CLANG " -c " + utilC));
  EXPECT_EQ(Slurp(dir.Path("from-settings.log")), settingsLog);
}

// A compiler that never answers: each run notes its pid and its child's, then waits.
class StuckMakeTest : public MakeCommandTest {
 protected:
  StuckMakeTest() {
#ifdef _WIN32
    // A launcher that starts a child and both sleep (the tests' stand-in).
    const std::string stuck = dir.Path("sleeper.exe");
    std::filesystem::copy_file(VORNEL_STANDIN_TOOL, stuck);
#else
    const std::string stuck = dir.Write("stuck", "#!/bin/sh\nsleep 60 &\necho \"$$ $!\" >> " + dir.Path("pids") +
                                                     "\nwait\n");
    ::chmod(stuck.c_str(), 0755);
#endif
    WriteSettings(stuck);
  }
  std::vector<int> Pids() const {
    std::vector<int> pids;
    std::istringstream words(Slurp(dir.Path("pids")));
    for (int pid; words >> pid;) pids.push_back(pid);
    return pids;
  }
  // Whether a process is still there and not merely waiting to be reaped.
  static bool Alive(int pid) {
    const std::string stat = Slurp("/proc/" + std::to_string(pid) + "/stat");
    const auto paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] != 'Z';
  }
  static bool AllGone(const std::vector<int>& pids) {
    for (int i = 0; i < 100; ++i) {
      if (std::none_of(pids.begin(), pids.end(), Alive)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
};

TEST_F(StuckMakeTest, ASignalEndsEveryRunAndWhatItStartedBeforeExiting) {
#ifdef _WIN32
  GTEST_SKIP() << "needs signals a test can send to its own process, which Windows lacks";
#else
  const struct {
    const char* name;
    int signal;
    int code;
  } rows[] = {{"SIGTERM", SIGTERM, 143}, {"SIGINT", SIGINT, 130}, {"SIGHUP", SIGHUP, 129}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove(dir.Path("pids"));
    std::future<CliRun> make = std::async(std::launch::async, [&] { return Make({"-j", "2"}); });
    while (Pids().size() < 4) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::kill(::getpid(), row.signal);
    ASSERT_EQ(make.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const CliRun run = make.get();
    EXPECT_EQ(run.code, row.code);
    EXPECT_TRUE(Contains(run.err, "stopped\n")) << run.err;
    EXPECT_TRUE(AllGone(Pids()));
    EXPECT_FALSE(std::filesystem::exists(Demo("demo.process")));
  }
#endif
}

TEST_F(StuckMakeTest, ARunPastTheTimeLimitFails) {
  const auto start = std::chrono::steady_clock::now();
  const CliRun run = Make({"--timeout", "1", "--keep-going"});
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(Contains(run.out, mainC + " failed: timed out after 1 s")) << run.out;
#ifndef _WIN32
  // (On Windows the launcher's tests show that a stop ends the tool's children.)
  EXPECT_TRUE(AllGone(Pids()));
#endif
}

TEST_F(MakeCommandTest, ASecondBuildOfALockedProjectIsRefused) {
  const BuildLock held = BuildLock::Acquire(project + ".lock", false);
  ASSERT_TRUE(held.Held());
  const CliRun refused = Make();
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(refused.err, "vornel: another build of " + project + " is running (pid " + std::to_string(::getpid()) + ")\n");
  EXPECT_TRUE(Outputs().empty());
}

// The lock is a regular file of the project folder: a link, a FIFO or a
// folder in its place is refused at once and left as it was.
TEST_F(MakeCommandTest, ALockThatIsNoRegularFileIsRefusedAndLeftAlone) {
  const std::string lock = project + ".lock";
  const std::string target = dir.Write("target.txt", "keep me");
  const struct {
    const char* what;
    std::function<void()> make;
    std::string reason;
  } cases[] = {
      {"link to a file", [&] { std::filesystem::create_symlink(target, lock); }, "it is a symbolic link"},
      {"link to a device", [&] { std::filesystem::create_symlink("/dev/zero", lock); }, "it is a symbolic link"},
      {"FIFO", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0); }, "not a regular file"},
      {"folder", [&] { std::filesystem::create_directory(lock); }, "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(lock);
    c.make();
    const auto type = std::filesystem::symlink_status(lock).type();
    const auto start = std::chrono::steady_clock::now();
    const CliRun refused = Make();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err, "vornel: cannot lock " + lock + ": " + c.reason + "\n");
    EXPECT_EQ(std::filesystem::symlink_status(lock).type(), type);
    EXPECT_EQ(Slurp(target), "keep me");
    EXPECT_TRUE(Outputs().empty());
  }
}

// A hundred builds started at once: one builds, and every other one names
// the pid of that one, never none and never an earlier holder's.
TEST_F(MakeCommandTest, OfBuildsStartedAtOnceEveryRefusalNamesTheRunningBuild) {
#ifdef _WIN32
  GTEST_SKIP() << "needs fork and a shell for its launcher, which Windows lacks";
#else
  dir.Write("demo/demo.project.lock", "999999\n");  // an earlier holder's pid
  const std::string launcher = dir.Write("slow-launcher", "#!/bin/sh\nsleep 3\nexec \"$@\"\n");
  ::chmod(launcher.c_str(), 0755);
  constexpr int kBuilds = 100;
  std::vector<pid_t> pids;
  for (int i = 0; i < kBuilds; ++i) {
    const std::string err = dir.Path("err." + std::to_string(i));
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(fd, 2);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::execl(VORNEL_BINARY, VORNEL_BINARY, "make", project.c_str(), "--settings", settings.c_str(), "--launcher",
              launcher.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    pids.push_back(pid);
  }
  std::vector<pid_t> winners;
  std::vector<std::string> refusals;
  for (int i = 0; i < kBuilds; ++i) {
    int status = 0;
    ASSERT_EQ(::waitpid(pids[static_cast<std::size_t>(i)], &status, 0), pids[static_cast<std::size_t>(i)]);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 0) winners.push_back(pids[static_cast<std::size_t>(i)]);
    else refusals.push_back(Slurp(dir.Path("err." + std::to_string(i))));
  }
  ASSERT_EQ(winners.size(), 1u);
  ASSERT_EQ(refusals.size(), static_cast<std::size_t>(kBuilds - 1));
  const std::string expected = "vornel: another build of " + project + " is running (pid " + std::to_string(winners[0]) + ")\n";
  for (const std::string& refusal : refusals) EXPECT_EQ(refusal, expected);
#endif
}

// A state or dependency file that is a link to a device is damaged, not read
// without end: everything it stood for runs again, and the state is named.
TEST_F(MakeCommandTest, AStateOrDependencyFileThatIsNoRegularFileMeansARerun) {
  ASSERT_EQ(Make().code, 0);
  const std::string state = project + ".state";
  ASSERT_TRUE(std::filesystem::is_regular_file(state));
  std::filesystem::remove(state);
  std::filesystem::create_symlink("/dev/zero", state);
  const CliRun again = Make();
  EXPECT_EQ(again.code, 0) << again.err;
  EXPECT_TRUE(Contains(again.err, "warning: the build state " + state + ": not a regular file; every source runs again"))
      << again.err;
  EXPECT_TRUE(Contains(again.out, "Summary: 2 compiled, 0 up to date, 1 assembled")) << again.out;

  // Nor is the link replaced: writers take regular files only, and say so.
  EXPECT_TRUE(Contains(again.err, "cannot write " + state + ": not a regular file")) << again.err;
  EXPECT_TRUE(std::filesystem::is_symlink(state));
  std::filesystem::remove(state);
  ASSERT_EQ(Make().code, 0);
  std::filesystem::remove(Demo("main.llvm.d"));
  std::filesystem::create_symlink("/dev/zero", Demo("main.llvm.d"));
  const CliRun third = Make();
  EXPECT_EQ(third.code, 0) << third.err;
  EXPECT_TRUE(Contains(third.out, "Summary: 1 compiled, 2 up to date")) << third.out;
}

// A FIFO as a source would hold the compiler until the time limit: refused at once, named.
TEST_F(MakeCommandTest, ASourceThatIsAFifoIsRefusedNotRun) {
  std::filesystem::remove(utilC);
  ASSERT_EQ(::mkfifo(utilC.c_str(), 0644), 0);
  const auto start = std::chrono::steady_clock::now();
  const CliRun run = Make();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(Contains(run.err, "util.c: not a regular file (a FIFO or device is not built)")) << run.err;
}

// With --wait a second build waits for the first one's lock, then builds.
TEST_F(MakeCommandTest, ASecondBuildWithWaitBuildsOnceTheFirstEnds) {
  std::optional<BuildLock> held = BuildLock::Acquire(project + ".lock", false);
  ASSERT_TRUE(held->Held());
  std::future<CliRun> make = std::async(std::launch::async, [&] { return Make({"--wait"}); });
  EXPECT_EQ(make.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout);
  EXPECT_FALSE(std::filesystem::exists(Demo("main.llvm")));
  held.reset();
  ASSERT_EQ(make.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  const CliRun run = make.get();
  EXPECT_EQ(run.code, 0) << run.out << run.err;
  EXPECT_TRUE(Contains(run.out, "Summary: 2 compiled, 0 up to date, 1 assembled, 0 failed\n")) << run.out;
  EXPECT_TRUE(std::filesystem::exists(Demo("demo.process")));
}

// On a terminal one status line is rewritten in place, cut to the width;
// a run that failed is printed above it whole, with its diagnostics.
TEST_F(MakeCommandTest, OnATerminalOneStatusLineUpdatesInPlace) {
  constexpr unsigned short kColumns = 40;
  const std::string erase = "\r\033[K";
  const CliRun run = MakeOnTerminal({"-j1"}, kColumns);
  ASSERT_EQ(run.code, 0) << run.out << run.err;
  ASSERT_TRUE(Contains(run.out, erase)) << run.out;
  // Three counts, the last one left as a line of its own before the summary.
  const std::size_t summary = run.out.find("Summary: 2 compiled");
  ASSERT_NE(summary, std::string::npos) << run.out;
  const std::string progress = run.out.substr(0, summary);
  EXPECT_EQ(std::count(progress.begin(), progress.end(), '\n'), 1) << progress;
  std::vector<std::string> shown;
  for (std::size_t at = 0; at < progress.size();) {
    const std::size_t next = std::min(progress.find(erase, at), progress.find('\n', at));
    if (next > at) shown.push_back(progress.substr(at, next - at));
    at = next == progress.find(erase, at) ? next + erase.size() : next + 1;
  }
  ASSERT_EQ(shown.size(), 3u) << progress;
  EXPECT_TRUE(shown[0].starts_with("[1/3] ")) << shown[0];
  EXPECT_TRUE(shown[2].starts_with("[3/3] ")) << shown[2];
  for (const std::string& line : shown) {
    EXPECT_LT(line.size(), kColumns) << line;
    EXPECT_TRUE(Contains(line, "...")) << line;  // the paths are longer than the terminal is wide
  }

  Edit(utilC, "int twice(int x) {\n  return 2 * y;\n}\n");
  const CliRun failed = MakeOnTerminal({"--color=never"}, kColumns);
  EXPECT_EQ(failed.code, 1);
  EXPECT_TRUE(Contains(failed.out, "[1/1] " + utilC + " failed")) << failed.out;
  EXPECT_TRUE(Contains(failed.out, "\n" + utilC + ":2:14: error: ")) << failed.out;

  // Lines kept as they are: not a terminal, or -v, -q, --json on one.
  EXPECT_FALSE(Contains(Make().out, "\r"));
  for (const char* option : {"-v", "-q", "--json"}) {
    const CliRun other = MakeOnTerminal({option}, kColumns);
    EXPECT_FALSE(Contains(other.out + other.err, "\r")) << option;
  }
}

TEST_F(MakeCommandTest, QuietPrintsFailuresAndTheSummaryOnly) {
  const CliRun quiet = Make({"-q"});
  ASSERT_EQ(quiet.code, 0);
  EXPECT_FALSE(Contains(quiet.out, "[")) << quiet.out;
  EXPECT_TRUE(Contains(quiet.out, "Summary: 2 compiled"));
  Edit(utilC, "int twice(int x) {\n  return 2 * y;\n}\n");
  const CliRun failed = Make({"-q", "--color=always"});
  EXPECT_TRUE(Contains(failed.out, "\033[1;31m[1/1] " + utilC + " failed")) << failed.out;
  EXPECT_EQ(Make({"--color=sometimes"}).code, 2);
}

// compile_commands.json holds what each compile ran, the launcher left out.
TEST_F(MakeCommandTest, TheCompileDatabaseHoldsTheCommandsRun) {
  const std::string logger =
      dir.Write("logger", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> " + dir.Path("ran") + "\necho >> " + dir.Path("ran") +
                              "\nexec \"$@\"\n");
  ::chmod(logger.c_str(), 0755);
  ASSERT_EQ(RunVornel({"make", project, "--settings", settings, "--compdb-only"}).code, 0);
  EXPECT_FALSE(std::filesystem::exists(dir.Path("ran")));  // nothing was built
  const FileStamp before = StampOf(Demo("compile_commands.json"));
  ASSERT_EQ(Make({"--launcher", logger, "-j1"}).code, 0);
  EXPECT_EQ(StampOf(Demo("compile_commands.json")), before);  // the same text is not written again

  const JsonValue entries = ParseJson(Slurp(Demo("compile_commands.json")));
  ASSERT_EQ(entries.items.size(), 2u);
  std::string fromDatabase;
  for (const JsonValue& entry : entries.items) {
    EXPECT_TRUE(entry["file"].Str() == mainC || entry["file"].Str() == utilC);
    for (const JsonValue& arg : entry["arguments"].items) fromDatabase += arg.Str() + "\n";
    fromDatabase += "\n";
  }
  EXPECT_EQ(fromDatabase, Slurp(dir.Path("ran")));
}

// Tools run in the project folder: a relative -I and the dependency file's
// relative header paths mean the same from wherever make was started.
TEST_F(MakeCommandTest, ARelativeIncludeBuildsOnceFromAnyWorkingFolder) {
  std::filesystem::create_directory(dir.Path("demo/include"));
  std::filesystem::create_directory(dir.Path("elsewhere"));
  dir.Write("demo/include/common.h", "#define ANSWER 42\n");
  dir.Write("demo/main.c", "#include \"common.h\"\nint main(void) { return ANSWER; }\n");
  project = dir.Write("demo/demo.project",
                      "[Global Settings]\nName=demo\n[C-sources]\nFile0=main.c|CORE1\n[ASSM files]\nFile0=" + boot +
                          "\n[Build options]\nCompiler options=-Iinclude\n");
  char* here = ::getcwd(nullptr, 0);
  std::vector<CliRun> runs;
  for (const std::string& folder : {std::string("/"), dir.Path("elsewhere"), dir.Path("demo")}) {
    ASSERT_EQ(::chdir(folder.c_str()), 0);
    runs.push_back(Make({"-v"}));
  }
  EXPECT_EQ(::chdir(here), 0);
  std::free(here);
  ASSERT_EQ(runs[0].code, 0) << runs[0].out << runs[0].err;
  EXPECT_TRUE(Contains(runs[0].out, "main.c")) << runs[0].out;
  for (std::size_t i : {1u, 2u}) {
    EXPECT_EQ(runs[i].code, 0) << runs[i].err;
    EXPECT_TRUE(Contains(runs[i].out, "no work to do")) << i << ": " << runs[i].out;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path("elsewhere")));
  const JsonValue entries = ParseJson(Slurp(Demo("compile_commands.json")));
  ASSERT_EQ(entries.items.size(), 1u);
  EXPECT_EQ(entries.items[0]["directory"].Str(), dir.Path("demo"));
}

// Options are shell words: a quoted define keeps its blank; an unbalanced
// quote fails the build before any run, naming the project key.
TEST_F(MakeCommandTest, QuotedOptionsReachTheCompilerAsOneWord) {
  dir.Write("src/util.c", "const char* greeting = GREETING;\n");
  const std::string text = Slurp(project);
  dir.Write("demo/demo.project", text + "[Build options]\nCompiler options=-DGREETING='\"a  b\"'\n");
  const CliRun built = Make();
  ASSERT_EQ(built.code, 0) << built.out << built.err;
  EXPECT_TRUE(Contains(Slurp(Demo("util.llvm")), "a  b")) << Slurp(Demo("util.llvm"));

  dir.Write("demo/demo.project", text + "[Build options]\nCompiler options=-DGREETING=\"a\n");
  const CliRun refused = Make();
  EXPECT_EQ(refused.code, 1);
  EXPECT_TRUE(Contains(refused.err + refused.out, "cannot split the project's compiler options ([Build options] "
                                                  "Compiler options in " + project + "): a double quote"))
      << refused.err << refused.out;
}

// The process file is made of the project file that was opened (not the one
// its Name= names), the settings and the instruction sets: a change to any of
// them writes it again.
TEST_F(MakeCommandTest, TheProcessFileFollowsTheOpenedProjectFileAndTheInstructionSets) {
  ASSERT_EQ(Make().code, 0);
  const std::string text = Slurp(project);
  std::string withTask = text;
  withTask.insert(withTask.find("Name=demo\n") + 10, "Task ID=1\n");
  const std::string variant = dir.Write("demo/variant.project", withTask);
  const auto makeVariant = [&] {
    LetFileClockPass();
    return RunVornel({"make", variant, "--settings", settings});
  };
  ASSERT_EQ(makeVariant().code, 0);
  EXPECT_EQ(makeVariant().out, "no work to do\n");
  const std::string image = Slurp(Demo("demo.process"));
  withTask[withTask.find("Task ID=1") + 8] = '2';
  std::ofstream(variant, std::ios::binary | std::ios::trunc) << withTask;
  const CliRun changed = makeVariant();
  ASSERT_EQ(changed.code, 0) << changed.err;
  EXPECT_TRUE(Contains(changed.out, "Process file written")) << changed.out;
  EXPECT_NE(Slurp(Demo("demo.process")), image);

  // Two instruction-set files' contents swapped: the configurations' words change.
  dir.Write("dsp.iset", "ISET DSP\n");
  std::ofstream(settings, std::ios::app) << "[Instruction sets]\nSET1=" << dir.Path("dsp.iset") << "\n";
  ASSERT_EQ(Make().code, 0);
  EXPECT_EQ(Make().out, "no work to do\n");
  dir.Write("core.iset", "ISET DSP\n");
  dir.Write("dsp.iset", "ISET CORE1\n");
  EXPECT_NE(Make().out, "no work to do\n");
}

// Runs that end in a random order give the same process file and the same
// saved project file: results join in the project's order.
TEST_F(MakeCommandTest, RunsEndingInRandomOrderGiveTheSameBytes) {
  const std::string delay = "sleep 0.0$(od -An -N1 -tu1 /dev/urandom | tr -d ' ' | cut -c1)\n";
  const std::string cc = dir.Write("slow-cc", "#!/bin/sh\n" + delay + "exec " VORNEL_CLANG " \"$@\"\n");
  const std::string as = dir.Write("slow-as", "#!/bin/sh\n" + delay + "exec " FIXTURE_ASSEMBLER " \"$@\"\n");
  ::chmod(cc.c_str(), 0755);
  ::chmod(as.c_str(), 0755);
  std::string text = Slurp(settings);
  text.replace(text.find(VORNEL_CLANG), std::string(VORNEL_CLANG).size(), cc);
  text.replace(text.find(FIXTURE_ASSEMBLER), std::string(FIXTURE_ASSEMBLER).size(), as);
  std::ofstream(settings, std::ios::binary | std::ios::trunc) << text;
  std::string projectText = "[Global Settings]\nName=demo\n[C-sources]\n";
  for (int i = 0; i < 6; ++i)
    projectText += "File" + std::to_string(i) + "=" + dir.Write("src/c" + std::to_string(i) + ".c", "int c" + std::to_string(i) + ";\n") + "|CORE1\n";
  projectText += "[ASSM files]\n";
  for (int i = 0; i < 4; ++i)
    projectText += "File" + std::to_string(i) + "=" + dir.Write("src/a" + std::to_string(i) + ".asm", "ISET CORE1\nnop " + std::to_string(i) + "\n") + "\n";

  std::vector<std::pair<std::string, std::string>> builds;
  for (int round = 0; round < 3; ++round) {
    std::filesystem::remove_all(dir.Path("demo"));
    std::filesystem::create_directory(dir.Path("demo"));
    for (int i = 0; i < 4; ++i) {
      for (const char* ext : {".BIN", ".obj", ".log", ".LST"}) std::filesystem::remove(dir.Path("src/a" + std::to_string(i) + ext));
    }
    dir.Write("demo/demo.project", projectText);
    const CliRun built = Make({"--save", "-j10"});
    ASSERT_EQ(built.code, 0) << built.out << built.err;
    builds.emplace_back(Slurp(Demo("demo.process")), Slurp(Demo("demo.project")));
  }
  for (std::size_t round = 1; round < 3; ++round) {
    EXPECT_TRUE(builds[round].first == builds[0].first) << "process file of round " << round;
    EXPECT_EQ(builds[round].second, builds[0].second) << "project file of round " << round;
  }
}

// -n says what would run and why and leaves every file as it was; --explain
// says why before each run, and --json carries the reasons.
TEST_F(MakeCommandTest, DryRunAndExplainSayWhy) {
  const CliRun dry = Make({"-n"});
  ASSERT_EQ(dry.code, 0) << dry.err;
  EXPECT_EQ(dry.out, "would compile " + mainC + ": output missing\nwould compile " + utilC +
                         ": output missing\nwould assemble " + boot + ": output missing\nwould write demo.process: "
                         "sources would run\n");
  EXPECT_TRUE(Outputs().empty());  // nothing written, not even the lock or compile_commands.json

  ASSERT_EQ(Make().code, 0);
  const auto before = Outputs();
  EXPECT_EQ(Make({"-n"}).out, "no work to do\n");
  const std::size_t size = Slurp(header).size();
  Edit(header, "#define ANSWER 4242\n");
  const std::string why = "input changed: " + header + " (size " + std::to_string(size) + " -> " +
                          std::to_string(size + 2) + ")";
  EXPECT_EQ(Make({"-n"}).out, "would compile " + mainC + ": " + why + "\nwould write demo.process: sources would run\n");
  const JsonValue planned = ParseJson(Make({"-n", "--json"}).out);
  ASSERT_EQ(planned["runs"].items.size(), 1u);
  EXPECT_EQ(planned["runs"][0]["reason"].Str(), why);
  EXPECT_EQ(Outputs(), before);

  const CliRun explained = Make({"--explain"});
  ASSERT_EQ(explained.code, 0) << explained.err;
  EXPECT_TRUE(Contains(explained.out, "explain: " + mainC + ": " + why + "\n")) << explained.out;
  EXPECT_TRUE(Contains(explained.out, "explain: demo.process: sources were run\n")) << explained.out;
  EXPECT_FALSE(Contains(explained.out, "explain: " + utilC));

  std::filesystem::remove(Demo("util.llvm"));
  const JsonValue json = ParseJson(Make({"--json"}).out);
  ASSERT_EQ(json["runs"].items.size(), 3u);
  EXPECT_EQ(json["runs"][0]["reason"].Str(), "output missing");
  EXPECT_EQ(json["processFileReason"].Str(), "sources were run");
}

TEST_F(MakeCommandTest, UsageProblemsExitWithTwo) {
  const struct {
    const char* name;
    std::vector<std::string> options;
  } rows[] = {
      {"no runs", {"-j", "0"}},          {"-j without a number", {"-j"}},
      {"-j with letters", {"-jx"}},      {"--launcher without a program", {"--launcher"}},
      {"unknown option", {"--frobnicate"}}, {"an empty settings file name", {"--settings="}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const CliRun run = Make(row.options);
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(Contains(run.err, "usage: vornel make FILE.project [OPTIONS]")) << run.err;
  }
  EXPECT_EQ(RunVornel({"make"}).code, 2);
  EXPECT_EQ(RunVornel({"make", dir.Path("nope.project")}).code, 2);
}

}  // namespace
}  // namespace vornel
