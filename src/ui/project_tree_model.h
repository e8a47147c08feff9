#pragma once

#include <QAbstractItemModel>
#include <QStyledItemDelegate>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "project/project_tree.h"

class QTimer;
class QVariant;

namespace vornel {

class ToolRuns;

// A thin item model over the project tree: maps indexes to nodes and nodes to
// their texts. Texts are editable in place; the edit is the node's new text.
class ProjectTreeModel : public QAbstractItemModel, private TreeObserver {
  Q_OBJECT

 public:
  explicit ProjectTreeModel(ProjectTree& tree, QObject* parent = nullptr);
  ~ProjectTreeModel() override;

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  QModelIndex IndexOf(const TreeNode* node) const;
  // Runs a change that rebuilds the tree as one model reset instead of one
  // insert per node (opening a project of many thousand files).
  void Rebuild(const std::function<void()>& change);
  static TreeNode* NodeOf(const QModelIndex& index);
  // Where the user's in-place edit goes; without one the tree takes it as is.
  void SetRenameHandler(std::function<void(TreeNode*, std::string)> handler) { m_rename = std::move(handler); }
  // The whole path of a file node's stored text, for its tooltip.
  void SetPathResolver(std::function<std::string(const std::string&)> resolve) { m_resolve = std::move(resolve); }
  // The configuration name shown in grey beside a source or object.
  void SetConfigNamer(std::function<std::string(const TreeNode&)> namer) { m_configName = std::move(namer); }
  // File nodes inside this folder show their path relative to it; the
  // string is the workspace's own and is read at each paint.
  void SetProjectFolder(const std::string* folder) { m_projectFolder = folder; }
  // A file node outside the project folder: its folder, shown in grey after the name.
  static constexpr int kFolderRole = Qt::UserRole + 1;
  // The node's configuration name, shown after the folder; empty: none.
  static constexpr int kConfigRole = Qt::UserRole + 2;
  // Sources show their last run's state from these runs; none when null.
  void SetRunStates(const ToolRuns* runs) { m_runs = runs; }
  // The sources' run states changed: their rows are painted again, by one
  // signal per category rather than one per source.
  void RefreshRunStates();
  // While held, nodes appended to a shown node (a build's results joining
  // one by one) are shown in one insert per node and second instead of one
  // each: each insert lays out every expanded row again. Any other change to
  // the tree, and the end of the hold, shows them first.
  void HoldAppends(bool hold);
  void ShowHeldAppends();
  // How each category's files are shown: under rows of their folders, and
  // by name instead of the project's order. A view only: the tree keeps its
  // nodes and order. Both off (the default) the rows are the tree's own.
  void SetArrangement(bool groupByFolder, bool sortByName);
  bool Arranged() const { return m_groupByFolder || m_sortByName; }
  // A folder row's name; empty for a node's row.
  static QString FolderRowName(const QModelIndex& index);

 signals:
  // The program selected a node (null: none).
  void SelectionSetByProgram(const QModelIndex& index);
  void ExpandAsked(const QModelIndex& index, bool withDescendants);

 private:
  // The decorations of data(), one per role.
  static QVariant KindIcon(const TreeNode& node);
  QVariant PathToolTip(const TreeNode& node) const;
  static QVariant PlaceholderForeground(const TreeNode& node);

  void BeginInsert(TreeNode* parent, int row) override;
  void EndInsert() override;
  void BeginRemove(TreeNode* parent, int row) override;
  void EndRemove() override;
  void BeginReset() override;
  void EndReset() override;
  void TextChanged(TreeNode* node) override;
  void SelectionChanged(TreeNode* node) override;
  void ExpandRequested(TreeNode* node, bool withDescendants) override;

  // A source's last run: a standard icon, and its state (a failure's first
  // error) as the tooltip. Invalid for other nodes and roles.
  QVariant RunStateDecoration(const TreeNode& node, int role) const;

  // A node not yet shown: it, or one of its ancestors, is a held append.
  bool Hidden(const TreeNode* node) const;

  // A row of an arranged category: a file node, or a folder of them.
  struct Row {
    const TreeNode* node = nullptr;  // null: a folder row
    std::string folder;
    const TreeNode* category = nullptr;
    Row* parent = nullptr;  // null: right under the category
    int row = 0;
    std::vector<Row*> children;
  };
  static Row* RowOf(const QModelIndex& index);
  QModelIndex IndexOfRow(const Row* row) const;
  void Arrange();
  // An arranged view follows a change of the tree by one reset.
  void BeginArrangedChange();
  void EndArrangedChange();
  void RefreshRows(const std::vector<Row*>& rows, const QModelIndex& parent);

  bool m_groupByFolder = false;
  bool m_sortByName = false;
  int m_arrangedChange = 0;
  std::deque<Row> m_rows;
  std::unordered_map<const TreeNode*, std::vector<Row*>> m_categoryRows;
  std::unordered_map<const TreeNode*, Row*> m_rowOfNode;

  ProjectTree& m_tree;
  bool m_holdAppends = false;
  bool m_insertHeld = false;  // between a held append's BeginInsert and EndInsert
  // Nodes with held appends, and how many of their children are shown.
  std::unordered_map<const TreeNode*, int> m_shownRows;
  QTimer* m_showTimer = nullptr;
  std::function<void(TreeNode*, std::string)> m_rename;
  std::function<std::string(const std::string&)> m_resolve;
  std::function<std::string(const TreeNode&)> m_configName;
  const ToolRuns* m_runs = nullptr;
  const std::string* m_projectFolder = nullptr;
};

// Paints a file node's folder in grey after its name.
class ProjectTreeDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace vornel
