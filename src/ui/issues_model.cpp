/*
 * Keeps the issue rows in arrival order, together with running totals. m_errors counts errors,
 * m_rowsOf counts rows per source, m_runOf holds each source's current run, and m_stale counts the
 * run starts that left older rows behind. Append adds rows, StartRun changes a source's current
 * run, Compact removes rows whose run is no longer their source's, and Clear resets all of it.
 */
#include "ui/issues_model.h"

#include <QFileInfo>

#include "ui/widget_text.h"

namespace vornel {

IssuesModel::IssuesModel(QObject* parent) : QAbstractTableModel(parent) {}

void IssuesModel::SetIcons(QIcon error, QIcon warning) {
  m_errorIcon = std::move(error);
  m_warningIcon = std::move(warning);
}

void IssuesModel::Append(int runId, const QString& source, std::span<const Diagnostic> diagnostics) {
  // An empty span returns before beginInsertRows, which would otherwise get a last row before its
  // first.
  if (diagnostics.empty()) return;
  const int first = Count();
  beginInsertRows({}, first, first + static_cast<int>(diagnostics.size()) - 1);
  for (const Diagnostic& d : diagnostics) {
    Row row;
    row.path = Local(d.file);
    row.name = QFileInfo(row.path).fileName();
    row.text = Local(d.text);
    row.source = source;
    row.line = d.line;
    row.runId = runId;
    row.error = d.severity == Severity::Error;
    m_errors += row.error;
    // Rows with no source are left out of the per-source counts, and IsStale never marks them.
    if (!source.isEmpty()) ++m_rowsOf[source];
    m_rows.push_back(std::move(row));
  }
  endInsertRows();
}

bool IssuesModel::StartRun(int runId, const QString& source) {
  if (source.isEmpty()) return false;
  int& current = m_runOf[source];
  if (current == runId) return false;
  current = runId;
  // The new run is recorded even when the source has no rows yet, so rows appended later under
  // this run stay current.
  if (m_rowsOf.value(source) == 0) return false;
  ++m_stale;
  return true;
}

bool IssuesModel::IsStale(const Row& row) const {
  // Example: rows of source "a" carry run 3. After StartRun(4, "a"), m_runOf["a"] is 4, so those
  // rows are stale.
  return !row.source.isEmpty() && m_runOf.value(row.source) != row.runId;
}

void IssuesModel::Compact() {
  if (m_stale == 0) return;
  m_stale = 0;
  // From the end, one block of neighbouring stale rows at a time, so the
  // view keeps its current row and scroll position.
  int end = Count();
  // Example: rows [S,C,S,S,C] (S stale) first remove block 2..3, then block 0..0. Removing later
  // rows first leaves the indices of earlier rows valid.
  while (end > 0) {
    while (end > 0 && !IsStale(m_rows[static_cast<std::size_t>(end - 1)])) --end;
    if (end == 0) break;
    int begin = end - 1;
    while (begin > 0 && IsStale(m_rows[static_cast<std::size_t>(begin - 1)])) --begin;
    beginRemoveRows({}, begin, end - 1);
    for (int i = begin; i < end; ++i) {
      const Row& row = m_rows[static_cast<std::size_t>(i)];
      m_errors -= row.error;
      // A source's entry is dropped when its count reaches zero, so value() gives 0 for it and
      // StartRun skips it.
      if (--m_rowsOf[row.source] == 0) m_rowsOf.remove(row.source);
    }
    m_rows.erase(m_rows.begin() + begin, m_rows.begin() + end);
    endRemoveRows();
    end = begin;
  }
}

void IssuesModel::Clear() {
  beginResetModel();
  m_rows.clear();
  m_errors = 0;
  m_rowsOf.clear();
  m_runOf.clear();
  m_stale = 0;
  endResetModel();
}

int IssuesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Count(); }

int IssuesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant IssuesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= Count()) return {};
  const Row& row = m_rows[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      switch (index.column()) {
        case kFile: return row.name;
        // A line of 0 or less shows as an empty cell.
        case kLine: return row.line > 0 ? QString::number(row.line) : QString();
        case kSeverity: return row.error ? QStringLiteral("error") : QStringLiteral("warning");
        default: return row.text;
      }
    case Qt::ToolTipRole:
      if (index.column() == kFile) return row.path;
      if (index.column() == kText) return row.text;
      return {};
    case Qt::DecorationRole:
      if (index.column() == kSeverity) return row.error ? m_errorIcon : m_warningIcon;
      return {};
    case Qt::TextAlignmentRole:
      if (index.column() == kLine) return int(Qt::AlignRight | Qt::AlignVCenter);
      return {};
    // These custom roles give the full path and the line number to whoever opens the issue.
    case kPathRole: return row.path;
    case kLineRole: return row.line;
    default: return {};
  }
}

QVariant IssuesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case kFile: return tr("File");
    case kLine: return tr("Line");
    case kSeverity: return tr("Severity");
    case kText: return tr("Text");
    default: return {};
  }
}

}  // namespace vornel
