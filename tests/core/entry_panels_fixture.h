/*
 * Starts each test with a fresh project "demo" in a temporary directory and adds helpers to add
 * binary objects and entries and to find nodes by text. Entries go through the same click handlers
 * as the interface, and then the placeholder string each click created is overwritten. This keeps
 * node numbers and list order in step.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project/entries.h"
#include "project/workspace.h"
#include "temp_dir.h"

namespace vornel {

// A project with the given binary objects, and entry nodes for the given
// export and import strings.
class EntryPanels : public ::testing::Test {
 protected:
  void SetUp() override { ws.CreateProject(dir.Path("demo"), false); }

  // Fails the test if AddBinaries reports any problem.
  void AddObjects(const std::vector<std::string>& paths) { ASSERT_TRUE(ws.AddBinaries(paths).empty()); }
  void AddExports(const std::vector<std::string>& entries) {
    for (const auto& e : entries) {
      AddExportClick(ws);
      ws.ExportList().back() = e;
    }
  }
  void AddImports(const std::vector<std::string>& entries) {
    for (const auto& e : entries) {
      AddImportClick(ws);
      ws.ImportList().back() = e;
    }
  }
  // Compares through ResolvedPath, so a node can be named by a full file path as well as by its
  // text. The first match in tree order wins, and no match fails the test and returns null.
  TreeNode* Node(const std::string& text) {
    for (int i = 0; i < ws.Tree().Count(); ++i) {
      if (ws.ResolvedPath(ws.Tree().NodeAt(i)->Text()) == ws.ResolvedPath(text)) return ws.Tree().NodeAt(i);
    }
    ADD_FAILURE() << "no node " << text;
    return nullptr;
  }
  void Select(const std::string& text) { ws.Tree().Select(Node(text)); }

  TempDir dir;
  Workspace ws;
};

}  // namespace vornel
