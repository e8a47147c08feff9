#pragma once

#include <string>

namespace vornel {

class Workspace;

// The source panel's core, for the selected C source or LLVM file.

// The selector position (-1: no selection).
int ShowSourceDetails(const Workspace& ws);
// The selected source's configuration name that the list lacks; empty: none.
std::string SelectedSourceUnlistedConfig(const Workspace& ws);
// The user's pick; one that names no configuration of the list changes nothing.
void SourceConfigBoxChange(Workspace& ws, int pickedIndex);

}  // namespace vornel
