#pragma once

#include <string>

#include "project/project_tree.h"

namespace vornel {

class Workspace;

// Items the user may take out of a project: source, LLVM and object files and
// the export and import entries. Categories, the root and placeholders stay.
bool IsRemovable(const TreeNode* node);

// The confirmation asked before RemoveFromProject: names the item and every
// other change the removal makes (a selector left without an object, entries
// that are renumbered). Empty for a node that cannot be removed.
std::string RemovalQuestion(const Workspace& ws, const TreeNode* node);

// Takes the item out of the project. A binary object leaves both object name
// lists and its slot; the entry point selector and the export entries that
// point past it move down with it, those that pointed at it lose their object.
// An entry leaves its list and the later entries' nodes take their new
// positions. The last item of a category brings back "empty". No file on disk
// is touched. The node after it (or before it, or the category) is selected.
// Returns false, changing nothing, for a node that cannot be removed.
bool RemoveFromProject(Workspace& ws, TreeNode* node);

}  // namespace vornel
