#include "ui/project_tree_view.h"

#include <QApplication>

#include "platform/paths.h"
#include "ui/project_tree_model.h"
#include "ui/widget_text.h"

namespace vornel {

bool ProjectTreeView::Matches(const QModelIndex& index, const QString& typed) const {
  if (!(index.flags() & Qt::ItemIsEnabled)) return false;
  if (index.data(Qt::DisplayRole).toString().startsWith(typed, Qt::CaseInsensitive)) return true;
  const TreeNode* node = ProjectTreeModel::NodeOf(index);
  return node && IsFileKind(node->Kind()) &&
         Local(ExtractFileName(node->Text())).startsWith(typed, Qt::CaseInsensitive);
}

void ProjectTreeView::keyboardSearch(const QString& search) {
  if (search.isEmpty() || !model() || model()->rowCount(rootIndex()) == 0) {
    m_typed.clear();
    return;
  }
  // Keys typed in quick succession make one name, as in every item view.
  const bool continued = m_lastKey.isValid() && m_lastKey.elapsed() <= QApplication::keyboardInputInterval();
  m_lastKey.restart();
  m_typed = continued ? m_typed + search : search;
  // The same letter again walks through the nodes that start with it.
  const bool sameLetter = m_typed.size() > 1 && m_typed.count(m_typed.front()) == m_typed.size();
  const QString typed = sameLetter ? QString(m_typed.front()) : m_typed;

  const QModelIndex first = model()->index(0, 0, rootIndex());
  const QModelIndex current = currentIndex().isValid() ? currentIndex() : first;
  // A longer name may still match the current node; a new one starts after it.
  QModelIndex index = continued && !sameLetter ? current : indexBelow(current);
  if (!index.isValid()) index = first;
  const QModelIndex start = index;
  do {
    if (Matches(index, typed)) {
      setCurrentIndex(index);
      scrollTo(index);
      return;
    }
    index = indexBelow(index);
    if (!index.isValid()) index = first;
  } while (index != start);
}

}  // namespace vornel
