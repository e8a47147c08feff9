#pragma once

#include <QStringDecoder>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

#include "toolchain/diagnostics.h"

class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace vornel {

// A pending run as the pane lists it.
struct PendingRow {
  std::string entry;  // the pending list's entry, handed back to forget it
  QString text;
};

// The "Build output" pane: each run's command line, output and outcome, the
// diagnostics of the runs in an "Issues" table, and the runs still pending,
// each of which can be forgotten. It only shows; the window's run commands
// feed it.
class BuildOutputPane : public QWidget {
  Q_OBJECT

 public:
  explicit BuildOutputPane(QWidget* parent = nullptr);

  // A run's header: the start time and its command line.
  void RunStarted(int runId, const QString& header);
  // Output as it arrives; name tells whose it is when runs go side by side.
  // diagnostics: the run's diagnostics so far; those not yet in the Issues
  // table join it, so an error shows there as soon as its line is complete.
  void RunOutput(int runId, const QString& name, std::string_view bytes,
                 const std::vector<Diagnostic>& diagnostics);
  // The run's last line (named when other output came between), and the rest
  // of its diagnostics into the Issues table.
  void RunFinished(int runId, const QString& name, const QString& footer, bool failed,
                   const std::vector<Diagnostic>& diagnostics);
  // Warnings given when a finished run's results joined: a line each in the
  // output, named by the run, and a row each in the Issues table.
  void RunWarnings(int runId, const QString& name, const std::vector<Diagnostic>& warnings);
  // A line of the pane's own (a build's outcome).
  void AppendNote(const QString& text, bool failed);
  void SetPending(const std::vector<PendingRow>& rows);

  void Clear();
  void CopyAll();
  QString Text() const;
  int IssueCount() const;

 signals:
  void IssueActivated(const QString& file, int line);
  void ForgetRequested(const std::string& entry);

 private:
  enum class Style { Plain, Header, Good, Bad };
  void Write(const QString& text, Style style);
  void EnsureLineStart();
  void UpdateTabTitles();
  void AddIssues(int runId, const std::vector<Diagnostic>& diagnostics);

  QTabWidget* m_tabs;
  QPlainTextEdit* m_output;
  QTableWidget* m_issues;
  QListWidget* m_pending;
  QPushButton* m_forget;
  std::vector<std::string> m_pendingEntries;
  std::map<int, QStringDecoder> m_decoders;
  // How many of each going run's diagnostics the Issues table holds.
  std::map<int, std::size_t> m_issuesShown;
  int m_lastWriter = 0;
  bool m_atLineStart = true;
};

}  // namespace vornel
