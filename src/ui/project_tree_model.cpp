#include "ui/project_tree_model.h"

#include <QApplication>
#include <QStyle>

#include "platform/files.h"
#include "ui/widget_text.h"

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

namespace {

// A node whose file was not found when the project was opened.
QVariant MissingFileDecoration(const TreeNode& node, int role) {
  if (!node.Missing()) return {};
  if (role == Qt::DecorationRole) return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
  if (role == Qt::ToolTipRole) return QObject::tr("File not found");
  return {};
}

}  // namespace

QVariant ProjectTreeModel::data(const QModelIndex& index, int role) const {
  const TreeNode* node = NodeOf(index);
  if (!node) return {};
  if (role == Qt::DisplayRole || role == Qt::EditRole) return Local(node->Text());
  return MissingFileDecoration(*node, role);
}

bool ProjectTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  TreeNode* node = NodeOf(index);
  if (!node || role != Qt::EditRole) return false;
  // An edit closed without a change leaves the node's bytes as they were.
  std::string text = Bytes(value.toString());
  if (text == node->Text()) return true;
  // A missing file's path put right is no longer missing.
  if (node->Missing()) node->SetMissing(!FileExists(text));
  m_tree.SetText(node, std::move(text));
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
