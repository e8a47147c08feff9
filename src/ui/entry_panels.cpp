/*
 * Builds the two entry panels and wires their widgets to workspace functions: each user edit calls
 * a ...Change function with the workspace, and ShowExportEntry or ShowImportEntry fill the widgets
 * from the view built for the selected node. Writes hang only on user signals (activated, clicked,
 * textEdited), so the Show methods can set widgets without writing back. Text reaches the
 * workspace through Bytes and comes back through Local.
 */
#include "ui/entry_panels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QLineEdit>

#include "formats/export_panel.h"
#include "formats/process_file_layout.h"
#include "project/entries.h"
#include "project/import_panel.h"
#include "ui/widget_text.h"

namespace vornel {

namespace {

// Editable boxes get NoInsert, so pressing Enter on typed text never adds it as an item; the item
// list stays the one set by code.
QComboBox* NewCombo(const char* name, bool editable, const QStringList& items, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::fromUtf8(name));
  box->setEditable(editable);
  if (editable) box->setInsertPolicy(QComboBox::NoInsert);
  box->addItems(items);
  return box;
}

}  // namespace

ExportPanel::ExportPanel(Workspace& workspace, std::function<void(const std::string&)> showError, QWidget* parent)
    : QWidget(parent), m_ws(workspace), m_showError(std::move(showError)) {
  setObjectName("ExpPanel");
  auto* form = new QFormLayout(this);
  m_object = NewCombo("ExpObjBox", false, {}, this);
  form->addRow(tr("Object:"), m_object);
  m_entry = NewCombo("ExpEntryBox", true, {}, this);
  form->addRow(tr("Entry:"), m_entry);
  QStringList types;
  // The type items follow the layout table's order, and the selected index is handed on as the
  // type index, so item i is the table's name i.
  for (const std::string_view name : process_layout::kEntryTypeNames)
    types << QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  m_type = NewCombo("EntryTypeBox", false, types, this);
  form->addRow(tr("Entry type:"), m_type);
  // Item i shows the number i, so the index handed on equals the value shown.
  m_pl = NewCombo("EntryPLBox", false, {"0", "1", "2", "3"}, this);
  form->addRow(tr("Entry PL:"), m_pl);
  const char* const boxNames[4] = {"IntBox", "PSWBox", "MsgBox", "SenderBox"};
  // m_boxes, boxNames and the permission names are indexed alike; m_boxes has four slots, so
  // exactly four names are read.
  for (std::size_t i = 0; i < m_boxes.size(); ++i) {
    const std::string_view label = process_layout::kPermissionNames[i];
    // A label's '&' marks a shortcut; "&&" shows the character itself.
    m_boxes[i] = new QCheckBox(
        QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())).replace(u'&', QStringLiteral("&&")), this);
    m_boxes[i]->setObjectName(QString::fromUtf8(boxNames[i]));
    form->addRow(m_boxes[i]);
    // Only the user's click writes: showing an entry never changes it.
    connect(m_boxes[i], &QCheckBox::clicked, this, &ExportPanel::FlagsChanged);
  }

  connect(m_object, &QComboBox::activated, this, [this](int index) {
    // An empty optional means nothing to apply; labels that carry an error are still applied, and
    // the error is shown after.
    if (const auto labels = ExpObjBoxChange(m_ws, index)) {
      ApplyLabels(*labels);
      if (labels->error) m_showError(*labels->error);
    }
  });
  connect(m_entry, &QComboBox::activated, this,
          [this](int index) { ExpEntryBoxChange(m_ws, Bytes(m_entry->itemText(index))); });
  // Typed text is stored as typed; a label is stored only when picked, so
  // completion offers matches in a list instead of filling them in.
  auto* completer = new QCompleter(m_entry->model(), m_entry);
  completer->setCompletionMode(QCompleter::PopupCompletion);
  completer->setCaseSensitivity(Qt::CaseSensitive);
  m_entry->setCompleter(completer);
  connect(m_entry->lineEdit(), &QLineEdit::textEdited, this,
          [this](const QString& text) { ExpEntryBoxChange(m_ws, Bytes(text)); });
  connect(m_pl, &QComboBox::activated, this, &ExportPanel::FlagsChanged);
  connect(m_type, &QComboBox::activated, this, &ExportPanel::FlagsChanged);
}

void ExportPanel::FlagsChanged() {
  EntryBoxes states{};
  for (std::size_t i = 0; i < m_boxes.size(); ++i) states[i] = m_boxes[i]->isChecked();
  // Each change sends the whole set, read from the widgets now: the PL index, the type index and
  // all four check states.
  EntryTypeBoxChange(m_ws, m_pl->currentIndex(), m_type->currentIndex(), states);
}

void ExportPanel::ApplyLabels(const LabelItems& labels) {
  // The entry box keeps its text and selects no item.
  const QString text = m_entry->currentText();
  // clear() also empties the edit text, which is why the text was saved before and is put back
  // after.
  m_entry->clear();
  for (const auto& item : labels.items) m_entry->addItem(Local(item));
  // Index -1 leaves no item selected, so the saved text is shown without matching any item.
  m_entry->setCurrentIndex(-1);
  m_entry->setEditText(text);
}

void ExportPanel::RefreshObjects() {
  const int current = m_object->currentIndex();
  // The selection is kept by index only when the items changed; an index past the new count
  // becomes -1. Example: three items shrink to two with index 2 selected, so none is selected.
  if (ReplaceItemsIfChanged(m_object, m_ws.ObjectNames()))
    m_object->setCurrentIndex(current < m_object->count() ? current : -1);
}

void ExportPanel::ShowExportEntry() {
  const auto view = vornel::ShowExportEntry(m_ws);
  if (!view) return;
  m_entry->setEditText(Local(view->entryText));
  // An object index past the box's items shows no selection.
  m_object->setCurrentIndex(view->objectIndex < m_object->count() ? view->objectIndex : -1);
  ApplyLabels(view->labels);
  if (view->controls) {
    const auto& controls = *view->controls;
    // A negative entryItemIndex keeps the typed text with no item selected, as ApplyLabels left
    // it.
    if (controls.entryItemIndex >= 0) m_entry->setCurrentIndex(controls.entryItemIndex);
    m_pl->setCurrentIndex(controls.flags.plIndex);
    m_type->setCurrentIndex(controls.flags.typeIndex);
    for (std::size_t i = 0; i < m_boxes.size(); ++i) m_boxes[i]->setChecked(controls.flags.boxes[i]);
  }
  // The error is shown after the widgets are filled, so the panel still shows the entry when its
  // labels cannot be read.
  if (view->labels.error) m_showError(*view->labels.error);
}

ImportPanel::ImportPanel(Workspace& workspace, QWidget* parent) : QWidget(parent), m_ws(workspace) {
  setObjectName("ImportPanel");
  auto* form = new QFormLayout(this);
  m_process = new QLineEdit(this);
  m_process->setObjectName("ImpProcEdit");
  form->addRow(tr("Process name:"), m_process);
  m_entryName = new QLineEdit(this);
  m_entryName->setObjectName("ImpEntryEdit");
  form->addRow(tr("Entry name:"), m_entryName);
  // Only the user's edits: showing an entry must not write it back.
  connect(m_process, &QLineEdit::textEdited, this,
          [this](const QString& text) { ImpProcEditChange(m_ws, Bytes(text)); });
  connect(m_entryName, &QLineEdit::textEdited, this,
          [this](const QString& text) { ImpEntryEditChange(m_ws, Bytes(text)); });
}

void ImportPanel::ShowImportEntry() {
  const auto view = vornel::ShowImportEntry(m_ws);
  if (!view) return;
  // setText does not emit textEdited, so showing an entry writes nothing back.
  m_process->setText(Local(view->processName));
  m_entryName->setText(Local(view->entryName));
}

}  // namespace vornel
