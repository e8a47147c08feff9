/*
 * Builds the two property panels for a selected project node: a binary panel with an editable
 * name, a read-only length and a configuration selector, and a source panel with only the
 * selector. Each panel fills its selector from the workspace's code configuration list when it is
 * built and again on RefreshConfigurations. ShowBinaryDetails and ShowSourceDetails then select
 * the entry for the selected node, adding one trailing item when the node names a configuration
 * the list lacks. A user's pick goes to SetConfigOfNodes when the selection callback returns more
 * than one node, otherwise to the single-node change handler.
 */
#include "ui/object_panels.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QValidator>

#include "project/binary_panel.h"
#include "project/source_panel.h"
#include "ui/widget_text.h"

namespace vornel {

namespace {

// Keeps a name within the descriptor's 64-byte field, counted in the bytes
// it is stored as.
class NameBytesValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    // The name is measured in its stored form from Bytes, so a name can be rejected while typing
    // even when it shows fewer characters than kNameSize; the cursor argument is not used.
    return Bytes(input).size() <= ObjectDescriptor::kNameSize ? Acceptable : Invalid;
  }
};

QComboBox* NewConfigSelector(const char* name, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::fromUtf8(name));
  // Not editable, so the current index is always a list entry, the trailing unlisted item or -1.
  box->setEditable(false);
  return box;
}

// Selects index in a configuration selector holding the listCount names of
// the list; a name the list lacks shows as an item of its own after them.
void ShowConfig(QComboBox* box, int listCount, int index, const std::string& unlisted) {
  while (box->count() > listCount) box->removeItem(box->count() - 1);
  // Trailing items left by an earlier call are already removed, so the unlisted name becomes item
  // listCount; with a list of 3 names it is shown and selected at index 3.
  if (!unlisted.empty()) {
    box->addItem(QObject::tr("%1 (not in the instruction sets)").arg(Local(unlisted)));
    box->setCurrentIndex(listCount);
    return;
  }
  // An index at or past the list's end shows no selection; with 3 names, index 5 gives -1.
  box->setCurrentIndex(index < listCount ? index : -1);
}

int ListCount(const Workspace& ws) { return static_cast<int>(ws.CodeConfigList().size()); }

}  // namespace

// Clearing also drops any unlisted item, and -1 leaves the box blank until ShowConfig selects an
// entry.
void FillConfigSelector(QComboBox* box, const std::vector<std::string>& names) {
  box->clear();
  for (const auto& name : names) box->addItem(Local(name));
  box->setCurrentIndex(-1);
}

BinaryPanel::BinaryPanel(Workspace& workspace, QWidget* parent) : QWidget(parent), m_ws(workspace) {
  setObjectName("BinPanel");
  auto* form = new QFormLayout(this);
  m_name = new QLineEdit(this);
  m_name->setObjectName("ObjNameEdit");
  // The validator is parented to the edit, so it is deleted with it.
  m_name->setValidator(new NameBytesValidator(m_name));
  form->addRow(tr("Object name:"), m_name);
  m_length = new QLineEdit(this);
  m_length->setObjectName("ObjLengthEdit");
  m_length->setReadOnly(true);
  form->addRow(tr("Object length:"), m_length);
  m_config = NewConfigSelector("CodeConfigBox", this);
  form->addRow(tr("Code configuration:"), m_config);

  // Only the user's edits: showing a name must not write it back.
  connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) { ObjNameEditChange(m_ws, Bytes(text)); });
  // activated is emitted only for a user's pick, not for ShowConfig's setCurrentIndex, so showing
  // a node's details writes nothing back. With no selection callback set, the pick goes to the
  // single-node handler.
  connect(m_config, &QComboBox::activated, this, [this](int index) {
    const std::vector<TreeNode*> nodes = m_selection ? m_selection() : std::vector<TreeNode*>();
    if (nodes.size() > 1) SetConfigOfNodes(m_ws, nodes, index);
    else CodeConfigBoxChange(m_ws, index);
  });
  // Filled once here; later list changes need RefreshConfigurations before the next
  // ShowBinaryDetails.
  RefreshConfigurations();
}

void BinaryPanel::RefreshConfigurations() { FillConfigSelector(m_config, m_ws.CodeConfigList()); }

void BinaryPanel::ShowBinaryDetails() {
  const auto details = vornel::ShowBinaryDetails(m_ws);
  // When nothing is returned the three fields keep what they showed before.
  if (!details) return;
  m_name->setText(Local(details->name));
  m_length->setText(Local(details->lengthText));
  // The list count is read again from the workspace, so it must match what FillConfigSelector last
  // put in the box.
  ShowConfig(m_config, ListCount(m_ws), details->configIndex, details->unlistedConfig);
}

SourcePanel::SourcePanel(Workspace& workspace, QWidget* parent) : QWidget(parent), m_ws(workspace) {
  setObjectName("SPanel");
  auto* form = new QFormLayout(this);
  m_config = NewConfigSelector("SourceConfigBox", this);
  form->addRow(tr("Code configuration:"), m_config);
  connect(m_config, &QComboBox::activated, this, [this](int index) {
    const std::vector<TreeNode*> nodes = m_selection ? m_selection() : std::vector<TreeNode*>();
    if (nodes.size() > 1) SetConfigOfNodes(m_ws, nodes, index);
    else SourceConfigBoxChange(m_ws, index);
  });
  RefreshConfigurations();
}

void SourcePanel::RefreshConfigurations() { FillConfigSelector(m_config, m_ws.CodeConfigList()); }

void SourcePanel::ShowSourceDetails() {
  // Unlike the binary panel, the index and the unlisted name come from two separate workspace
  // calls for the selected source.
  ShowConfig(m_config, ListCount(m_ws), vornel::ShowSourceDetails(m_ws), SelectedSourceUnlistedConfig(m_ws));
}

}  // namespace vornel
