#include "ui/project_tree_model.h"

#include <QApplication>
#include <QStyle>

#include "toolchain/tool_runs.h"

namespace vornel {

ProjectTreeModel::ProjectTreeModel(ProjectTree& tree, QObject* parent) : QAbstractItemModel(parent), m_tree(tree) {
  m_tree.SetObserver(this);
}

ProjectTreeModel::~ProjectTreeModel() { m_tree.SetObserver(nullptr); }

TreeNode* ProjectTreeModel::NodeOf(const QModelIndex& index) {
  return index.isValid() ? static_cast<TreeNode*>(index.internalPointer()) : nullptr;
}

QModelIndex ProjectTreeModel::IndexOf(const TreeNode* node) const {
  if (!node) return {};
  return createIndex(node->Row(), 0, const_cast<TreeNode*>(node));
}

void ProjectTreeModel::Rebuild(const std::function<void()>& change) {
  beginResetModel();
  m_tree.SetObserver(nullptr);
  try {
    change();
  } catch (...) {
    m_tree.SetObserver(this);
    endResetModel();
    throw;
  }
  m_tree.SetObserver(this);
  endResetModel();
}

QModelIndex ProjectTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0) return {};
  if (!parent.isValid()) return row == 0 && m_tree.Root() ? createIndex(0, 0, m_tree.Root()) : QModelIndex();
  const TreeNode* node = NodeOf(parent);
  if (row >= node->ChildCount()) return {};
  return createIndex(row, 0, node->Child(row));
}

QModelIndex ProjectTreeModel::parent(const QModelIndex& child) const {
  const TreeNode* node = NodeOf(child);
  return node ? IndexOf(node->Parent()) : QModelIndex();
}

int ProjectTreeModel::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0) return 0;
  if (!parent.isValid()) return m_tree.Root() ? 1 : 0;
  return NodeOf(parent)->ChildCount();
}

int ProjectTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant ProjectTreeModel::RunStateDecoration(const TreeNode& node, int role) const {
  if (!m_runs || (role != Qt::DecorationRole && role != Qt::ToolTipRole)) return {};
  if (node.Kind() != nkCSource && node.Kind() != nkAssmSource) return {};
  const SourceRunState state = m_runs->StateOf(node.Text());
  const bool compile = node.Kind() == nkCSource;
  QStyle::StandardPixmap icon = QStyle::SP_BrowserReload;
  QString tip;
  switch (state.state) {
    case RunState::None: return {};
    case RunState::Running:
      tip = compile ? tr("Compiling") : tr("Assembling");
      break;
    case RunState::Done:
      icon = QStyle::SP_DialogApplyButton;
      tip = compile ? tr("Compiled") : tr("Assembled");
      break;
    case RunState::Failed:
      icon = QStyle::SP_MessageBoxCritical;
      tip = tr("Failed: %1").arg(QString::fromLocal8Bit(state.firstError));
      break;
  }
  if (role == Qt::ToolTipRole) return tip;
  return QApplication::style()->standardIcon(icon);
}

QVariant ProjectTreeModel::data(const QModelIndex& index, int role) const {
  const TreeNode* node = NodeOf(index);
  if (!node) return {};
  if (QVariant run = RunStateDecoration(*node, role); run.isValid()) return run;
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  return QString::fromLocal8Bit(node->Text());
}

bool ProjectTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  TreeNode* node = NodeOf(index);
  if (!node || role != Qt::EditRole) return false;
  m_tree.SetText(node, value.toString().toLocal8Bit().toStdString());
  return true;
}

Qt::ItemFlags ProjectTreeModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

void ProjectTreeModel::BeginInsert(TreeNode* parent, int row) { beginInsertRows(IndexOf(parent), row, row); }
void ProjectTreeModel::EndInsert() { endInsertRows(); }
void ProjectTreeModel::BeginRemove(TreeNode* parent, int row) { beginRemoveRows(IndexOf(parent), row, row); }
void ProjectTreeModel::EndRemove() { endRemoveRows(); }
void ProjectTreeModel::BeginReset() { beginResetModel(); }
void ProjectTreeModel::EndReset() { endResetModel(); }

void ProjectTreeModel::TextChanged(TreeNode* node) {
  const QModelIndex index = IndexOf(node);
  emit dataChanged(index, index);
}

void ProjectTreeModel::SelectionChanged(TreeNode* node) { emit SelectionSetByProgram(IndexOf(node)); }

void ProjectTreeModel::ExpandRequested(TreeNode* node, bool withDescendants) {
  emit ExpandAsked(IndexOf(node), withDescendants);
}

}  // namespace vornel
