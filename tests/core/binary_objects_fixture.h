#pragma once

#include <gtest/gtest.h>

#include "project/workspace.h"
#include "temp_dir.h"

namespace vornel {

// A new project "demo" in a temporary folder, for tests of binary objects.
class BinaryObjects : public ::testing::Test {
 protected:
  void SetUp() override { ws.CreateProject(dir.Path("demo"), false); }
  TreeNode* BinaryNode(int i) { return ws.Tree().NodeAt(ws.Tree().FindCategory(nkBinaries))->Child(i); }
  TempDir dir;
  Workspace ws;
};

}  // namespace vornel
