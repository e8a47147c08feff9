#include <gtest/gtest.h>

#include "project/source_panel.h"
#include "project/workspace.h"
#include "temp_dir.h"

namespace vornel {
namespace {

TEST(SourceDetails, ConfigurationFollowsTheSelectedSourceOnly) {
  Workspace ws;
  ws.CodeConfigList() = {"CORE1", "RV"};
  ws.CreateProject("/p/demo", false);
  ws.AddSources(nkCSources, {"/a.c"});
  TreeNode* source = ws.Tree().NodeAt(2);

  ws.Tree().Select(source);
  EXPECT_EQ(ShowSourceDetails(ws), -1);
  SourceConfigBoxChange(ws, 1);
  EXPECT_EQ(source->Tag(), 1);
  EXPECT_EQ(ShowSourceDetails(ws), 1);
  source->SetTag(5);  // beyond the list: no selection
  EXPECT_EQ(ShowSourceDetails(ws), -1);

  // A pick while another kind of node, or none, is selected touches nothing.
  TreeNode* category = ws.Tree().NodeAt(1);
  ws.Tree().Select(category);
  SourceConfigBoxChange(ws, 0);
  EXPECT_EQ(category->Tag(), -1);
  ws.Tree().Select(nullptr);
  SourceConfigBoxChange(ws, 0);
  EXPECT_EQ(source->Tag(), 5);
}

}  // namespace
}  // namespace vornel
