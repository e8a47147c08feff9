/*
 * Builds the modal tool dialog that edits an ordered list of instruction-set file paths. The
 * caller loads the list with SetPaths, the user adds, deletes and reorders rows, and Paths reads
 * the rows back in their shown order. Each row stores the path's bytes beside its displayed text.
 * FormShow recomputes the button states after every change and runs again through the list's click
 * and row signals.
 */
#include "ui/iset_dialog.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "formats/instruction_sets.h"
#include "ui/dialogs.h"
#include "ui/widget_text.h"

namespace vornel {

namespace {

// Each line keeps the path's bytes beside the text it shows, so a path that
// does not decode comes back unchanged.
constexpr int kPathBytesRole = Qt::UserRole;

// Giving the list to the item's constructor appends the item at the end and makes the list its
// owner.
void AddPath(QListWidget* list, const std::string& path) {
  auto* item = new QListWidgetItem(Local(path), list);
  item->setData(kPathBytesRole, QByteArray::fromStdString(path));
}

QPushButton* NewButton(const char* name, const char* caption, QWidget* parent) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(QString::fromUtf8(name));
  // Without this, a focused button would take Enter in the dialog; with it, Enter reaches OK,
  // which is made the default below.
  button->setAutoDefault(false);
  return button;
}

}  // namespace

ISetDialog::ISetDialog(Dialogs& dialogs, QWidget* parent) : QDialog(parent), m_dialogs(dialogs) {
  setObjectName("ISetDlg");
  setWindowTitle(tr("Instruction sets"));
  setWindowFlag(Qt::Tool);
  setModal(true);

  m_list = new QListWidget(this);
  m_list->setObjectName("IList");
  m_list->setAccessibleName(tr("Instruction set files"));
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_add = NewButton("ISetAdd", "&Add...", this);
  m_delete = NewButton("ISetDelete", "&Delete", this);
  m_up = NewButton("ISetUp", "Move &up", this);
  m_down = NewButton("ISetDown", "Move do&wn", this);
  auto* ok = NewButton("ISetOK", "&OK", this);
  ok->setDefault(true);  // Enter confirms the list
  auto* cancel = NewButton("ISetCancel", "&Cancel", this);

  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {m_add, m_delete, m_up, m_down}) buttons->addWidget(b);
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_list, 1);
  layout->addLayout(buttons);
  resize(640, 360);

  connect(m_add, &QPushButton::clicked, this, &ISetDialog::ISetAddClick);
  connect(m_delete, &QPushButton::clicked, this, &ISetDialog::ISetDeleteClick);
  connect(m_up, &QPushButton::clicked, this, &ISetDialog::ISetUpClick);
  connect(m_down, &QPushButton::clicked, this, &ISetDialog::ISetDownClick);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Both signals lead to FormShow, so a click or a keyboard move of the current row updates the
  // buttons the same way.
  connect(m_list, &QListWidget::itemClicked, this, &ISetDialog::FormShow);
  connect(m_list, &QListWidget::currentRowChanged, this, &ISetDialog::FormShow);
}

void ISetDialog::SetPaths(const std::vector<std::string>& paths) {
  m_list->clear();
  for (const auto& path : paths) AddPath(m_list, path);
  FormShow();
}

std::vector<std::string> ISetDialog::Paths() const {
  std::vector<std::string> paths;
  for (int i = 0; i < m_list->count(); ++i)
    paths.push_back(m_list->item(i)->data(kPathBytesRole).toByteArray().toStdString());
  return paths;
}

void ISetDialog::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
}

// Example with three rows and row 2 current: Delete and Move up are on, and Move down is off
// because 2 < 2 fails. Setting row 0 emits currentRowChanged, which runs FormShow once more; the
// inner call sees row 0 and ends with the same states.
void ISetDialog::FormShow() {
  const int count = m_list->count();
  m_add->setEnabled(count < kMaxInstructionSetFiles);
  if (m_list->currentRow() < 0 && count > 0) m_list->setCurrentRow(0);
  const int row = m_list->currentRow();
  m_delete->setEnabled(row >= 0);
  m_up->setEnabled(row > 0);
  m_down->setEnabled(row >= 0 && row < count - 1);
}

void ISetDialog::ISetAddClick() {
  // The limit is checked again here because the handler is public and can run while the button is
  // disabled.
  if (m_list->count() >= kMaxInstructionSetFiles) return;
  if (const auto path = m_dialogs.OpenFileName(this, tr("Instruction set selection"))) AddPath(m_list, Bytes(*path));
  FormShow();
}

void ISetDialog::ISetDeleteClick() {
  const int row = m_list->currentRow();
  if (row >= 0) {
    delete m_list->takeItem(row);
    // Clearing the row lets FormShow make row 0 current again, so after any delete the first
    // remaining row is selected.
    m_list->setCurrentRow(-1);
  }
  FormShow();
}

void ISetDialog::Move(int delta) {
  const int row = m_list->currentRow();
  const int target = row + delta;
  // Example: row 0 with delta -1 gives target -1, so nothing moves.
  if (row < 0 || target < 0 || target >= m_list->count()) return;
  QListWidgetItem* item = m_list->takeItem(row);
  // The target is counted in the list after the take. With three rows, moving row 1 down takes it
  // out, leaving two rows, and inserts it at 2, which is the end.
  m_list->insertItem(target, item);
  m_list->setCurrentRow(target);
  FormShow();
}

void ISetDialog::ISetUpClick() { Move(-1); }
void ISetDialog::ISetDownClick() { Move(+1); }

}  // namespace vornel
