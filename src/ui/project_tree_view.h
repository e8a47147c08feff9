#pragma once

#include <QElapsedTimer>
#include <QTreeView>

namespace vornel {

// The project tree's view. Typing a name selects the next node whose shown
// text or file name starts with it: a node shown as "src/util.c" is found by
// "u" as well as by "s".
class ProjectTreeView : public QTreeView {
  Q_OBJECT

 public:
  using QTreeView::QTreeView;
  void keyboardSearch(const QString& search) override;

 private:
  bool Matches(const QModelIndex& index, const QString& typed) const;

  QString m_typed;
  QElapsedTimer m_lastKey;
};

}  // namespace vornel
