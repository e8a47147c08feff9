#pragma once

#include <string>
#include <vector>

namespace vornel {

class TreeNode;
class Workspace;

// The source panel's core, for the selected C source or LLVM file.

// The selector position (-1: no selection).
int ShowSourceDetails(const Workspace& ws);
// The selected source's configuration name that the list lacks; empty: none.
std::string SelectedSourceUnlistedConfig(const Workspace& ws);
// The user's pick; one that names no configuration of the list changes nothing.
void SourceConfigBoxChange(Workspace& ws, int pickedIndex);
// The same pick for several nodes at once: every C source, LLVM file and
// binary object among nodes gets the configuration; other nodes are left as
// they are. Returns how many nodes it went to (0 for a pick the list lacks).
std::size_t SetConfigOfNodes(Workspace& ws, const std::vector<TreeNode*>& nodes, int pickedIndex);

}  // namespace vornel
