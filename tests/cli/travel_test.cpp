/*
 * Copies the sample project into a temporary folder and runs vornel on it from a third folder. The
 * tests check that a copy builds the same process file wherever it lies and whatever path names
 * it, and that a changed option or source redoes only the steps that depend on it. They also cover
 * tree's resolved paths, the up-front refusal of a folder that cannot be written, clean putting
 * the folder back as it was, and a C edit reaching the image. TravelTest enters "third" in its
 * constructor and goes back in its destructor. CopySample gives each test its own copy, and Make
 * runs make with that copy's settings.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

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
  // The working folder is saved before the change so the destructor can restore it for later
  // tests.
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
    // 11 is the length of "CLang=clang", so the whole entry is replaced.
    settings.replace(settings.find("CLang=clang"), 11, "CLang=" VORNEL_STANDINS "\\demo-cc.exe");
    const std::string script = "Assembler=./demo-assembler.sh";
    settings.replace(settings.find(script), script.size(), "Assembler=" VORNEL_STANDINS "\\demo-as.exe");
    const std::size_t converter = settings.find("llvm2asm=");
    // The +9 skips "llvm2asm=", and the value is replaced up to the end of its line.
    settings.replace(converter + 9, settings.find('\n', converter) - converter - 9, VORNEL_STANDINS "\\demo-llvm2asm.exe");
    std::ofstream(dir.Path(name + "/vornel.ini"), std::ios::binary) << settings;
#endif
    // The path ends with a separator, so callers append file names directly.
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
  const std::string a = CopySample("a");
  const CliRun first = Make(a);
  ASSERT_EQ(first.code, 0) << first.out << first.err;
  // hello.c compiles only with its configuration's -DCORE_A.
  EXPECT_TRUE(Contains(first.out, "hello.c compiled (")) << first.out;
  EXPECT_TRUE(Contains(first.out, "Process file written: " + a + "demo.process")) << first.out;

  // Moved elsewhere and given as a relative path from the working folder.
  const std::string b = CopySample("b");
  // Relative to "third", "../b/" names the second copy, so only how the project is named differs
  // from the first run.
  const CliRun second = Make("../b/");
  ASSERT_EQ(second.code, 0) << second.out << second.err;
  EXPECT_EQ(Slurp(b + "demo.process"), Slurp(a + "demo.process"));
  EXPECT_FALSE(Slurp(a + "demo.process").empty());
  EXPECT_TRUE(fs::is_empty(dir.Path("third")));  // nothing written where it ran
}

TEST_F(TravelTest, ChangingOneConfigurationsOptionsRecompilesOnlyItsSources) {
  const std::string a = CopySample("a");
  ASSERT_EQ(Make(a).code, 0);
  std::string project = Slurp(a + "demo.project");
  const std::string from = "Compiler options CORE_A=-DCORE_A";
  ASSERT_NE(project.find(from), std::string::npos);
  // Only CORE_A's options change, and the configuration names stay the same.
  project.replace(project.find(from), from.size(), from + " -DEXTRA=1");
  std::ofstream(a + "demo.project", std::ios::binary) << project;

  const CliRun again = Make(a, {"-v"});
  ASSERT_EQ(again.code, 0) << again.err;
  EXPECT_TRUE(Contains(again.out, "hello.c compiled (")) << again.out;  // CORE_A
  // util.c belongs to CORE_B, so its compile is skipped.
  EXPECT_TRUE(Contains(again.out, "util.c: up to date\n")) << again.out;   // CORE_B
  // Its conversion and assembly follow it; util.c's chain and boot.asm stay.
  EXPECT_TRUE(Contains(again.out, "Summary: 1 compiled, 4 up to date, 1 converted, 1 assembled")) << again.out;
}

TEST_F(TravelTest, TreeGivesStoredAndResolvedPathsAndTheBuildOptions) {
  const std::string a = CopySample("a");
  const CliRun run = RunVornel({"tree", a + "demo.project", "--settings", a + "vornel.ini", "--json"});
  ASSERT_EQ(run.code, 0) << run.err;
  const JsonValue doc = JsonParser(run.out).ParseDocument();
  // Index 2 is hello.c by the sample's tree order.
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
  // Root ignores folder permission bits, so the refusal could not happen.
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any folder";
  const std::string a = CopySample("a");
  fs::permissions(dir.Path("a"), fs::perms::owner_write, fs::perm_options::remove);
  const CliRun run = Make(a);
  // Write permission is restored right after the run, before any check, so the temporary folder
  // can still be emptied.
  fs::permissions(dir.Path("a"), fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(Contains(run.err, "cannot write into the project folder \"" + a + "\"")) << run.err;
  // Nothing on standard output shows the refusal came before any step ran.
  EXPECT_EQ(run.out, "");
#endif
}

}  // namespace
}  // namespace vornel

namespace vornel {

namespace {

std::vector<std::string> FolderListing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // The folder ends with a separator, so names come out relative, like "out/hello.BIN".
    const std::string name = entry.path().string().substr(folder.size());
    // Lock files are left out because a build leaves one behind.
    if (!name.ends_with(".lock")) names.push_back(name);
  }
  // Sorted because the order of directory iteration is unspecified.
  std::sort(names.begin(), names.end());
  return names;
}

// The sample's whole chain, then vornel clean: -n lists and keeps, clean
// deletes and lists, and the folder is as it was before the first build.
TEST_F(TravelTest, CleanLeavesTheSampleAsItWasBeforeItsFirstBuild) {
  const std::string a = CopySample("a");
  const std::vector<std::string> before = FolderListing(a);
  // --save writes the made items into the project, which clean must then take out again.
  ASSERT_EQ(Make(a, {"--save"}).code, 0);
  EXPECT_TRUE(std::filesystem::exists(a + "out/hello.BIN"));
  const std::vector<std::string> clean{"clean", a + "demo.project", "--settings", a + "vornel.ini"};
  std::vector<std::string> dry = clean;
  dry.push_back("-n");
  const CliRun listed = RunVornel(dry);
  ASSERT_EQ(listed.code, 0) << listed.err;
  EXPECT_TRUE(Contains(listed.out, "would delete " + a + "out" + TempDir::kSeparator + "hello.BIN\n")) << listed.out;
  EXPECT_TRUE(std::filesystem::exists(a + "out/hello.BIN"));
  const CliRun cleaned = RunVornel(clean);
  ASSERT_EQ(cleaned.code, 0) << cleaned.err;
  EXPECT_TRUE(Contains(cleaned.out, "deleted " + a + "out" + TempDir::kSeparator + "hello.BIN\n")) << cleaned.out;
  // Clean must also drop the saved items from the project, or the listing would differ from
  // before.
  EXPECT_TRUE(Contains(cleaned.out, "; 6 made items left the project\n")) << cleaned.out;
  EXPECT_EQ(FolderListing(a), before);
}

}  // namespace
}  // namespace vornel

namespace vornel {
namespace {

// The C code reaches the image: a function added to hello.c grows hello's
// object, vornel diff names it, and the build after says there is nothing to do.
TEST_F(TravelTest, AFunctionAddedToHelloGrowsItsObjectInTheImage) {
#ifdef _WIN32
  GTEST_SKIP() << "needs the real clang: the Windows compiler stand-in writes no function of the C source";
#endif
  namespace fs = std::filesystem;
  const std::string a = CopySample("a");
  ASSERT_EQ(Make(a).code, 0);
  fs::copy_file(a + "demo.process", dir.Path("before.process"));
  {
    // The function is appended inside a scope so the stream is closed and flushed before the
    // build.
    std::ofstream hello(a + "hello.c", std::ios::app | std::ios::binary);
    hello << "\nint twice(int x) { return x * 2; }\n";
  }
  // Past the clock's tick of the edit, so its stamp is settled.
  const auto edited = fs::last_write_time(a + "hello.c");
  // The build's outputs are then written at a later clock time than the edit.
  while (fs::file_time_type::clock::now() < edited + std::chrono::milliseconds(20))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const CliRun rebuilt = Make(a);
  ASSERT_EQ(rebuilt.code, 0) << rebuilt.err;
  EXPECT_TRUE(Contains(rebuilt.out, "hello.c compiled (")) << rebuilt.out;
  EXPECT_TRUE(Contains(rebuilt.out, "out/hello.llvm converted (")) << rebuilt.out;
  EXPECT_TRUE(Contains(rebuilt.out, "1 compiled, 4 up to date, 1 converted, 1 assembled")) << rebuilt.out;
  // The diff must name hello's object and not util's, and must not report the files as equal.
  const CliRun diff = RunVornel({"diff", dir.Path("before.process"), a + "demo.process"});
  EXPECT_TRUE(Contains(diff.out, "\"hello\": ")) << diff.out;
  EXPECT_FALSE(Contains(diff.out, "\"util\": ")) << diff.out;
  EXPECT_FALSE(Contains(diff.out, "equal")) << diff.out;
  const auto built = fs::last_write_time(a + "demo.process");
  // Same wait after the build, so the third make compares settled stamps.
  while (fs::file_time_type::clock::now() < built + std::chrono::milliseconds(20))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const CliRun again = Make(a);
  ASSERT_EQ(again.code, 0) << again.err;
  // The whole output must be this one line.
  EXPECT_EQ(again.out, "no work to do\n");
}

}  // namespace
}  // namespace vornel
