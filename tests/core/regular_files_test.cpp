#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

#include "formats/instruction_sets.h"
#include "formats/label_list.h"
#include "formats/manager_settings.h"
#include "formats/process_file_reader.h"
#include "formats/project_file.h"
#include "project/workspace.h"
#include "temp_dir.h"
#include "text/error.h"

namespace vornel {
namespace {

std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const VornelError& e) {
    return e.what();
  }
  return "no error";
}

// A FIFO would hang a blocking open, and a device would read as an empty file
// or without end: every reader refuses both, at once and by name.
TEST(RegularFilesOnly, EveryReaderRefusesAFifoAndADevice) {
  TempDir dir;
  const std::string fifo = dir.Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const struct {
    const char* reader;
    std::function<void(const std::string&)> read;
  } readers[] = {
      {"project file", [](const std::string& path) {
         Workspace ws;
         OpenProject(ws, path);
       }},
      {"manager settings", [](const std::string& path) {
         Workspace ws;
         WindowPlacement placement{};
         ReadManagerSettings(path, ws, placement);
       }},
      {"instruction set", [](const std::string& path) { (void)ReadInstructionSetName(path); }},
      {"label list", [](const std::string& path) { (void)ReadLabelList(path); }},
      {"process file", [](const std::string& path) { (void)ReadProcessFile(path); }},
  };
  for (const auto& r : readers) {
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
      SCOPED_TRACE(std::string(r.reader) + " " + path);
      EXPECT_EQ(ErrorOf([&] { r.read(path); }), "Cannot open file \"" + path + "\". Not a regular file");
    }
  }
}

TEST(RegularFilesOnly, AProjectFileThatCannotBeReadChangesOnlyTheRecentList) {
  TempDir dir;
  const std::string fifo = dir.Path("p.project");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  Workspace ws;
  ws.CreateProject(dir.Path("demo"), false);
  const std::string projectDir = ws.ProjectDir();
  const int nodes = ws.Tree().Count();
  EXPECT_THROW(OpenProject(ws, fifo), VornelError);
  EXPECT_EQ(ws.ProjectDir(), projectDir);
  EXPECT_EQ(ws.Tree().Count(), nodes);
  EXPECT_EQ(ws.RecentList(), std::vector<std::string>{fifo});
}

}  // namespace
}  // namespace vornel
