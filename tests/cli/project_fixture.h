#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/json_value.h"
#include "core/temp_dir.h"

// The fixture of the tests of build, tree and the options they share, and the
// helpers those tests use.
namespace vornel {

inline std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

inline bool HasLine(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

inline long long Int(const JsonValue& value) {
  if (value.kind != JsonValue::Kind::Number) throw std::runtime_error("not a number");
  return std::stoll(value.text);
}

inline std::vector<std::string> Keys(const JsonValue& object) {
  std::vector<std::string> keys;
  for (const auto& member : object.members) keys.push_back(member.first);
  return keys;
}

// A project "demo" in a temporary folder with a C source, two binary objects
// of different configurations, entries and settings; a manager settings file
// naming two instruction-set files.
class ProjectCommandTest : public ::testing::Test {
 protected:
  ProjectCommandTest() {
    csource = dir.Write("main.c", "int main;");
    bin1 = dir.Write("code.BIN", std::string(25, 'c'));
    bin2 = dir.Write("data.BIN", "");
    isets = {dir.Write("risc.iset", "; core one\nISET risc\n"), dir.Write("dsp.iset", "iset dsp\n")};
    WriteSettings(isets);
    project = dir.Write("demo.project",
                        "[Global Settings]\nName=demo\nProcess CPL=7\nTask ID=26\nInterrupt enable=0\n"
                        "Entry selector=1\nEntry offset=291\nMax memory=2048\nSystem queue=2\nStack 1=4096\n"
                        "[C-sources]\nFile0=" + csource + "|DSP\n"
                        "[Binary]\nObject0=" + bin1 + "|code|DSP\nObject1=" + bin2 + "|data|RISC\n"
                        "[Exported procedures]\nExport 0=main:1A0:0:84\n"
                        "[Imported procedures]\nImport 0=sys:open\n");
  }

  void WriteSettings(const std::vector<std::string>& sets) {
    std::string text = "[Instruction sets]\r\n";
    for (std::size_t n = 0; n < sets.size(); ++n) text += "SET" + std::to_string(n) + "=" + sets[n] + "\r\n";
    settings = dir.Write("VornelManager.ini", text + "[Projects]\r\nProject 0=/elsewhere/old.project\r\n");
  }

  TempDir dir;
  std::string csource, bin1, bin2, project, settings;
  std::vector<std::string> isets;
};

}  // namespace vornel
