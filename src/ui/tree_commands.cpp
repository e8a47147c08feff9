// The main window's commands on tree nodes: remove, rename, the context menu,
// the newest item shown, and files dropped on the window.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QStatusBar>
#include <QTreeView>
#include <QUrl>

#include <filesystem>

#include <functional>

#include "platform/paths.h"
#include "project/command_rules.h"
#include "project/dropped_files.h"
#include "project/entries.h"
#include "project/removal.h"
#include "toolchain/tool_commands.h"
#include "ui/dialogs.h"
#include "ui/main_form.h"
#include "ui/project_tree_model.h"
#include "ui/run_commands.h"
#include "ui/project_menu.h"
#include "ui/tree_context_menu.h"
#include "ui/widget_text.h"

namespace vornel {

namespace {

// A null node, or one whose kind IsFileKind rejects, counts as no file.
bool IsFileNode(const TreeNode* node) { return node && IsFileKind(node->Kind()); }

}  // namespace

void MainForm::UpdateNodeActions() {
  if (!m_treeMenu) return;  // the menus are not built yet
  m_projectMenu->UpdateEnabled();
  m_treeMenu->UpdateEnabled();
}

bool MainForm::IsEditable(const TreeNode* node) const { return CommandApplies(NodeCommand::OpenInEditor, m_ws, node); }

void MainForm::OpenInEditorClick() {
  const TreeNode* node = m_ws.Tree().Selected();
  // The editor is asked to open the resolved path at its first line.
  if (IsEditable(node)) m_runCommands->OpenIssue(Local(m_ws.ResolvedPath(node->Text())), 1);
}

void MainForm::RemoveItemClick() {
  const std::vector<TreeNode*> nodes = SelectedNodes();
  // With more than one node selected the batch path takes over, and the single selected node is
  // not looked at.
  if (nodes.size() > 1) {
    RemoveItems(nodes);
    return;
  }
  TreeNode* node = m_ws.Tree().Selected();
  if (!IsRemovable(node)) return;
  if (!m_dialogs.AskYesNo(this, tr("Remove from project"), Local(RemovalQuestion(m_ws, node)))) return;
  const std::string text = node->Text();
  // Naming the command here makes NoteChange use this name for the undo step instead of the
  // focused field's caption; a file is named by its short name only.
  m_commandName = tr("Remove %1").arg(Local(IsFileNode(node) ? ExtractFileName(text) : text));
  RemoveFromProject(m_ws, node);
  // Removal may move the selection, so the view scrolls to whatever is selected afterwards.
  if (const TreeNode* selected = m_ws.Tree().Selected()) m_tree->scrollTo(m_model->IndexOf(selected));
  statusBar()->showMessage(tr("Removed %1 from the project").arg(Local(text)));
}

void MainForm::RemoveItems(const std::vector<TreeNode*>& selected) {
  std::vector<TreeNode*> nodes;
  // Nodes that cannot be removed are dropped without a word; if none remain, nothing is asked.
  std::copy_if(selected.begin(), selected.end(), std::back_inserter(nodes), [](TreeNode* n) { return IsRemovable(n); });
  if (nodes.empty()) return;
  QStringList names;
  // At most twelve names are listed: with 15 nodes the question shows twelve names and "and 3
  // more".
  for (std::size_t i = 0; i < nodes.size() && i < 12; ++i) names << Local(nodes[i]->Text());
  if (nodes.size() > 12) names << tr("and %1 more").arg(nodes.size() - 12);
  if (!m_dialogs.AskYesNo(this, tr("Remove from project"),
                          tr("Remove %1 items from the project?\n%2\n\nThe files stay on disk.")
                              .arg(nodes.size())
                              .arg(names.join('\n'))))
    return;
  m_commandName = tr("Remove %1 items").arg(nodes.size());
  // Later nodes first: an entry's removal renumbers only the entries after it.
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) RemoveFromProject(m_ws, *it);
  if (const TreeNode* now = m_ws.Tree().Selected()) m_tree->scrollTo(m_model->IndexOf(now));
  statusBar()->showMessage(tr("Removed %1 items from the project").arg(nodes.size()));
}

void MainForm::RenameItemClick() {
  const TreeNode* node = m_ws.Tree().Selected();
  // A node of kind nkEmpty is not renamed; any other node opens in the view's inline editor.
  if (!node || node->Kind() == nkEmpty) return;
  const QModelIndex index = m_model->IndexOf(node);
  m_tree->scrollTo(index);
  m_tree->edit(index);
}

void MainForm::CopyPathClick() {
  const TreeNode* node = m_ws.Tree().Selected();
  if (IsFileNode(node)) QApplication::clipboard()->setText(Local(m_ws.ResolvedPath(node->Text())));
}

void MainForm::OpenFolderClick() {
  const TreeNode* node = m_ws.Tree().Selected();
  if (!IsFileNode(node)) return;
  // A relative path is relative to the working folder, as for the tools and the file checks.
  const std::string folder = std::filesystem::path(m_ws.ResolvedPath(node->Text())).parent_path().string();
  // A path with no parent part, or a URL the desktop refuses to open, is reported in the status
  // bar, naming the node's own text when the folder is empty.
  if (folder.empty() || !QDesktopServices::openUrl(FileUrl(folder))) {
    statusBar()->showMessage(tr("Cannot open the folder \"%1\"").arg(Local(folder.empty() ? node->Text() : folder)));
  }
}

QMenu* MainForm::NodeMenu(const TreeNode* node) { return m_treeMenu->NodeMenu(node); }

void MainForm::ShowCurrentNodeMenu() {
  const QModelIndex current = m_tree->currentIndex();
  // With no current row nothing happens; otherwise the menu opens at the centre of the current
  // row, as if it were clicked there.
  if (!current.isValid()) return;
  m_tree->scrollTo(current);
  ShowTreeMenu(m_tree->visualRect(current).center());
}

void MainForm::ShowTreeMenu(const QPoint& position) {
  const QModelIndex index = m_tree->indexAt(position);
  if (!index.isValid()) return;
  // The menu acts on the node it was opened on, and on the others selected with it.
  const bool inSelection = m_tree->selectionModel()->isSelected(index);
  // Clicking outside the selection replaces it with that row; inside it only the current index
  // moves, so the several-node menu still sees every selected node.
  m_tree->selectionModel()->setCurrentIndex(
      index, inSelection ? QItemSelectionModel::NoUpdate : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  QMenu* menu = NodeMenu(ProjectTreeModel::NodeOf(index));
  // A menu with no applicable command is deleted rather than shown empty.
  if (menu->isEmpty()) {
    delete menu;
    return;
  }
  menu->popup(m_tree->viewport()->mapToGlobal(position));
}

void MainForm::ExpandProject() { m_tree->expandAll(); }

int MainForm::ItemCount(NodeKind categoryKind) const {
  const int index = m_ws.Tree().FindCategory(categoryKind);
  // A category index of zero or below counts as no category, giving a count of 0.
  if (index <= 0) return 0;
  const TreeNode* category = m_ws.Tree().NodeAt(index);
  int count = 0;
  // Each child not of kind nkEmpty adds one through the bool-to-int conversion.
  for (int i = 0; i < category->ChildCount(); ++i) count += category->Child(i)->Kind() != nkEmpty;
  return count;
}

void MainForm::SelectAdded(NodeKind categoryKind, int before) {
  // The newest item is taken to be the category's last child: with 3 items before and 2 added, the
  // count 5 exceeds 3 and the last child is selected; if nothing was added, the selection stays.
  if (ItemCount(categoryKind) <= before) return;
  const TreeNode* category = m_ws.Tree().NodeAt(m_ws.Tree().FindCategory(categoryKind));
  TreeNode* newest = category->Child(category->ChildCount() - 1);
  m_ws.Tree().Select(newest);
  m_tree->scrollTo(m_model->IndexOf(newest));
}

void MainForm::dragEnterEvent(QDragEnterEvent* event) {
  const QMimeData* mime = event->mimeData();
  // The drop is offered as soon as any URL is a local file; the other URLs are skipped when the
  // drop happens.
  if (!mime->hasUrls()) return;
  for (const QUrl& url : mime->urls()) {
    if (url.isLocalFile()) {
      event->acceptProposedAction();
      return;
    }
  }
}

void MainForm::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths;
  for (const QUrl& url : event->mimeData()->urls()) {
    // FileUrlPath keeps the path's bytes even where they are not UTF-8.
    if (url.isLocalFile()) paths.push_back(FileUrlPath(url));
  }
  if (paths.empty()) return;
  event->acceptProposedAction();
  m_commandName = tr("Drop files");
  // The name set just above is what NoteChange gives the resulting change in the undo history.
  RunCommand([this, &paths] { AddDroppedFiles(paths); });
}

void MainForm::AddDroppedFiles(const std::vector<std::string>& paths) {
  const auto names = [](const std::vector<std::string>& list) {
    QStringList shown;
    for (const auto& path : list) shown << Local(path);
    return shown.join("\n");
  };
  // A tree with no nodes means no project is open, so every dropped path is listed as not added.
  if (m_ws.Tree().Count() == 0) {
    m_dialogs.ShowError(this, tr("No project is open; create or open one first. Not added:\n%1").arg(names(paths)));
    return;
  }
  const DroppedFiles files = SortDroppedFiles(paths);
  std::vector<std::string> refused;
  NodeKind lastCategory = nkEmpty;
  int lastBefore = 0;
  const auto add = [&](NodeKind kind, const std::vector<std::string>& list) {
    if (list.empty()) return;
    lastCategory = kind;
    // The count is taken before adding, so SelectAdded can tell whether this category grew.
    lastBefore = ItemCount(kind);
    const auto notAdded = kind == nkBinaries ? m_ws.AddBinaries(list) : m_ws.AddSources(kind, list);
    refused.insert(refused.end(), notAdded.begin(), notAdded.end());
  };
  // The order matters: the last non-empty list sets the category whose newest item is selected, so
  // binaries win over assembly, LLVM and C sources.
  add(nkCSources, files.cSources);
  add(nkLlvmFiles, files.llvmFiles);
  add(nkAssmSources, files.assmSources);
  add(nkBinaries, files.binaries);
  if (lastCategory != nkEmpty) SelectAdded(lastCategory, lastBefore);
  // Paths the workspace refused and files of unknown type are reported separately.
  ReportRefused(refused);
  if (!files.unknown.empty()) {
    m_dialogs.ShowError(this, tr("Only .c, .llvm, .asm, .s, .assm and .bin files can be added. Not added:\n%1")
                                  .arg(names(files.unknown)));
  }
}

void MainForm::FindInTreeClick() {
  m_filter->show();
  m_filter->setFocus(Qt::ShortcutFocusReason);
  m_filter->selectAll();
}

void MainForm::ApplyFilter() {
  const QString text = m_filter->text();
  const TreeNode* root = m_ws.Tree().Root();
  if (!root) return;
  for (int c = 0; c < root->ChildCount(); ++c) {
    const TreeNode* category = root->Child(c);
    const QModelIndex parent = m_model->IndexOf(category);
    for (int row = 0; row < category->ChildCount(); ++row) {
      const TreeNode* node = category->Child(row);
      const QModelIndex index = m_model->IndexOf(node);
      // The shown name (a file's short name, an entry's title) and, for an entry, its text.
      bool keep = text.isEmpty();
      if (!keep && node->Kind() != nkEmpty) {
        keep = index.data(Qt::DisplayRole).toString().contains(text, Qt::CaseInsensitive);
        if (!keep && IsFileNode(node)) keep = Local(ExtractFileName(node->Text())).contains(text, Qt::CaseInsensitive);
        const int entry = EntryNodeIndex(node);
        if (!keep && entry >= 0) {
          const auto& list = node->Kind() == nkExport ? m_ws.ExportList() : m_ws.ImportList();
          // The index is checked against the list size, so an entry with no matching list item is
          // matched on its shown name only.
          if (static_cast<std::size_t>(entry) < list.size())
            keep = Local(list[static_cast<std::size_t>(entry)]).contains(text, Qt::CaseInsensitive);
        }
      }
      // Its shown row, which a view grouped by folder or sorted by name places elsewhere.
      m_tree->setRowHidden(index.row(), index.parent(), !keep);
    }
    // In a flat view each category is done here; a grouped or sorted view also has folder rows,
    // which have no node.
    if (!m_model->Arranged()) continue;
    // A folder row is shown while any row below it is.
    const std::function<bool(const QModelIndex&)> shown = [&](const QModelIndex& at) {
      bool any = false;
      for (int row = 0; row < m_model->rowCount(at); ++row) {
        const QModelIndex child = m_model->index(row, 0, at);
        bool visible = !m_tree->isRowHidden(row, at);
        // A row without a node is a folder: its visibility comes from recursing into its own rows,
        // deepest first.
        if (!ProjectTreeModel::NodeOf(child)) {
          visible = shown(child);
          m_tree->setRowHidden(row, at, !visible);
        }
        any = any || visible;
      }
      return any;
    };
    // Starting at the category hides each folder whose whole subtree was hidden above.
    shown(parent);
  }
}

bool MainForm::eventFilter(QObject* watched, QEvent* event) {
  // Escape in the filter field clears it and goes back to the tree.
  if (watched == m_filter && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    // Returning true consumes the key, so Escape goes no further than this filter.
    m_filter->clear();
    m_filter->hide();
    m_tree->setFocus();
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace vornel
