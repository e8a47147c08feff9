/*
 * Builds a newly created project that holds no binary object, running the build to its end with a
 * real launcher, and checks that it succeeds, writes no process file either in its own record or
 * on disk, and says why in its status text.
 */
#include <gtest/gtest.h>

#include "platform/files.h"
#include "project/workspace.h"
#include "temp_dir.h"
#include "toolchain/build_all.h"
#include "toolchain/pending_poll.h"
#include "toolchain/tool_runs.h"
#include "platform/process_launcher.h"

namespace vornel {
namespace {

TEST(BuildAllWithoutObjects, WritesNoBareProcessFile) {
  TempDir dir;
  Workspace ws;
  ws.CreateProject(dir.Path("demo"), true);
  ProcessLauncher launcher;
  ToolRuns runs{ws, launcher};
  PendingPoll poll;
  poll.SetRuns(&runs);
  BuildAll build(ws, runs, poll);
  // The callback drops every message the build reports.
  RunBuildToEnd(build, ws, runs, poll, [](const std::string&) {});
  EXPECT_EQ(build.GetState(), BuildAll::State::Succeeded);
  EXPECT_FALSE(build.ProcessFile().written);
  EXPECT_FALSE(FileExists(ws.ProjectDir() + "demo.process"));
  EXPECT_NE(build.StatusText().find("the project has no binary object"), std::string::npos) << build.StatusText();
}

}  // namespace
}  // namespace vornel
