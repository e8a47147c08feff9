/*
 * A form panel that shows and edits the workspace's process settings: line edits, spin fields, a
 * checkable flag list, an entry-selector combo and a read-only label of build options. Every user
 * edit goes through m_ws.EditSettings, with a lambda that changes one field. Refresh goes the
 * other way, copying the settings into the widgets while m_refreshing is set, so the change
 * signals it causes are not sent back as edits. m_edits and m_spins pair each widget with its
 * field so that Refresh can walk them.
 */
#include "ui/settings_panel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "formats/process_file_layout.h"
#include "ui/integer_validator.h"
#include "ui/spin_field.h"
#include "ui/widget_text.h"

namespace vornel {

SettingsPanel::SettingsPanel(Workspace& workspace, QWidget* parent) : QWidget(parent), m_ws(workspace) {
  setObjectName("PPanel");
  m_form = new QFormLayout(this);
  // AddSpin keeps raw pointers into this object (&s.cpl and the others), which rely on Settings()
  // returning the same object for the panel's whole life.
  ProcessSettings& s = m_ws.Settings();

  AddLineEdit("PNameEdit", "Process name: ", &ProcessSettings::processName);
  AddSpin("CPLSpin", "Privilege level:", kCplRange, &s.cpl);
  AddLineEdit("TaskEdit", "TASK ID:", &ProcessSettings::taskId);

  m_flags = new QListWidget(this);
  m_flags->setObjectName("FlagsCheck");
  for (const std::string_view name : process_layout::kProcessFlagNames) {
    auto* item = new QListWidgetItem(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())), m_flags);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(Qt::Unchecked);
  }
  // Sized to show every flag row plus the frame on both sides and a small margin, so the list
  // never needs to scroll.
  m_flags->setMaximumHeight(m_flags->sizeHintForRow(0) * kFlagCount + 2 * m_flags->frameWidth() + 4);
  m_form->addRow(tr("Process flags:"), m_flags);
  connect(m_flags, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    // Refresh's setCheckState also fires itemChanged; this check drops those calls.
    if (m_refreshing) return;
    // The row is the flag's index, because items were added in kProcessFlagNames order.
    const auto flag = static_cast<std::size_t>(m_flags->row(item));
    const bool checked = item->checkState() == Qt::Checked;
    m_ws.EditSettings([flag, checked](ProcessSettings& settings) { settings.flags[flag] = checked; });
  });

  m_entrySel = new QComboBox(this);
  m_entrySel->setObjectName("EntrySelBox");
  m_entrySel->setMaxVisibleItems(16);
  m_form->addRow(tr("Entry point selector:"), m_entrySel);
  // activated fires only on a user's choice, not on Refresh's setCurrentIndex, so no m_refreshing
  // check is needed.
  connect(m_entrySel, &QComboBox::activated, this,
          [this](int index) { m_ws.EditSettings([index](ProcessSettings& settings) { settings.entrySelector = index; }); });

  AddLineEdit("EntryOffsetEdit", "Entry point offset:", &ProcessSettings::entryOffset);
  // Typing keeps to what the save reads as an integer.
  for (QLineEdit* edit : {AddLineEdit("MaxMemEdit", "Max allowable memory:", &ProcessSettings::maxMemory),
                          AddLineEdit("MaxObjectsEdit", "Max objects count:", &ProcessSettings::maxObjects),
                          AddLineEdit("SysStackEdit", "System stack length: ", &ProcessSettings::systemStack),
                          AddLineEdit("TimerEdit", "Process timer, \xC2\xB5s:", &ProcessSettings::timer)}) {
    // Each validator is parented to its edit and goes with it.
    edit->setValidator(new IntegerValidator(edit));
  }
  AddSpin("SysSpin", "System queue:", kQueueRange, &s.systemQueue);
  AddSpin("RegularSpin", "Regular queue:", kQueueRange, &s.regularQueue);

  auto* stacks = new QGroupBox(tr("Stack sizes"), this);
  stacks->setObjectName("StackSizesGroup");
  auto* stackForm = new QFormLayout(stacks);
  // AddSpin always adds to m_form, so swapping puts the spins CPL0Spin to CPL3Spin in the group's
  // layout. The second swap restores the panel's own form before the group is added to it.
  std::swap(m_form, stackForm);  // the four spins go into the group
  for (int level = 0; level < 4; ++level) {
    const std::string name = "CPL" + std::to_string(level);
    AddSpin((name + "Spin").c_str(), name.c_str(), kStackRange, &s.stacks[static_cast<std::size_t>(level)]);
  }
  std::swap(m_form, stackForm);
  m_form->addRow(stacks);
  // Edited with Project > Build options; shown here so a glance tells them.
  m_buildOptions = new QLabel(this);
  m_buildOptions->setObjectName("BuildOptionsLabel");
  m_buildOptions->setTextFormat(Qt::PlainText);
  m_buildOptions->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_form->addRow(tr("Build options:"), m_buildOptions);
  Refresh();
}

QLineEdit* SettingsPanel::AddLineEdit(const char* name, const char* caption, std::string ProcessSettings::*field) {
  auto* edit = new QLineEdit(this);
  edit->setObjectName(QString::fromUtf8(name));
  m_form->addRow(QString::fromUtf8(caption), edit);
  m_edits.emplace_back(edit, field);
  connect(edit, &QLineEdit::textChanged, this, [this, field](const QString& text) {
    if (m_refreshing) return;
    const std::string value = Bytes(text);
    m_ws.EditSettings([field, &value](ProcessSettings& settings) { settings.*field = value; });
  });
  return edit;
}

SpinField* SettingsPanel::AddSpin(const char* name, const char* caption, SpinRange range, std::string* field) {
  auto* spin = new SpinField(range, this);
  spin->setObjectName(QString::fromUtf8(name));
  m_form->addRow(QString::fromUtf8(caption), spin);
  m_spins.emplace_back(spin, field);
  connect(spin, &SpinField::Edited, this,
          [this, field](const std::string& text) { m_ws.EditSettings([field, &text](ProcessSettings&) { *field = text; }); });
  return spin;
}

void SettingsPanel::Refresh() {
  m_refreshing = true;
  QStringList lines;
  for (const std::string& line : m_ws.Options().Lines()) lines << Local(line);
  m_buildOptions->setText(lines.join('\n'));
  const ProcessSettings& s = m_ws.Settings();
  for (auto& [edit, field] : m_edits) {
    const QString text = Local(s.*field);
    // Only fields that differ are set, so an unchanged field keeps its cursor and sends no
    // textChanged.
    if (edit->text() != text) edit->setText(text);
  }
  for (auto& [spin, field] : m_spins) {
    // A spin that already shows its value is skipped. Otherwise the write-back below goes straight
    // into the settings, bypassing EditSettings.
    if (spin->Text() == *field) continue;
    spin->SetText(*field);
    *field = spin->Text();  // the program's value, clamped
  }
  for (int i = 0; i < kFlagCount; ++i) {
    m_flags->item(i)->setCheckState(s.flags[static_cast<std::size_t>(i)] ? Qt::Checked : Qt::Unchecked);
  }
  ReplaceItemsIfChanged(m_entrySel, m_ws.ObjectNames());
  // A selector past the end of the list shows no selection rather than another item: selector 5
  // with three object names gives -1.
  m_entrySel->setCurrentIndex(s.entrySelector < m_entrySel->count() ? s.entrySelector : -1);
  m_refreshing = false;
}

}  // namespace vornel
