#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/sysmacros.h>
#endif
#include <unistd.h>

#include "formats/instruction_sets.h"
#include "formats/label_list.h"
#include "formats/manager_settings.h"
#include "formats/process_file.h"
#include "formats/process_file_reader.h"
#include "formats/project_file.h"
#include "project/workspace.h"
#include "temp_dir.h"
#include "text/error.h"
#include "toolchain/build_state.h"
#include "posix_only.h"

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
  SKIP_ON_WINDOWS("a FIFO");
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
  SKIP_ON_WINDOWS("a FIFO");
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

// Every file the program writes, each with the path it writes to and the
// error it reports ("no error" when it wrote).
struct Writer {
  const char* name;
  std::function<std::string(const std::string& folder)> target;
  std::function<std::string(const std::string& folder)> write;
};

// A project "demo" whose folder is the given one.
void DemoProject(Workspace& ws, const std::string& folder) { ws.CreateProject(folder + "demo", false); }

const std::vector<Writer>& Writers() {
  static const std::vector<Writer> writers = {
      {"process file", [](const std::string& folder) { return folder + "demo.process"; },
       [](const std::string& folder) {
         Workspace ws;
         DemoProject(ws, folder);
         const ProcessFileResult result = CreateProcessFile(ws);
         return result.written ? std::string("no error") : ProcessFileStatusText(result);
       }},
      {"project file", [](const std::string& folder) { return folder + "demo.project"; },
       [](const std::string& folder) {
         return ErrorOf([&] {
           Workspace ws;
           DemoProject(ws, folder);
           SaveProject(ws);
         });
       }},
      {"manager settings", [](const std::string& folder) { return folder + "vornel.ini"; },
       [](const std::string& folder) {
         return ErrorOf([&] {
           Workspace ws;
           WriteManagerSettings(folder + "vornel.ini", ws, WindowPlacement{});
         });
       }},
      {"build state", [](const std::string& folder) { return folder + "demo.project.state"; },
       [](const std::string& folder) {
         std::string error;
         return BuildState().Save(folder + "demo.project.state", &error) ? std::string("no error") : error;
       }},
  };
  return writers;
}

struct NodeIdentity {
  mode_t type = 0;
  dev_t rdev = 0;
  ino_t inode = 0;
  bool operator==(const NodeIdentity&) const = default;
};

NodeIdentity IdentityOf(const std::string& path, bool followLinks) {
  struct stat st {};
  if ((followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return {};
  return {static_cast<mode_t>(st.st_mode & S_IFMT), st.st_rdev, st.st_ino};
}

// Puts a node at each writer's target, runs the writer and checks that it was
// refused by name and that the node, and what a link points at, are as they were.
void ExpectEveryWriterRefuses(const std::function<void(const std::string& target, const std::string& folder)>& make) {
  for (const Writer& writer : Writers()) {
    SCOPED_TRACE(writer.name);
    TempDir dir;
    const std::string target = writer.target(dir.Dir());
    make(target, dir.Dir());
    const NodeIdentity before = IdentityOf(target, false);
    const NodeIdentity pointedBefore = IdentityOf(target, true);
    const std::string error = writer.write(dir.Dir());
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    EXPECT_EQ(IdentityOf(target, false), before);
    EXPECT_EQ(IdentityOf(target, true), pointedBefore);
  }
}

TEST(RegularFilesOnly, EveryWriterRefusesAFifoAndLeavesIt) {
  SKIP_ON_WINDOWS("a FIFO");
  ExpectEveryWriterRefuses([](const std::string& target, const std::string&) {
    ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0);
  });
  // The message names the file and the reason, as the window's error box shows it.
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.Path("demo.project").c_str(), 0644), 0);
  EXPECT_EQ(Writers()[1].write(dir.Dir()), "Unable to write to " + dir.Path("demo.project") + ": not a regular file");
}

// As root a rename through a link to a device would replace the device node
// itself: the machine's /dev/null became a regular file that way.
TEST(RegularFilesOnly, EveryWriterRefusesALinkToADeviceAndLeavesTheDevice) {
#ifdef _WIN32
  GTEST_SKIP() << "needs device nodes, which Windows lacks";
#else
  if (::geteuid() != 0) GTEST_SKIP() << "making a device node with mknod needs root";
  ExpectEveryWriterRefuses([](const std::string& target, const std::string& folder) {
    const std::string device = folder + "null-device";
    ASSERT_EQ(::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0) << "mknod: " << std::strerror(errno);
    ASSERT_EQ(::symlink(device.c_str(), target.c_str()), 0);
  });
#endif
}

}  // namespace
}  // namespace vornel

namespace vornel {
namespace {

// The files a build reads whole and often (its state, the .d files) are
// bounded: a larger one, or one that is no regular file, is damaged.
TEST(ReplacedFileTest, OnlyARegularFileWithinTheLimitIsRead) {
  SKIP_ON_WINDOWS("symbolic links and /dev/zero");
  TempDir dir;
  std::string text;
  std::string reason;
  EXPECT_TRUE(ReadReplacedFile(dir.Write("small", std::string(100, 'x')), text, &reason, 100));
  EXPECT_EQ(text.size(), 100u);
  EXPECT_FALSE(ReadReplacedFile(dir.Write("large", std::string(101, 'x')), text, &reason, 100));
  EXPECT_EQ(reason, "larger than 0 MiB");
  EXPECT_TRUE(ReadReplacedFile(dir.Path("large"), text, &reason));
  std::filesystem::create_symlink("/dev/zero", dir.Path("zero"));
  EXPECT_FALSE(ReadReplacedFile(dir.Path("zero"), text, &reason));
  EXPECT_EQ(reason, "not a regular file");
  EXPECT_FALSE(ReadReplacedFile(dir.Path("missing"), text, &reason));
  EXPECT_EQ(reason, "No such file or directory");
}

}  // namespace
}  // namespace vornel
