#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QString>
#include <span>
#include <vector>

#include "toolchain/diagnostics.h"

namespace vornel {

// The Issues list: the diagnostics of the runs, in the order they came, with
// the errors and warnings counted as rows come and go, so that neither the
// count nor a new run's start looks at every row. A source's new run makes
// the rows of its earlier runs stale; they go together at the next Compact,
// one pass however many sources started meanwhile.
class IssuesModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kFile, kLine, kSeverity, kText, kColumns };
  static constexpr int kPathRole = Qt::UserRole;
  static constexpr int kLineRole = Qt::UserRole + 1;

  explicit IssuesModel(QObject* parent = nullptr);
  void SetIcons(QIcon error, QIcon warning);

  // source: whose run reported them (empty: no run's, never stale).
  void Append(int runId, const QString& source, std::span<const Diagnostic> diagnostics);
  // From now on the source's rows of other runs are stale; true when it has some.
  bool StartRun(int runId, const QString& source);
  bool HasStale() const { return m_stale > 0; }
  void Compact();
  void Clear();

  int Errors() const { return m_errors; }
  int Warnings() const { return static_cast<int>(m_rows.size()) - m_errors; }
  int Count() const { return static_cast<int>(m_rows.size()); }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  struct Row {
    QString path;
    QString name;
    QString text;
    QString source;
    int line = 0;
    int runId = 0;
    bool error = false;
  };
  bool IsStale(const Row& row) const;

  std::vector<Row> m_rows;
  int m_errors = 0;
  // Rows per source, and the run whose rows count as the source's now.
  QHash<QString, int> m_rowsOf;
  QHash<QString, int> m_runOf;
  int m_stale = 0;  // sources whose earlier rows wait for Compact
  QIcon m_errorIcon;
  QIcon m_warningIcon;
};

}  // namespace vornel
