// The main window's commands on tree nodes: remove, rename, the context menu,
// the newest item shown, and files dropped on the window.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QStatusBar>
#include <QTreeView>
#include <QUrl>

#include <filesystem>

#include "platform/paths.h"
#include "project/dropped_files.h"
#include "project/removal.h"
#include "toolchain/tool_commands.h"
#include "ui/dialogs.h"
#include "ui/main_form.h"
#include "ui/project_tree_model.h"
#include "ui/widget_text.h"

namespace vornel {

namespace {

bool IsFileNode(const TreeNode* node) {
  return node && IsFileKind(node->Kind());
}

}  // namespace

void MainForm::UpdateNodeActions() {
  const TreeNode* node = m_ws.Tree().Selected();
  m_removeItem->setEnabled(IsRemovable(node));
  m_renameItem->setEnabled(node != nullptr && node->Kind() != nkEmpty);
  m_copyPath->setEnabled(IsFileNode(node));
  m_openFolder->setEnabled(IsFileNode(node));
}

void MainForm::RemoveItemClick() {
  TreeNode* node = m_ws.Tree().Selected();
  if (!IsRemovable(node)) return;
  if (!m_dialogs.AskYesNo(this, tr("Remove from project"), Local(RemovalQuestion(m_ws, node)))) return;
  const std::string text = node->Text();
  RemoveFromProject(m_ws, node);
  if (const TreeNode* selected = m_ws.Tree().Selected()) m_tree->scrollTo(m_model->IndexOf(selected));
  statusBar()->showMessage(tr("Removed %1 from the project").arg(Local(text)));
}

void MainForm::RenameItemClick() {
  const TreeNode* node = m_ws.Tree().Selected();
  if (!node || node->Kind() == nkEmpty) return;
  const QModelIndex index = m_model->IndexOf(node);
  m_tree->scrollTo(index);
  m_tree->edit(index);
}

void MainForm::CopyPathClick() {
  const TreeNode* node = m_ws.Tree().Selected();
  if (IsFileNode(node)) QApplication::clipboard()->setText(Local(node->Text()));
}

void MainForm::OpenFolderClick() {
  const TreeNode* node = m_ws.Tree().Selected();
  if (!IsFileNode(node)) return;
  // A relative path is relative to the working folder, as for the tools and the file checks.
  const std::string folder = std::filesystem::path(m_ws.ResolvedPath(node->Text())).parent_path().string();
  if (folder.empty() || !QDesktopServices::openUrl(FileUrl(folder))) {
    statusBar()->showMessage(tr("Cannot open the folder \"%1\"").arg(Local(folder.empty() ? node->Text() : folder)));
  }
}

QMenu* MainForm::NodeMenu(const TreeNode* node) {
  auto* menu = new QMenu(this);
  menu->setObjectName("NodeMenu");
  menu->setAttribute(Qt::WA_DeleteOnClose);
  if (!node) return menu;
  ProjectItemClick();
  RunItemClick();
  const NodeKind kind = node->Kind();
  if (kind == nkCSource) menu->addAction(m_clangSelected);
  if (kind == nkAssmSource) menu->addAction(m_assemblerSelected);
  // A category offers its own Add command.
  switch (kind) {
    case nkCSources: menu->addAction(m_addActions[0]); break;
    case nkAssmSources: menu->addAction(m_addActions[1]); break;
    case nkExports: menu->addAction(m_addActions[2]); break;
    case nkImports: menu->addAction(m_addActions[3]); break;
    case nkBinaries: menu->addAction(m_addBinary); break;
    default: break;
  }
  if (!node->Parent()) menu->addAction(m_saveProject);
  if (!menu->isEmpty()) menu->addSeparator();
  if (IsRemovable(node)) menu->addAction(m_removeItem);
  if (kind != nkEmpty) menu->addAction(m_renameItem);
  if (IsFileNode(node)) {
    menu->addSeparator();
    menu->addAction(m_copyPath);
    menu->addAction(m_openFolder);
  }
  return menu;
}

void MainForm::ShowTreeMenu(const QPoint& position) {
  const QModelIndex index = m_tree->indexAt(position);
  if (!index.isValid()) return;
  // The menu acts on the node it was opened on.
  m_tree->setCurrentIndex(index);
  QMenu* menu = NodeMenu(ProjectTreeModel::NodeOf(index));
  if (menu->isEmpty()) {
    delete menu;
    return;
  }
  menu->popup(m_tree->viewport()->mapToGlobal(position));
}

void MainForm::ExpandProject() { m_tree->expandAll(); }

int MainForm::ItemCount(NodeKind categoryKind) const {
  const int index = m_ws.Tree().FindCategory(categoryKind);
  if (index <= 0) return 0;
  const TreeNode* category = m_ws.Tree().NodeAt(index);
  int count = 0;
  for (int i = 0; i < category->ChildCount(); ++i) count += category->Child(i)->Kind() != nkEmpty;
  return count;
}

void MainForm::SelectAdded(NodeKind categoryKind, int before) {
  if (ItemCount(categoryKind) <= before) return;
  const TreeNode* category = m_ws.Tree().NodeAt(m_ws.Tree().FindCategory(categoryKind));
  TreeNode* newest = category->Child(category->ChildCount() - 1);
  m_ws.Tree().Select(newest);
  m_tree->scrollTo(m_model->IndexOf(newest));
}

void MainForm::dragEnterEvent(QDragEnterEvent* event) {
  const QMimeData* mime = event->mimeData();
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
    if (url.isLocalFile()) paths.push_back(FileUrlPath(url));
  }
  if (paths.empty()) return;
  event->acceptProposedAction();
  RunCommand([this, &paths] { AddDroppedFiles(paths); });
}

void MainForm::AddDroppedFiles(const std::vector<std::string>& paths) {
  const auto names = [](const std::vector<std::string>& list) {
    QStringList shown;
    for (const auto& path : list) shown << Local(path);
    return shown.join("\n");
  };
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
    lastBefore = ItemCount(kind);
    const auto notAdded = kind == nkBinaries ? m_ws.AddBinaries(list) : m_ws.AddSources(kind, list);
    refused.insert(refused.end(), notAdded.begin(), notAdded.end());
  };
  add(nkCSources, files.cSources);
  add(nkLlvmFiles, files.llvmFiles);
  add(nkAssmSources, files.assmSources);
  add(nkBinaries, files.binaries);
  if (lastCategory != nkEmpty) SelectAdded(lastCategory, lastBefore);
  ReportRefused(refused);
  if (!files.unknown.empty()) {
    m_dialogs.ShowError(this, tr("Only .c, .llvm, .asm, .s, .assm and .bin files can be added. Not added:\n%1")
                                  .arg(names(files.unknown)));
  }
}

}  // namespace vornel
