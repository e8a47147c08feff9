/*
 * Presents a ProjectTree as a one-column Qt item model and receives the tree's change notices as
 * its observer. Unarranged, each index carries its TreeNode pointer; when arranged, Arrange builds
 * Row records for the four file categories, folder rows being tagged pointers with the lowest bit
 * set, and every tree change becomes a model reset. Appends at a node's end can be held: rowCount
 * reports only the count recorded when holding began, and ShowHeldAppends inserts the rest on a
 * one-second timer, on a selection or expand request, or before any other change. A delegate
 * paints each node's folder and configuration in grey after its name.
 */
#include "ui/project_tree_model.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <map>

#include "platform/files.h"
#include "platform/paths.h"
#include "project/node_names.h"
#include "ui/widget_text.h"
#include "toolchain/tool_runs.h"

namespace vornel {


namespace {

// Icons are made once: a new icon is read from its image file again each
// time the view paints it, which during a build was most of the window's work.
// Kept per style, as a new style draws its own.
const QIcon& Cached(const QString& key, const std::function<QIcon()>& make) {
  // Never destroyed: an icon must not outlive the application at exit.
  static auto* icons = new std::map<std::pair<const QStyle*, QString>, QIcon>;
  // Keyed by the current style and the name; make runs only the first time a pair is seen, so a
  // style change builds fresh icons and keeps the old ones.
  auto [it, isNew] = icons->try_emplace({QApplication::style(), key});
  if (isNew) it->second = make();
  return it->second;
}

QIcon StyleIcon(QStyle::StandardPixmap pixmap) {
  // The key is the pixmap's number, which never collides with the letter-based theme names.
  return Cached(QString::number(pixmap), [pixmap] { return QApplication::style()->standardIcon(pixmap); });
}

// The theme's icon for a kind of node, or the style's own when the theme has none.
QIcon ThemeIcon(const char* name, QStyle::StandardPixmap fallback) {
  // The fallback is itself cached, so a theme without the name still reads the style's icon once.
  return Cached(QString::fromLatin1(name),
                [name, fallback] { return QIcon::fromTheme(QString::fromLatin1(name), StyleIcon(fallback)); });
}

}  // namespace

QVariant ProjectTreeModel::KindIcon(const TreeNode& node) {
  // What a build made has an icon of its own, whatever its kind.
  if (node.Generated() && (node.Kind() == nkLlvmFile || node.Kind() == nkAssmSource || node.Kind() == nkBinary))
    return ThemeIcon("run-build", QStyle::SP_ArrowRight);
  // Any other kind, including the empty placeholder, returns an empty variant and so has no icon.
  switch (node.Kind()) {
    case nkRoot: return ThemeIcon("folder-development", QStyle::SP_DirHomeIcon);
    case nkCSources:
    case nkLlvmFiles:
    case nkAssmSources:
    case nkBinaries:
    case nkExports:
    case nkImports: return ThemeIcon("folder", QStyle::SP_DirIcon);
    case nkCSource: return ThemeIcon("text-x-csrc", QStyle::SP_FileIcon);
    case nkLlvmFile: return ThemeIcon("text-x-generic", QStyle::SP_FileDialogContentsView);
    case nkAssmSource: return ThemeIcon("text-x-script", QStyle::SP_FileDialogDetailedView);
    case nkBinary: return ThemeIcon("application-x-executable", QStyle::SP_DriveHDIcon);
    case nkExport: return ThemeIcon("go-next", QStyle::SP_ArrowRight);
    case nkImport: return ThemeIcon("go-previous", QStyle::SP_ArrowLeft);
    default: return {};
  }
}

QVariant ProjectTreeModel::PathToolTip(const TreeNode& node) const {
  // File nodes show their path elided in the middle: the tooltip has all of
  // it, a relative one taken from the project folder.
  if (!IsFileKind(node.Kind())) return {};
  // m_resolve turns the stored text into the full path; without it the stored text is shown as it
  // is.
  const QString path = Local(m_resolve ? m_resolve(node.Text()) : node.Text());
  // A generated file's tooltip has two lines, its source on the first.
  if (node.Generated()) return tr("made from %1\n%2").arg(Local(node.MadeFrom()), path);
  return path;
}

namespace {

// What is drawn in grey after a node's name: its folder, then its configuration.
QString GreyText(const QModelIndex& index) {
  QStringList parts;
  for (const int role : {ProjectTreeModel::kFolderRole, ProjectTreeModel::kConfigRole}) {
    const QString text = index.data(role).toString();
    if (!text.isEmpty()) parts << text;
  }
  // A folder "src/" and a configuration "x86" give "src/  x86"; an empty part is left out, so a
  // node with neither gives an empty string.
  return parts.join(QStringLiteral("  "));
}

}  // namespace

void ProjectTreeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyledItemDelegate::paint(painter, option, index);
  const QString folder = GreyText(index);
  if (folder.isEmpty()) return;
  QStyleOptionViewItem item(option);
  initStyleOption(&item, index);
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
  const int gap = item.fontMetrics.horizontalAdvance(QStringLiteral("  "));
  // The grey text starts after the name's width plus a two-space gap; a 100-pixel text rect, a
  // 60-pixel name and an 8-pixel gap leave a 32-pixel rect.
  const QRect rest = text.adjusted(item.fontMetrics.horizontalAdvance(item.text) + gap, 0, 0, 0);
  // Nothing is drawn unless more than the gap's width is left.
  if (rest.width() <= gap) return;
  painter->save();
  const bool selected = option.state & QStyle::State_Selected;
  // A selected row uses the highlighted text colour so the grey part stays readable; otherwise the
  // disabled text colour gives the grey.
  painter->setPen(option.palette.color(selected ? QPalette::Normal : QPalette::Disabled,
                                       selected ? QPalette::HighlightedText : QPalette::Text));
  // Eliding in the middle keeps both ends of a long folder visible.
  painter->drawText(rest, Qt::AlignLeft | Qt::AlignVCenter, item.fontMetrics.elidedText(folder, Qt::ElideMiddle, rest.width()));
  painter->restore();
}

QSize ProjectTreeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  const QString folder = GreyText(index);
  // The hint is widened by the grey part so the view can scroll to show it.
  if (!folder.isEmpty()) size.rwidth() += option.fontMetrics.horizontalAdvance(QStringLiteral("  ") + folder);
  return size;
}

QVariant ProjectTreeModel::PlaceholderForeground(const TreeNode& node) {
  // An excluded source is greyed as the placeholder is: there, but out of the build.
  if (node.Kind() != nkEmpty && !node.Excluded()) return {};
  return QApplication::palette().brush(QPalette::Disabled, QPalette::Text);
}

ProjectTreeModel::ProjectTreeModel(ProjectTree& tree, QObject* parent) : QAbstractItemModel(parent), m_tree(tree) {
  // The observer set here is cleared in the destructor, so the tree never calls a deleted model.
  m_tree.SetObserver(this);
  m_showTimer = new QTimer(this);
  m_showTimer->setSingleShot(true);
  // Single-shot, one second: held appends are shown at most about a second after the first one.
  m_showTimer->setInterval(1000);
  connect(m_showTimer, &QTimer::timeout, this, &ProjectTreeModel::ShowHeldAppends);
}

ProjectTreeModel::~ProjectTreeModel() { m_tree.SetObserver(nullptr); }

// A folder row's index has its lowest bit set; a node's is the node itself.
TreeNode* ProjectTreeModel::NodeOf(const QModelIndex& index) {
  // Both pointer types have even addresses, so the lowest bit is free to mark a folder row.
  if (!index.isValid() || (index.internalId() & 1u) != 0) return nullptr;
  return reinterpret_cast<TreeNode*>(index.internalId());
}

ProjectTreeModel::Row* ProjectTreeModel::RowOf(const QModelIndex& index) {
  if (!index.isValid() || (index.internalId() & 1u) == 0) return nullptr;
  return reinterpret_cast<Row*>(index.internalId() & ~quintptr(1));
}

QString ProjectTreeModel::FolderRowName(const QModelIndex& index) {
  const Row* row = RowOf(index);
  return row ? Local(row->folder) : QString();
}

QModelIndex ProjectTreeModel::IndexOfRow(const Row* row) const {
  // A file row's index carries its node, so NodeOf works the same whether the tree is arranged or
  // not.
  if (row->node) return createIndex(row->row, 0, const_cast<TreeNode*>(row->node));
  return createIndex(row->row, 0, reinterpret_cast<quintptr>(row) | 1u);
}

QModelIndex ProjectTreeModel::IndexOf(const TreeNode* node) const {
  if (!node) return {};
  // When arranged, the row number comes from the arranged Row; otherwise from the node's place in
  // the tree.
  if (!m_rowOfNode.empty()) {
    if (const auto it = m_rowOfNode.find(node); it != m_rowOfNode.end()) return IndexOfRow(it->second);
  }
  return createIndex(node->Row(), 0, const_cast<TreeNode*>(node));
}

void ProjectTreeModel::SetArrangement(bool groupByFolder, bool sortByName) {
  // Setting the same arrangement again does nothing, not even a reset.
  if (groupByFolder == m_groupByFolder && sortByName == m_sortByName) return;
  // Held appends are inserted before the reset, so no held count is left over into the new layout.
  ShowHeldAppends();
  beginResetModel();
  m_groupByFolder = groupByFolder;
  m_sortByName = sortByName;
  Arrange();
  endResetModel();
  // The reset drops the view's selection, so the tree's selected node is sent again.
  emit SelectionSetByProgram(IndexOf(m_tree.Selected()));
}

namespace {

bool NameLess(const std::string& a, const std::string& b) {
  // Names compare case-insensitively, with byte order breaking ties: "a.c" and "A.c" compare equal
  // at first, and byte order then puts "A.c" first.
  const int order = QString::compare(Local(a), Local(b), Qt::CaseInsensitive);
  return order != 0 ? order < 0 : a < b;
}

}  // namespace

void ProjectTreeModel::Arrange() {
  m_rows.clear();
  m_categoryRows.clear();
  m_rowOfNode.clear();
  const TreeNode* root = m_tree.Root();
  // With no arrangement or no root the maps stay empty, and the index methods fall back to the
  // plain tree.
  if (!Arranged() || !root) return;
  for (int c = 0; c < root->ChildCount(); ++c) {
    const TreeNode* category = root->Child(c);
    // The file categories; a node's kind may be set just after it is added, so its text decides.
    const NodeKind kind = category->Kind();
    // Only these four categories get Row records; exports, imports and the root stay as the tree
    // has them.
    if (kind != nkCSources && kind != nkLlvmFiles && kind != nkAssmSources && kind != nkBinaries) continue;
    // The category's top-level rows, folders and ungrouped files alike.
    std::vector<Row*>& top = m_categoryRows[category];
    // Folder rows by their parent row and name, made in the order of their first file.
    std::map<std::pair<Row*, std::string>, Row*> folders;
    for (int i = 0; i < category->ChildCount(); ++i) {
      const TreeNode* node = category->Child(i);
      Row* parent = nullptr;
      if (m_groupByFolder) {
        const std::string& text = node->Text();
        // The folders of the stored path; an absolute path's first one keeps its slash.
        std::vector<std::string> names;
        std::size_t start = 0;
        // The file name after the last slash is not a folder; "/usr/src/a.c" yields "/", "usr" and
        // "src", and empty pieces such as those from "a//b" are skipped.
        for (std::size_t slash = text.find_first_of("/\\"); slash != std::string::npos;
             slash = text.find_first_of("/\\", start)) {
          std::string name = text.substr(start, slash - start);
          if (slash == 0) name = text.substr(0, 1);
          start = slash + 1;
          if (!name.empty()) names.push_back(std::move(name));
        }
        // The leading separator joins the first folder, so the names above become "/usr" then
        // "src".
        if (names.size() > 1 && (names[0] == "/" || names[0] == "\\")) {
          names[1] = names[0] + names[1];
          names.erase(names.begin());
        }
        for (const std::string& name : names) {
          // Keyed by parent row and name, so "x/lib/a.c" and "y/lib/b.c" give two separate "lib"
          // rows, and a second file in "x/lib" reuses the first.
          auto [it, added] = folders.try_emplace({parent, name}, nullptr);
          if (added) {
            // Row pointers are kept in maps and children lists, so m_rows must keep element
            // addresses stable as rows are added.
            Row& folder = m_rows.emplace_back();
            folder.folder = name;
            folder.category = category;
            folder.parent = parent;
            it->second = &folder;
            (parent ? parent->children : top).push_back(&folder);
          }
          parent = it->second;
        }
      }
      Row& row = m_rows.emplace_back();
      row.node = node;
      row.category = category;
      row.parent = parent;
      (parent ? parent->children : top).push_back(&row);
      // Only file rows are found by node; folder rows are reached through their children lists.
      m_rowOfNode.emplace(node, &row);
    }
    // Folders first, then files, each by name; in the project's order otherwise.
    const std::function<void(std::vector<Row*>&)> order = [&](std::vector<Row*>& rows) {
      // Sorting is stable: folders come before files, folders by name, files by file name and then
      // by their full stored text, and rows equal on all of these keep the project's order.
      if (m_sortByName) {
        std::stable_sort(rows.begin(), rows.end(), [](const Row* a, const Row* b) {
          if ((a->node == nullptr) != (b->node == nullptr)) return a->node == nullptr;
          if (!a->node) return NameLess(a->folder, b->folder);
          const std::string an = ExtractFileName(a->node->Text());
          const std::string bn = ExtractFileName(b->node->Text());
          if (an != bn) return NameLess(an, bn);
          return NameLess(a->node->Text(), b->node->Text());
        });
      }
      for (std::size_t i = 0; i < rows.size(); ++i) {
        // Row numbers are set after sorting, each from its place among its siblings.
        rows[i]->row = static_cast<int>(i);
        order(rows[i]->children);
      }
    };
    order(top);
  }
}

void ProjectTreeModel::BeginArrangedChange() {
  // Calls nest: only the outermost begin resets the model, so the matching end rebuilds it once.
  if (m_arrangedChange++ == 0) beginResetModel();
}

void ProjectTreeModel::EndArrangedChange() {
  // An end with no begin is ignored, and only the last end of a nesting rearranges and sends the
  // selection again.
  if (m_arrangedChange == 0 || --m_arrangedChange > 0) return;
  Arrange();
  endResetModel();
  emit SelectionSetByProgram(IndexOf(m_tree.Selected()));
}

void ProjectTreeModel::RefreshRows(const std::vector<Row*>& rows, const QModelIndex& parent) {
  if (rows.empty()) return;
  // Decoration and tooltip change for a whole sibling range, then the function recurses into each
  // folder row's children.
  emit dataChanged(index(0, 0, parent), index(static_cast<int>(rows.size()) - 1, 0, parent),
                   {Qt::DecorationRole, Qt::ToolTipRole});
  for (const Row* row : rows)
    if (!row->node) RefreshRows(row->children, IndexOfRow(row));
}

void ProjectTreeModel::Rebuild(const std::function<void()>& change) {
  beginResetModel();
  m_shownRows.clear();
  // The observer is detached while change runs, so per-node notices are not sent inside this
  // reset; if change throws, the observer is restored and the reset ended before the exception
  // goes on.
  m_tree.SetObserver(nullptr);
  try {
    change();
  } catch (...) {
    m_tree.SetObserver(this);
    endResetModel();
    throw;
  }
  m_tree.SetObserver(this);
  Arrange();
  endResetModel();
}

QModelIndex ProjectTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0) return {};
  // The invisible top has a single child, the root, at row 0.
  if (!parent.isValid()) return row == 0 && m_tree.Root() ? createIndex(0, 0, m_tree.Root()) : QModelIndex();
  if (row >= rowCount(parent)) return {};
  // A folder row's children come from its Row list, in sorted order.
  if (const Row* folder = RowOf(parent)) return IndexOfRow(folder->children[static_cast<std::size_t>(row)]);
  const TreeNode* node = NodeOf(parent);
  if (!m_categoryRows.empty()) {
    if (const auto it = m_categoryRows.find(node); it != m_categoryRows.end())
      return IndexOfRow(it->second[static_cast<std::size_t>(row)]);
  }
  // Unarranged, or a node outside the four file categories: the tree's own child at that row.
  return createIndex(row, 0, node->Child(row));
}

QModelIndex ProjectTreeModel::parent(const QModelIndex& child) const {
  // A top-level folder's parent is its category node.
  if (const Row* folder = RowOf(child)) return folder->parent ? IndexOfRow(folder->parent) : IndexOf(folder->category);
  const TreeNode* node = NodeOf(child);
  if (node && !m_rowOfNode.empty()) {
    if (const auto it = m_rowOfNode.find(node); it != m_rowOfNode.end())
      return it->second->parent ? IndexOfRow(it->second->parent) : IndexOf(it->second->category);
  }
  // Unarranged: the tree's own parent, and the root's parent is the invalid index.
  return node ? IndexOf(node->Parent()) : QModelIndex();
}

int ProjectTreeModel::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0) return 0;
  if (!parent.isValid()) return m_tree.Root() ? 1 : 0;
  if (const Row* folder = RowOf(parent)) return static_cast<int>(folder->children.size());
  const TreeNode* node = NodeOf(parent);
  if (!m_categoryRows.empty()) {
    if (const auto it = m_categoryRows.find(node); it != m_categoryRows.end())
      return static_cast<int>(it->second.size());
  }
  // A parent with held appends reports the count recorded when holding began, so the appended
  // children are not rows yet.
  if (!m_shownRows.empty()) {
    if (const auto it = m_shownRows.find(node); it != m_shownRows.end()) return it->second;
  }
  return node->ChildCount();
}

int ProjectTreeModel::columnCount(const QModelIndex&) const { return 1; }

namespace {

// A node whose file was not found when the project was opened.
QVariant MissingFileDecoration(const TreeNode& node, int role) {
  if (!node.Missing()) return {};
  if (role == Qt::DecorationRole) return StyleIcon(QStyle::SP_MessageBoxWarning);
  if (role == Qt::ToolTipRole) return QObject::tr("File not found");
  return {};
}

// An LLVM file whose C source changed after it was compiled.
QVariant OutOfDateDecoration(const TreeNode& node, int role) {
  if (!node.OutOfDate()) return {};
  if (role == Qt::DecorationRole) return StyleIcon(QStyle::SP_BrowserReload);
  if (role == Qt::ToolTipRole)
    return QObject::tr("Out of date: its C source changed after it was compiled\n%1").arg(Local(node.Text()));
  return {};
}

}  // namespace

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
    case RunState::Warned:
      icon = QStyle::SP_MessageBoxWarning;
      tip = tr("Finished with warnings: %1").arg(Local(state.firstError));
      break;
    case RunState::Failed:
      icon = QStyle::SP_MessageBoxCritical;
      tip = tr("Failed: %1").arg(Local(state.firstError));
      break;
  }
  if (role == Qt::ToolTipRole) return state.reason.empty() ? tip : tr("%1\nWhy it ran: %2").arg(tip, Local(state.reason));
  return StyleIcon(icon);
}

QVariant ProjectTreeModel::data(const QModelIndex& index, int role) const {
  if (const Row* folder = RowOf(index)) {
    if (role == Qt::DisplayRole) return Local(folder->folder);
    if (role == Qt::DecorationRole) return StyleIcon(QStyle::SP_DirIcon);
    return {};
  }
  const TreeNode* node = NodeOf(index);
  if (!node) return {};
  // Under its folder's row a file shows its name alone.
  const bool underFolder = m_groupByFolder && m_rowOfNode.contains(node);
  switch (role) {
    case Qt::DisplayRole:
      if (underFolder) return Local(ExtractFileName(node->Text()));
      // NameOfFileNode splits the stored path against the project folder, and kFolderRole gives
      // the folder part.
      if (IsFileKind(node->Kind()) && m_projectFolder) return Local(NameOfFileNode(*m_projectFolder, node->Text()).name);
      return Local(node->Text());
    case kConfigRole:
      if (m_configName) return Local(m_configName(*node));
      return {};
    case kFolderRole:
      if (underFolder) return {};
      if (IsFileKind(node->Kind()) && m_projectFolder) return Local(NameOfFileNode(*m_projectFolder, node->Text()).folder);
      return {};
    case Qt::EditRole: return Local(node->Text());
    case Qt::DecorationRole:
    case Qt::ToolTipRole:
      // A missing file's mark comes first, then the last run's state, then the kind.
      if (QVariant missing = MissingFileDecoration(*node, role); missing.isValid()) return missing;
      if (QVariant stale = OutOfDateDecoration(*node, role); stale.isValid()) return stale;
      if (QVariant run = RunStateDecoration(*node, role); run.isValid()) return run;
      return role == Qt::DecorationRole ? KindIcon(*node) : PathToolTip(*node);
    case Qt::ForegroundRole: return PlaceholderForeground(*node);
    default: return {};
  }
}

bool ProjectTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  TreeNode* node = NodeOf(index);
  if (!node || role != Qt::EditRole) return false;
  // An edit closed without a change leaves the node's bytes as they were.
  std::string text = Bytes(value.toString());
  // An unchanged text still counts as accepted, so the editor closes without calling the rename
  // handler.
  if (text == node->Text()) return true;
  // The rename handler's core operation rechecks a missing file.
  if (m_rename) m_rename(node, std::move(text));
  else m_tree.SetText(node, std::move(text));
  return true;
}

Qt::ItemFlags ProjectTreeModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // Folder rows can be neither selected nor renamed: they have no node to act on.
  if (RowOf(index)) return Qt::ItemIsEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

void ProjectTreeModel::HoldAppends(bool hold) {
  m_holdAppends = hold;
  // Releasing the hold inserts what was held at once instead of waiting for the timer.
  if (!hold) ShowHeldAppends();
}

void ProjectTreeModel::ShowHeldAppends() {
  m_showTimer->stop();
  // Each held parent gets one insert for the rows past its recorded count: recorded 3 with 7
  // children now inserts rows 3 to 6. The entry is erased between begin and end, so rowCount
  // already reports 7 when endInsertRows runs.
  while (!m_shownRows.empty()) {
    const auto it = m_shownRows.begin();
    const TreeNode* parent = it->first;
    const int shown = it->second;
    const int count = parent->ChildCount();
    if (count <= shown) {
      m_shownRows.erase(it);
      continue;
    }
    beginInsertRows(IndexOf(parent), shown, count - 1);
    m_shownRows.erase(it);
    endInsertRows();
  }
}

bool ProjectTreeModel::Hidden(const TreeNode* node) const {
  if (m_shownRows.empty()) return false;
  // A node is hidden when it, or any ancestor, lies at or beyond its parent's recorded count.
  for (; node && node->Parent(); node = node->Parent()) {
    const auto it = m_shownRows.find(node->Parent());
    if (it != m_shownRows.end() && node->Row() >= it->second) return true;
  }
  return false;
}

void ProjectTreeModel::BeginInsert(TreeNode* parent, int row) {
  if (Arranged()) return BeginArrangedChange();
  // Only an append at the end is held; an insert in the middle first shows everything held.
  if (m_holdAppends && parent && row == parent->ChildCount()) {
    // Under a node not shown yet, the new one is shown with it.
    if (!Hidden(parent)) m_shownRows.try_emplace(parent, row);
    // No begin was made, so EndInsert must skip endInsertRows.
    m_insertHeld = true;
    // Later appends do not restart the timer, so a steady stream of appends is still shown about
    // once a second.
    if (!m_showTimer->isActive()) m_showTimer->start();
    return;
  }
  ShowHeldAppends();
  beginInsertRows(IndexOf(parent), row, row);
}

void ProjectTreeModel::EndInsert() {
  if (Arranged()) return EndArrangedChange();
  if (m_insertHeld) {
    m_insertHeld = false;
    return;
  }
  endInsertRows();
}

void ProjectTreeModel::BeginRemove(TreeNode* parent, int row) {
  if (Arranged()) return BeginArrangedChange();
  // Held rows are shown first so the removed row's number matches what the view holds.
  ShowHeldAppends();
  beginRemoveRows(IndexOf(parent), row, row);
}

void ProjectTreeModel::EndRemove() {
  if (Arranged()) return EndArrangedChange();
  endRemoveRows();
}

void ProjectTreeModel::BeginReset() {
  if (Arranged()) return BeginArrangedChange();
  beginResetModel();
  // The held counts are cleared only after the reset begins, so the reset covers the held rows
  // too.
  m_shownRows.clear();
}

void ProjectTreeModel::EndReset() {
  if (Arranged()) return EndArrangedChange();
  endResetModel();
}

void ProjectTreeModel::TextChanged(TreeNode* node) {
  // A new text may move the row to another folder or place.
  if (Arranged() && m_rowOfNode.contains(node)) {
    BeginArrangedChange();
    EndArrangedChange();
    return;
  }
  // A node not shown yet is painted as it is once it is.
  if (Hidden(node)) return;
  const QModelIndex index = IndexOf(node);
  emit dataChanged(index, index);
}

void ProjectTreeModel::RefreshRunStates() {
  const TreeNode* root = m_tree.Root();
  if (!root) return;
  for (int i = 0; i < root->ChildCount(); ++i) {
    const TreeNode* category = root->Child(i);
    // Only C and assembly sources have run states.
    if (category->Kind() != nkCSources && category->Kind() != nkAssmSources) continue;
    const QModelIndex parent = IndexOf(category);
    // When arranged, folder rows are refreshed recursively so nested files get their new icons.
    if (const auto it = m_categoryRows.find(category); it != m_categoryRows.end()) {
      RefreshRows(it->second, parent);
      continue;
    }
    const int rows = rowCount(parent);
    if (rows == 0) continue;
    emit dataChanged(index(0, 0, parent), index(rows - 1, 0, parent), {Qt::DecorationRole, Qt::ToolTipRole});
  }
}

void ProjectTreeModel::SelectionChanged(TreeNode* node) {
  // Held rows are shown first so the selected node is sure to have a row.
  ShowHeldAppends();
  emit SelectionSetByProgram(IndexOf(node));
}

void ProjectTreeModel::ExpandRequested(TreeNode* node, bool withDescendants) {
  // As for a selection, held rows are shown first so the node to expand has an index the view
  // knows.
  ShowHeldAppends();
  emit ExpandAsked(IndexOf(node), withDescendants);
}

}  // namespace vornel
