#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "cli/cli_run.h"
#include "core/temp_dir.h"
#include "formats/project_file.h"
#include "platform/atomic_file.h"
#include "project/workspace.h"

namespace vornel {
namespace {

using Keys = std::map<std::string, std::set<std::string>>;                      // section -> keys
using Values = std::map<std::string, std::map<std::string, std::string>>;       // section -> key -> value

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// roff's escapes as the page uses them: "\-" is "-", "\e" a backslash.
std::string Unescape(std::string text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '-' || text[i + 1] == 'e')) {
      out += text[i + 1] == '-' ? '-' : '\\';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The words of a line, double quotes grouping, as roff and the shell read them.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, any = false;
  for (const char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

// Numbered keys ("File3", "Stack 0", "Export 12") as the page names them
// ("FileN", "Stack N"), and one configuration's options as "Compiler options CONFIG".
std::string Documented(const std::string& key) {
  if (key.starts_with("Compiler options ")) return "Compiler options CONFIG";
  if (key.starts_with("Converter options ")) return "Converter options CONFIG";
  const std::size_t digits = key.find_last_not_of("0123456789") + 1;
  return digits < key.size() ? key.substr(0, digits) + "N" : key;
}

Values ReadIni(const std::string& text) {
  Values values;
  std::string section;
  for (const std::string& line : Lines(text)) {
    if (line.starts_with('[')) {
      section = line.substr(1, line.find(']') - 1);
      values[section];
    } else if (const std::size_t equals = line.find('='); equals != std::string::npos && !section.empty()) {
      values[section][line.substr(0, equals)] = line.substr(equals + 1);
    }
  }
  return values;
}

Keys KeysOf(const Values& values) {
  Keys keys;
  for (const auto& [section, pairs] : values)
    for (const auto& [key, value] : pairs) keys[section].insert(Documented(key));
  return keys;
}

class ProjectManPage : public ::testing::Test {
 protected:
  ProjectManPage() : m_lines(Lines(Slurp(VORNEL_PROJECT_MAN_PAGE))) {
    std::string section;
    bool inSections = false;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
      const std::string& line = m_lines[i];
      if (line.starts_with(".SH ")) inSections = line == ".SH SECTIONS";
      if (!inSections) continue;
      if (line.starts_with(".SS ")) {
        section = Words(line.substr(4)).at(0);
        section = section.substr(1, section.size() - 2);  // "[Binary]"
        documented[section];
      } else if (line == ".TP" && i + 1 < m_lines.size()) {
        const std::string& tag = m_lines[i + 1];
        // .B joins its words with blanks; .BI and .IB alternate fonts with none between.
        const bool spaced = tag.starts_with(".B ") || tag.starts_with(".I ");
        std::string key;
        for (const std::string& word : Words(tag.substr(tag.find(' ') + 1)))
          key += (spaced && !key.empty() ? " " : "") + Unescape(word);
        documented[section].insert(key);
      }
    }
  }

  // The lines of the n-th .nf block of the EXAMPLE section.
  std::vector<std::string> ExampleBlock(int n) const {
    std::vector<std::string> block;
    bool inExample = false, inBlock = false;
    int seen = -1;
    for (const std::string& line : m_lines) {
      if (line.starts_with(".SH ")) inExample = line == ".SH EXAMPLE";
      if (!inExample) continue;
      if (line == ".nf") inBlock = ++seen == n;
      else if (line == ".fi") inBlock = false;
      else if (inBlock) block.push_back(line);
    }
    return block;
  }

  std::vector<std::string> m_lines;
  Keys documented;
};

// The page's example is the sample, and the sample uses only what the page describes.
TEST_F(ProjectManPage, TheExampleIsTheSampleAndEverySectionAndKeyOfItIsDescribed) {
  const std::string sample = Slurp(std::string(VORNEL_SAMPLE_DIR) + "/demo.project");
  std::vector<std::string> example;
  for (const std::string& line : ExampleBlock(0)) example.push_back(Unescape(line));
  EXPECT_EQ(example, Lines(sample));
  for (const auto& [section, keys] : KeysOf(ReadIni(sample))) {
    ASSERT_TRUE(documented.contains(section)) << section;
    for (const std::string& key : keys) EXPECT_TRUE(documented.at(section).contains(key)) << section << " " << key;
  }
}

// Every section and key the page names is what the program writes for a
// project that has one of everything: the page and the writer cannot drift apart.
TEST_F(ProjectManPage, DescribesExactlyTheSectionsAndKeysAProjectIsSavedWith) {
  TempDir dir;
  std::filesystem::copy(VORNEL_SAMPLE_DIR, dir.Path("demo"));
  Workspace ws;
  ws.CodeConfigList() = {"CORE_A", "CORE_B"};
  ASSERT_TRUE(OpenProject(ws, dir.Path("demo/demo.project")));
  ProjectOptions options = ws.Options();
  options.compilerOptions = "-Wall";
  options.defaultConfig = "CORE_A";
  options.converterOptions = "-g";
  ws.SetOptions(options);
  ws.AddFiles(nkLlvmFiles, {dir.Write("demo/hello.llvm", "")});
  ws.Tree().NodesOfKind(nkLlvmFile).front()->SetMadeFrom("hello.c");
  ws.SetExcluded(ws.Tree().NodesOfKind(nkCSource), true);
  AtomicFile file(dir.Path("saved.project"));
  SaveProject(ws, file);
  EXPECT_EQ(KeysOf(ReadIni(Slurp(dir.Path("saved.project")))), documented);
}

// The page's script makes the sample: its commands work as written.
TEST_F(ProjectManPage, TheScriptOfTheExampleMakesTheSample) {
  TempDir dir;
  std::filesystem::copy(VORNEL_SAMPLE_DIR, dir.Path("demo"));
  std::filesystem::remove(dir.Path("demo/demo.project"));
  // Run from the project's folder, as the script is written; the working folder comes back however the test ends.
  struct WorkingFolder {
    std::filesystem::path before = std::filesystem::current_path();
    ~WorkingFolder() { std::filesystem::current_path(before); }
  } restore;
  std::filesystem::current_path(dir.Path("demo"));
  std::string command;
  for (const std::string& line : ExampleBlock(1)) {
    command += Unescape(line);
    if (command.ends_with("\\")) {
      command.pop_back();
      continue;
    }
    std::vector<std::string> args = Words(command);
    command.clear();
    ASSERT_EQ(args.at(0), "vornel");
    args.erase(args.begin());
    // No settings of this machine: the configurations are taken by name.
    if (args[0] != "new") args.insert(args.end(), {"--settings", dir.Write("empty.ini", "")});
    const CliRun run = RunVornel(args);
    EXPECT_EQ(run.code, 0) << run.err;
  }
  Values made = ReadIni(Slurp(dir.Path("demo/demo.project")));
  Values sample = ReadIni(Slurp(std::string(VORNEL_SAMPLE_DIR) + "/demo.project"));
  // No command makes entries.
  for (const char* entries : {"Exported procedures", "Imported procedures"}) sample.erase(entries);
  EXPECT_EQ(made, sample);
}

}  // namespace
}  // namespace vornel
