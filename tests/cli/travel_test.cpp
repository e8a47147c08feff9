#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "cli/json_value.h"
#include "cli_run.h"
#include "core/temp_dir.h"
#include "core/posix_only.h"

namespace vornel {
namespace {

namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The sample project copied into a temporary folder, and commands run from a
// third folder that is neither the sample's nor its copy's.
class TravelTest : public ::testing::Test {
 protected:
  TravelTest() : m_cwd(fs::current_path()) {
    fs::create_directory(dir.Path("third"));
    fs::current_path(dir.Path("third"));
  }
  ~TravelTest() override { fs::current_path(m_cwd); }

  std::string CopySample(const std::string& name) const {
    fs::copy(VORNEL_SAMPLE_DIR, dir.Path(name), fs::copy_options::recursive);
#ifdef _WIN32
    // The stand-ins for clang and the demo's assembler script.
    std::string settings = Slurp(dir.Path(name + "/vornel.ini"));
    settings.replace(settings.find("CLang=clang"), 11, "CLang=" VORNEL_STANDINS "\\demo-cc.exe");
    const std::string script = "Assembler=./demo-assembler.sh";
    settings.replace(settings.find(script), script.size(), "Assembler=" VORNEL_STANDINS "\\demo-as.exe");
    // (The sample's converter has no Windows stand-in yet.)
    const std::size_t converter = settings.find("llvm2asm=");
    settings.erase(converter + 9, settings.find('\n', converter) - converter - 9);
    std::ofstream(dir.Path(name + "/vornel.ini"), std::ios::binary) << settings;
#endif
    return dir.Path(name) + TempDir::kSeparator;
  }
  static CliRun Make(const std::string& folder, std::vector<std::string> more = {}) {
    std::vector<std::string> args{"make", folder + "demo.project", "--settings", folder + "vornel.ini", "-j", "1"};
    args.insert(args.end(), more.begin(), more.end());
    return RunVornel(args);
  }

  TempDir dir;

 private:
  fs::path m_cwd;
};

TEST_F(TravelTest, ACopiedProjectBuildsTheSameProcessFileFromAnyFolder) {
#ifdef _WIN32
  GTEST_SKIP() << "KNOWN WINDOWS FAULT: the sample's assembler stand-in fails to start under Wine (an unmapped system error); open, see the notes";
#endif
  const std::string a = CopySample("a");
  const CliRun first = Make(a);
  ASSERT_EQ(first.code, 0) << first.out << first.err;
  // hello.c compiles only with its configuration's -DCORE_A.
  EXPECT_TRUE(Contains(first.out, "hello.c compiled (")) << first.out;
  EXPECT_TRUE(Contains(first.out, "Process file written: " + a + "demo.process")) << first.out;

  // Moved elsewhere and given as a relative path from the working folder.
  const std::string b = CopySample("b");
  const CliRun second = Make("../b/");
  ASSERT_EQ(second.code, 0) << second.out << second.err;
  EXPECT_EQ(Slurp(b + "demo.process"), Slurp(a + "demo.process"));
  EXPECT_FALSE(Slurp(a + "demo.process").empty());
  EXPECT_TRUE(fs::is_empty(dir.Path("third")));  // nothing written where it ran
}

TEST_F(TravelTest, ChangingOneConfigurationsOptionsRecompilesOnlyItsSources) {
#ifdef _WIN32
  GTEST_SKIP() << "needs the sample's LLVM to ASSM converter, which has no Windows stand-in yet";
#endif
  const std::string a = CopySample("a");
  ASSERT_EQ(Make(a).code, 0);
  std::string project = Slurp(a + "demo.project");
  const std::string from = "Compiler options CORE_A=-DCORE_A";
  ASSERT_NE(project.find(from), std::string::npos);
  project.replace(project.find(from), from.size(), from + " -DEXTRA=1");
  std::ofstream(a + "demo.project", std::ios::binary) << project;

  const CliRun again = Make(a, {"-v"});
  ASSERT_EQ(again.code, 0) << again.err;
  EXPECT_TRUE(Contains(again.out, "hello.c compiled (")) << again.out;  // CORE_A
  EXPECT_TRUE(Contains(again.out, "util.c: up to date\n")) << again.out;   // CORE_B
  // Its conversion and assembly follow it; util.c's chain and boot.asm stay.
  EXPECT_TRUE(Contains(again.out, "Summary: 1 compiled, 4 up to date, 1 converted, 1 assembled")) << again.out;
}

TEST_F(TravelTest, TreeGivesStoredAndResolvedPathsAndTheBuildOptions) {
  const std::string a = CopySample("a");
  const CliRun run = RunVornel({"tree", a + "demo.project", "--settings", a + "vornel.ini", "--json"});
  ASSERT_EQ(run.code, 0) << run.err;
  const JsonValue doc = JsonParser(run.out).ParseDocument();
  const JsonValue& hello = doc["nodes"][2];
  EXPECT_EQ(hello["text"].Str(), "hello.c");
  EXPECT_EQ(hello["path"].Str(), a + "hello.c");
  EXPECT_FALSE(hello["missing"].Bool());
  EXPECT_EQ(hello["tag"].U64(), 0u);  // CORE_A, read from the settings' relative instruction sets
  EXPECT_EQ(doc["buildOptions"]["compilerOptions"].Str(), "");
  EXPECT_EQ(doc["buildOptions"]["configurations"]["CORE_B"].Str(), "-DCORE_B");
}

TEST_F(TravelTest, AFolderThatCannotBeWrittenIsNamedBeforeAnyRun) {
#ifdef _WIN32
  GTEST_SKIP() << "needs permission bits on folders, which Windows lacks";
#else
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any folder";
  const std::string a = CopySample("a");
  fs::permissions(dir.Path("a"), fs::perms::owner_write, fs::perm_options::remove);
  const CliRun run = Make(a);
  fs::permissions(dir.Path("a"), fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(Contains(run.err, "cannot write into the project folder \"" + a + "\"")) << run.err;
  EXPECT_EQ(run.out, "");
#endif
}

}  // namespace
}  // namespace vornel
