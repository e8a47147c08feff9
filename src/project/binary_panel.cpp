/*
 * Finds the selected binary node's object descriptor and either builds the binary panel's details
 * from it or applies the panel's name and configuration edits to it. The node's tag is the key
 * into the workspace's slots. Each entry point first resolves that descriptor and returns nullopt
 * or does nothing when it cannot.
 */
#include "project/binary_panel.h"

#include "project/workspace.h"

namespace vornel {

namespace {

// The const and non-const overloads do the same lookup: the node SelectedOfKind yields for
// nkBinary, then the slot its tag names; null when no such node is selected.
const ObjectDescriptor* SelectedDescriptor(const Workspace& ws) {
  const TreeNode* node = ws.SelectedOfKind(nkBinary, nkBinary);
  return node ? ws.Slots().At(node->Tag()) : nullptr;
}

ObjectDescriptor* SelectedDescriptor(Workspace& ws) {
  const TreeNode* node = ws.SelectedOfKind(nkBinary, nkBinary);
  return node ? ws.Slots().At(node->Tag()) : nullptr;
}

}  // namespace

std::optional<BinaryDetails> ShowBinaryDetails(const Workspace& ws) {
  const ObjectDescriptor* descriptor = SelectedDescriptor(ws);
  if (!descriptor) return std::nullopt;
  // Shown as the signed 32-bit product, as the length field times the unit.
  const auto bytes = static_cast<std::int32_t>(descriptor->Length() * kUnitSize);
  // The node is fetched again instead of kept; it cannot be null here because a descriptor was
  // found for it.
  return BinaryDetails{descriptor->Name(), std::to_string(bytes), descriptor->ConfigIndex(),
                       ws.SelectedOfKind(nkBinary, nkBinary)->UnlistedConfig()};
}

void ObjNameEditChange(Workspace& ws, const std::string& text) {
  ObjectDescriptor* descriptor = SelectedDescriptor(ws);
  if (!descriptor) return;
  // The raw record is taken before SetName and is what the change test compares against.
  const auto before = descriptor->Raw();
  descriptor->SetName(text);
  // Showing an object writes its own name back: not a change.
  if (descriptor->Raw() != before) ws.MarkModified();
}

void CodeConfigBoxChange(Workspace& ws, int pickedIndex) {
  TreeNode* node = ws.SelectedOfKind(nkBinary, nkBinary);
  // The node is used only after SelectedDescriptor succeeds. A pick outside the listed
  // configurations is ignored and leaves the node's configuration as it was.
  if (SelectedDescriptor(ws) && ws.IsListedConfig(pickedIndex)) ws.SetNodeConfig(*node, pickedIndex);
}

}  // namespace vornel
