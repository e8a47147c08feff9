#pragma once

#include <QStringDecoder>
#include <QTextCharFormat>
#include <QWidget>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "toolchain/diagnostics.h"
#include "ui/issues_model.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTabWidget;
class QTimer;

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

  // A run's start; header: its first line (the start time and its command
  // line), or empty when commands are not shown.
  void RunStarted(int runId, const QString& header);
  // Output as it arrives; name tells whose it is when runs go side by side.
  // diagnostics: the run's diagnostics so far; those not yet in the Issues
  // table join it, so an error shows there as soon as its line is complete.
  void RunOutput(int runId, const QString& name, std::string_view bytes,
                 const std::vector<Diagnostic>& diagnostics);
  // The run's last line (which names it), and the rest of its diagnostics
  // into the Issues table.
  void RunFinished(int runId, const QString& footer, bool failed,
                   const std::vector<Diagnostic>& diagnostics);
  // Warnings given when a finished run's results joined: a line each in the
  // output, named by the run, and a row each in the Issues table.
  void RunWarnings(int runId, const QString& name, const QString& source, const std::vector<Diagnostic>& warnings);
  // A line of the pane's own (a build's outcome).
  void AppendNote(const QString& text, bool failed);
  void SetPending(const std::vector<PendingRow>& rows);
  // The "Show commands" option.
  bool ShowCommands() const;
  void SetShowCommands(bool show);
  // After a failed build: the Issues tab when it lists errors, else the output.
  void ShowFailure();
  // While a build runs its "Stop build" button (and Escape) can stop it.
  void SetBuilding(bool building);
  // The file that holds the whole text of the build; the pane keeps only its
  // last 20,000 lines and links to it.
  void SetLogFile(const QString& path);
  int DroppedLines();

  void Clear();
  void CopyAll();
  // Text written since the last time shows within about 100 ms; Text, CopyAll
  // and DroppedLines show it at once.
  QString Text();
  void Flush();
  // The counts of the Issues list as it shows after its stale rows went.
  int IssueCount();
  // Issues per build: a run of a source starts by dropping that source's
  // earlier issues; a project opened or created drops them all.
  void StartIssuesOf(int runId, const QString& source);
  void ClearIssues();
  // Goes to the next (step 1) or previous (-1) issue, round the list, and
  // opens it; false when there is none.
  bool StepIssue(int step);
  // Errors and warnings listed.
  std::pair<int, int> IssueCounts();
  IssuesModel& Issues() { return *m_issueModel; }
  // The tab shown, kept with the window's layout.
  int CurrentTab() const;
  void SetCurrentTab(int index);
  void FocusCurrentTab();
  // A FILE:LINE line of the output at a point of its viewport opens as an issue
  // does (the double click); false when the line names no place.
  bool OpenLineAt(const QPoint& viewportPoint);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
 public:

 signals:
  void IssueActivated(const QString& file, int line);
  void ForgetRequested(const std::string& entry);
  void StopRequested();
  void LogFileActivated(const QString& path);
  void ShowCommandsToggled(bool show);
  // The Issues list changed: its counts may differ.
  void IssuesChanged();

 private:
  enum class Style { Plain, Header, Good, Bad };
  // Kept until the next flush: a run's every line written and scrolled to
  // on its own held the window for a build of thousands of sources.
  void Write(const QString& text, Style style);
  static QTextCharFormat FormatOf(Style style);
  void EnsureLineStart();
  void UpdateTabTitles();
  void ShowDropped();
  void AddIssues(int runId, const std::vector<Diagnostic>& diagnostics);
  // Stale rows go, and the tab says how many are left, with the output's
  // flush, whatever number of runs started meanwhile.
  void ScheduleIssueUpdate();
  void UpdateIssues();
  void SettleIssues();
  // Drops the first lines while the text holds more than its last lines and slack.
  void Trim(int slack);

  QTabWidget* m_tabs;
  QPlainTextEdit* m_output;
  QTableView* m_issues;
  IssuesModel* m_issueModel;
  bool m_issueUpdateQueued = false;
  int m_issuesTitled = 0;  // the count the tab shows
  // Columns are sized to their contents once the first rows of a list came
  // (and on demand by a double click on a header's edge), never per run.
  bool m_columnsSized = false;
  QListWidget* m_pending;
  QPushButton* m_forget;
  QPushButton* m_stop;
  QCheckBox* m_showCommands;
  QLabel* m_dropped;
  QString m_logFile;
  int m_droppedLines = 0;
  std::vector<std::string> m_pendingEntries;
  std::map<int, QStringDecoder> m_decoders;
  // How many of each going run's diagnostics the Issues table holds.
  std::map<int, std::size_t> m_issuesShown;
  std::map<int, QString> m_runSources;
  int m_lastWriter = 0;
  bool m_atLineStart = true;
  struct Unwritten {
    QString text;
    Style style;
  };
  std::vector<Unwritten> m_unwritten;
  qsizetype m_unwrittenLines = 0;
  QTimer* m_flushTimer;
};

}  // namespace vornel
