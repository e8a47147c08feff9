/*
 * Tests the manager's INI-style settings file: reading it into a workspace and a window placement,
 * writing it back, and choosing where it lives. A read fills defaults for missing keys, stops each
 * numbered list at its first gap, and later lets relative paths be resolved from the settings
 * folder. A write puts known keys back where they were and leaves other keys in place. Values that
 * a read would trim or unquote come back unchanged, and a value holding a line break is refused.
 * The location cases cover an explicit path, a file beside the executable, and the per-user
 * configuration folders on each platform.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "formats/instruction_sets.h"
#include "formats/manager_settings.h"
#include "project/workspace.h"
#include "temp_dir.h"
#include "text/error.h"

namespace vornel {

// Found by the test framework through the argument's namespace.
static void PrintTo(const WindowPlacement& p, std::ostream* out) {
  *out << p.left << "," << p.top << "," << p.width << "," << p.height << (p.maximized ? " maximized" : "");
}

namespace {

// Every test starts the placement from this value, so a key that is missing or cannot be parsed
// shows up as the matching field left unchanged.
constexpr WindowPlacement kDesigned{325, 119, 1368, 775, false};


// Builds empty "SETn=" lines with CRLF ends for each n from `from` through `to`; SetKeys(0, 31)
// gives the 32 lines a write emits for an empty instruction set list.
std::string SetKeys(int from, int to) {
  std::string text;
  for (int n = from; n <= to; ++n) text += "SET" + std::to_string(n) + "=\r\n";
  return text;
}

TEST(ManagerSettings, FirstRunReadsDefaultsAndWritesEveryKey) {
  TempDir dir;
  const std::string path = dir.Path(kManagerSettingsFileName);
  Workspace workspace;
  // "stale" shows that reading a file that is not there resets the parameters to their default
  // instead of keeping what the workspace held.
  workspace.Tools.CLangParams = "stale";
  WindowPlacement placement = kDesigned;
  ReadManagerSettings(path, workspace, placement);
  EXPECT_TRUE(workspace.ISetList().empty());
  EXPECT_TRUE(workspace.RecentList().empty());
  EXPECT_EQ(workspace.Tools.CLangPath, "");
  EXPECT_EQ(workspace.Tools.CLangParams, "-O0 -emit-llvm -S -o");
  EXPECT_EQ(workspace.Tools.Llvm2AsmPath, "");
  EXPECT_EQ(workspace.Tools.AssmPath, "");
  EXPECT_EQ(placement, kDesigned);
  // Reading a missing file does not create it.
  EXPECT_FALSE(std::filesystem::exists(path));

  WriteManagerSettings(path, workspace, placement);
  // Every key is written even when empty, with CRLF ends and the sections in this order; with an
  // empty recent list no [Projects] section appears.
  EXPECT_EQ(Slurp(path), "[Instruction sets]\r\n" + SetKeys(0, 31) +
                             "[Pathes]\r\nCLang=\r\nCLang parameters=-O0 -emit-llvm -S -o\r\nllvm2asm=\r\nAssembler=\r\n"
                             "[Position]\r\nLeft=325\r\nTop=119\r\nWidth=1368\r\nHeight=775\r\nMaximized=0\r\n");
}

TEST(ManagerSettings, ValuesThatReadingWouldTrimOrUnquoteComeBackAsTheyWere) {
  TempDir dir;
  const std::string path = dir.Path(kManagerSettingsFileName);
  // Each value starts or ends with a blank or tab, is a lone quote, or is wrapped in quotes: the
  // forms a plain INI read would trim or strip.
  const std::vector<std::string> odd{" lead.iset", "trail.iset\t", "'single'", "\"double\"", "\"", "'"};
  Workspace workspace;
  workspace.ISetList() = odd;
  workspace.RecentList() = odd;
  workspace.Tools.CLangPath = " /usr/bin/clang ";
  workspace.Tools.CLangParams = "\"-O0\"";
  workspace.Tools.Llvm2AsmPath = "'x'";
  workspace.Tools.Llvm2AsmParams = " --core 'a b' ";
  workspace.Tools.AssmPath = "\"'a'\"";
  WriteManagerSettings(path, workspace, kDesigned);

  Workspace read;
  WindowPlacement placement = kDesigned;
  ReadManagerSettings(path, read, placement);
  // Both lists and every tool string must come back exactly as written.
  EXPECT_EQ(read.ISetList(), odd);
  EXPECT_EQ(read.RecentList(), odd);
  EXPECT_EQ(read.Tools.CLangPath, workspace.Tools.CLangPath);
  EXPECT_EQ(read.Tools.CLangParams, workspace.Tools.CLangParams);
  EXPECT_EQ(read.Tools.Llvm2AsmPath, workspace.Tools.Llvm2AsmPath);
  EXPECT_EQ(read.Tools.Llvm2AsmParams, workspace.Tools.Llvm2AsmParams);
  EXPECT_EQ(read.Tools.AssmPath, workspace.Tools.AssmPath);
  // Values that need nothing are written as they are.
  EXPECT_NE(Slurp(path).find("SET4=\"\r\n"), std::string::npos);
}

TEST(ManagerSettings, ReadsUpToTheFirstGapAndRewritesInPlace) {
  TempDir dir;
  // SET1 is an empty value in the middle of the list, Left is not a number, and Project 2 is
  // absent between Project 1 and Project 3.
  const std::string path = dir.Write(kManagerSettingsFileName,
                                     "[Instruction sets]\r\nSET0=/isa/a.iset\r\nSET1=\r\nSET2=/isa/b.iset\r\n"
                                     "[Pathes]\r\nCLang=/usr/bin/clang\r\nCLang parameters=\r\nCompiler launcher=distcc\r\n"
                                     "[Position]\r\nLeft=abc\r\nTop=20\r\nWidth=800\r\nHeight=600\r\nMaximized=1\r\n"
                                     "[Projects]\r\nProject 0=/p/a.project\r\nProject 1=/p/b.project\r\n"
                                     "Project 3=/p/d.project\r\n");
  Workspace workspace;
  WindowPlacement placement = kDesigned;
  ReadManagerSettings(path, workspace, placement);
  // SET1 is empty, so the list stops there and SET2 is never read even though it has a value.
  EXPECT_EQ(workspace.ISetList(), std::vector<std::string>{"/isa/a.iset"});
  EXPECT_EQ(workspace.Tools.CLangPath, "/usr/bin/clang");
  EXPECT_EQ(workspace.Tools.CLangParams, "");  // present and empty: not the default
  EXPECT_EQ(workspace.Tools.CLangLauncher, "distcc");
  // "abc" does not parse, so left keeps 325 from kDesigned, while the other numbers are taken and
  // Maximized=1 turns maximizing on.
  EXPECT_EQ(placement, (WindowPlacement{325, 20, 800, 600, true}));
  // Project 2 is absent, so Project 3 is not read.
  EXPECT_EQ(workspace.RecentList(), (std::vector<std::string>{"/p/a.project", "/p/b.project"}));

  WriteManagerSettings(path, workspace, placement);
  // The write empties SET2 because the list now has one entry, keeps Compiler launcher where it
  // was, and adds the llvm2asm and Assembler keys that were missing. It also leaves Project 3
  // untouched, since a two-entry list rewrites only Project 0 and Project 1.
  EXPECT_EQ(Slurp(path), "[Instruction sets]\r\nSET0=/isa/a.iset\r\nSET1=\r\nSET2=\r\n" + SetKeys(3, 31) +
                             "[Pathes]\r\nCLang=/usr/bin/clang\r\nCLang parameters=\r\nCompiler launcher=distcc\r\nllvm2asm=\r\n"
                             "Assembler=\r\n[Position]\r\nLeft=325\r\nTop=20\r\nWidth=800\r\nHeight=600\r\nMaximized=1\r\n"
                             "[Projects]\r\nProject 0=/p/a.project\r\nProject 1=/p/b.project\r\n"
                             "Project 3=/p/d.project\r\n");
}

TEST(ManagerSettings, ReadsPlacementValues) {
  // In "all stored", "$400" is read as hexadecimal, 0x400 = 1024, "-8" is accepted, and " 700 " is
  // read despite its blanks; in "words give the defaults", "abc", an empty value, "12px", "1e3"
  // and "yes" all fail as integers, so each field keeps its kDesigned value.
  const struct {
    const char* name;
    const char* position;
    WindowPlacement expected;
  } cases[] = {
      {"nothing stored", "", kDesigned},
      {"all stored", "Left=-8\nTop=0\nWidth=$400\nHeight= 700 \nMaximized=0\n", {-8, 0, 1024, 700, false}},
      {"words give the defaults", "Left=abc\nTop=\nWidth=12px\nHeight=1e3\nMaximized=yes\n", kDesigned},
      {"any integer but 0 is maximized", "Maximized=-1\n", {325, 119, 1368, 775, true}},
      {"hexadecimal maximized", "Maximized=0x10\n", {325, 119, 1368, 775, true}},
      {"names ignore case", "LEFT=1\nmaximized=2\n", {1, 119, 1368, 775, true}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    // Each case writes only a [Position] section with LF ends, which shows that a read needs
    // neither the other sections nor CRLF.
    const std::string path = dir.Write("v.ini", std::string("[Position]\n") + c.position);
    Workspace workspace;
    WindowPlacement placement = kDesigned;
    ReadManagerSettings(path, workspace, placement);
    EXPECT_EQ(placement, c.expected) << c.name;
  }
}

TEST(ManagerSettings, WritesTheListsAsTheyAreNow) {
  TempDir dir;
  const std::string path = dir.Write(kManagerSettingsFileName, "[Projects]\nProject 0=/old.project\nProject 5=/x\n");
  Workspace workspace;
  // 33 entries, one more than the SET keys a write emits.
  for (int n = 0; n < 33; ++n) workspace.ISetList().push_back("/isa/" + std::to_string(n));
  workspace.RecentList() = {"/p/one.project", "/p/two.project"};
  workspace.Tools.CLangPath = "/usr/bin/clang";
  workspace.Tools.AssmPath = "/opt/assm";
  WriteManagerSettings(path, workspace, {0, 0, 1920, 1080, true});

  Workspace reread;
  WindowPlacement placement = kDesigned;
  ReadManagerSettings(path, reread, placement);
  EXPECT_EQ(reread.ISetList().size(), 32u);  // the 33rd has no key
  EXPECT_EQ(reread.ISetList().back(), "/isa/31");
  EXPECT_EQ(reread.RecentList(), workspace.RecentList());
  EXPECT_EQ(reread.Tools.CLangPath, "/usr/bin/clang");
  EXPECT_EQ(reread.Tools.CLangParams, "-O0 -emit-llvm -S -o");
  EXPECT_EQ(reread.Tools.AssmPath, "/opt/assm");
  EXPECT_EQ(placement, (WindowPlacement{0, 0, 1920, 1080, true}));

  const std::string text = Slurp(path);
  // The rfind at 0 tests a prefix: [Projects] stays first and keeps its LF ends; Project 0 is
  // rewritten, the stale Project 5 is left, and Project 1 is added after it.
  EXPECT_EQ(text.rfind("[Projects]\nProject 0=/p/one.project\nProject 5=/x\nProject 1=/p/two.project\n", 0), 0u)
      << text;
  EXPECT_EQ(text.find("SET32"), std::string::npos);
  EXPECT_EQ(text.find("Editor"), std::string::npos);  // never set, never written
}

TEST(ManagerSettings, TheEditorCommandOnceSetIsKeptAndCanBeCleared) {
  TempDir dir;
  const std::string path = dir.Path(kManagerSettingsFileName);
  WindowPlacement placement = kDesigned;
  Workspace workspace;
  // The command is stored as text; only its return after a write and a read is checked.
  workspace.Tools.EditorCommand = "code --goto %f:%l";
  WriteManagerSettings(path, workspace, placement);
  Workspace reread;
  ReadManagerSettings(path, reread, placement);
  EXPECT_EQ(reread.Tools.EditorCommand, "code --goto %f:%l");

  // A cleared command is still written, as an empty "Editor command=" key.
  reread.Tools.EditorCommand.clear();
  WriteManagerSettings(path, reread, placement);
  Workspace cleared;
  ReadManagerSettings(path, cleared, placement);
  EXPECT_EQ(cleared.Tools.EditorCommand, "");
  EXPECT_NE(Slurp(path).find("Editor command=\r\n"), std::string::npos);
}

TEST(ManagerSettings, TheWindowsBuildOptionsComeBack) {
  TempDir dir;
  const std::string path = dir.Path(kManagerSettingsFileName);
  WindowPlacement placement = kDesigned;
  Workspace workspace;
  workspace.Tools.KeepGoing = true;
  workspace.Tools.ShowCommands = true;
  WriteManagerSettings(path, workspace, placement);
  // Both flags are written as 1, on adjacent lines.
  EXPECT_NE(Slurp(path).find("Keep going=1\r\nShow commands=1\r\n"), std::string::npos);
  Workspace reread;
  ReadManagerSettings(path, reread, placement);
  EXPECT_TRUE(reread.Tools.KeepGoing);
  EXPECT_TRUE(reread.Tools.ShowCommands);
}

TEST(ManagerSettings, TheTreeViewOptionsComeBackAndCanBeTurnedOff) {
  TempDir dir;
  const std::string path = dir.Path(kManagerSettingsFileName);
  WindowPlacement placement = kDesigned;
  Workspace workspace;
  workspace.TreeGroupByFolder = true;
  workspace.TreeSortByName = true;
  WriteManagerSettings(path, workspace, placement);
  Workspace reread;
  ReadManagerSettings(path, reread, placement);
  EXPECT_TRUE(reread.TreeGroupByFolder);
  EXPECT_TRUE(reread.TreeSortByName);
  // Turning one option off must not change the other.
  reread.TreeGroupByFolder = false;
  WriteManagerSettings(path, reread, placement);
  Workspace again;
  ReadManagerSettings(path, again, placement);
  EXPECT_FALSE(again.TreeGroupByFolder);
  EXPECT_TRUE(again.TreeSortByName);
}

TEST(ManagerSettings, WriteFailures) {
  TempDir dir;
  Workspace workspace;
  // The folder "missing" is never created, so opening fails and the error gives the system's
  // reason after a colon.
  const std::string nowhere = dir.Path("missing/VornelManager.ini");
  try {
    WriteManagerSettings(nowhere, workspace, kDesigned);
    ADD_FAILURE() << "no error";
  } catch (const VornelError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + nowhere + ": No such file or directory");
  }

  // A path holding a line break is refused; the keys before it still reach the file.
  const std::string path = dir.Path(kManagerSettingsFileName);
  // The second entry holds a line break followed by text shaped like another SET key.
  workspace.ISetList() = {"/isa/a", "/isa/b\nSET5=/evil"};
  try {
    WriteManagerSettings(path, workspace, kDesigned);
    ADD_FAILURE() << "no error";
  } catch (const VornelError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Unable to write to " + path + ". ", 0), 0u) << e.what();
  }
  // The file keeps what was written before the refusal: the header and SET0, and no later
  // sections.
  EXPECT_EQ(Slurp(path), "[Instruction sets]\r\nSET0=/isa/a\r\n");
}

TEST(ManagerSettings, ChoosesTheFileLocation) {
  TempDir dir;
  // A folder holding the file (a portable set-up, or a build tree the user put it in)
  // and one without it, such as a fresh build tree or /usr/bin.
  std::filesystem::create_directories(dir.Path("portable"));
  std::filesystem::create_directories(dir.Path("plain"));
  dir.Write("portable/VornelManager.ini", "");
  const std::string portable = dir.Path("portable/");
  const std::string plain = dir.Path("plain/");
#ifdef _WIN32
  // On Windows the third environment value is the application data folder: an explicit path wins,
  // then a file beside the executable, then a "vornel" folder under application data; with none of
  // these the path is beside the executable even though no file is there.
  const struct {
    const char* name;
    std::string exeDir;
    std::optional<std::string> explicitPath;
    SettingsEnvironment environment;
    std::string expected;
  } cases[] = {
      {"explicit path", portable, "D:\\etc\\v.ini", {"", "", "C:\\Users\\u\\AppData\\Roaming"}, "D:\\etc\\v.ini"},
      {"beside the executable when there", portable, std::nullopt, {"", "", "C:\\Users\\u\\AppData\\Roaming"},
       portable + "VornelManager.ini"},
      {"not beside it: the application data folder", plain, std::nullopt, {"/xdg", "/home/u", "C:\\Users\\u\\AppData\\Roaming"},
       "C:\\Users\\u\\AppData\\Roaming\\vornel\\VornelManager.ini"},
      {"no application data folder", plain, std::nullopt, {"", "", ""}, plain + "VornelManager.ini"},
  };
#else
  // The first two environment values act as the XDG config home and the home folder: a relative
  // explicit path is made absolute from the working folder, and an empty one counts as none. A
  // relative XDG value is ignored in favour of home/.config, a trailing separator on it is not
  // doubled, and with no home the path falls back to beside the executable.
  const struct {
    const char* name;
    std::string exeDir;
    std::optional<std::string> explicitPath;
    SettingsEnvironment environment;
    std::string expected;
  } cases[] = {
      {"explicit path", portable, "/etc/v.ini", {"/xdg", "/home/u", ""}, "/etc/v.ini"},
      {"explicit relative path, from the working folder", plain, "v.ini", {"/xdg", "/home/u", ""},
       std::filesystem::current_path().string() + "/v.ini"},
      {"empty explicit path", portable, "", {"/xdg", "/home/u", ""}, portable + "VornelManager.ini"},
      {"beside the executable when there", portable, std::nullopt, {"/xdg", "/home/u", ""}, portable + "VornelManager.ini"},
      {"folder without trailing separator", portable.substr(0, portable.size() - 1), std::nullopt, {"", "", ""},
       portable + "VornelManager.ini"},
      {"not beside it: xdg config home", plain, std::nullopt, {"/xdg/", "/home/u", ""}, "/xdg/vornel/VornelManager.ini"},
      {"xdg unset", plain, std::nullopt, {"", "/home/u", ""}, "/home/u/.config/vornel/VornelManager.ini"},
      {"relative xdg ignored", plain, std::nullopt, {"cfg", "/home/u", ""}, "/home/u/.config/vornel/VornelManager.ini"},
      {"no home either", plain, std::nullopt, {"", "", ""}, plain + "VornelManager.ini"},
  };
#endif
  for (const auto& c : cases) {
    EXPECT_EQ(ManagerSettingsPath(c.exeDir, c.explicitPath, c.environment), c.expected) << c.name;
  }
}

TEST(ManagerSettings, RelativePathsAreTakenFromTheSettingsFolder) {
  TempDir dir;
  std::filesystem::create_directories(dir.Path("cfg/isa"));
  dir.Write("cfg/isa/a.iset", "ISET CORE_A\n");
  const std::string path = dir.Write("cfg/VornelManager.ini",
                                     "[Instruction sets]\nSET0=isa/a.iset\n[Pathes]\nCLang=clang\nAssembler=tools/asm.sh\n");
  Workspace workspace;
  // The placement is irrelevant here; only the paths are checked.
  WindowPlacement placement{0, 0, 1, 1, false};
  ReadManagerSettings(path, workspace, placement);
  // The path just read is kept in the workspace, and the next two steps resolve relative paths
  // from its folder.
  EXPECT_EQ(workspace.SettingsFile, path);
  ScanInstructionSets(workspace);  // read whatever the working folder is
  EXPECT_EQ(workspace.CodeConfigList(), std::vector<std::string>{"CORE_A"});
  EXPECT_EQ(workspace.ISetList(), std::vector<std::string>{"isa/a.iset"});  // the text stays as written
  // tools/asm.sh has a folder part and is joined to the settings folder, while the bare name clang
  // is returned unchanged.
  EXPECT_EQ(workspace.ToolProgram(workspace.Tools.AssmPath), dir.Path("cfg/tools/asm.sh"));
  EXPECT_EQ(workspace.ToolProgram(workspace.Tools.CLangPath), "clang");
}

}  // namespace
}  // namespace vornel
