#pragma once

#include <optional>
#include <string>

namespace vornel {

class Workspace;

// The binary panel's core, for the selected binary object.

// What the binary panel shows for a binary object.
struct BinaryDetails {
  std::string name;
  std::string lengthText;  // length in bytes, decimal
  int configIndex;         // may lie beyond the configuration list
  std::string unlistedConfig;  // the node's configuration name the list lacks; empty: none
};

std::optional<BinaryDetails> ShowBinaryDetails(const Workspace& ws);
void ObjNameEditChange(Workspace& ws, const std::string& text);
void CodeConfigBoxChange(Workspace& ws, int pickedIndex);

}  // namespace vornel
