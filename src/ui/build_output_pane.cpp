/*
 * Shows build runs' text in a read-only view, their diagnostics in an Issues table and the pending
 * runs in a list, with buttons to stop, clear and copy. Text goes through Write into m_unwritten,
 * and a 100 ms single-shot timer calls Flush. Flush inserts the pieces with their formats, keeps
 * the last kLinesKept lines and counts the dropped ones in a label that links to the log file.
 * Runs report through RunStarted, RunOutput and RunFinished; each has its own stateful decoder so
 * a character split across two chunks decodes whole. The same timer batches issue updates:
 * AddIssues and StartIssuesOf only queue one, and UpdateIssues compacts the model, retitles the
 * tab and emits IssuesChanged.
 */
#include "ui/build_output_pane.h"

#include <span>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTextBlock>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/widget_text.h"

namespace vornel {

namespace {

// The most lines the text keeps after a zero-slack trim; Flush lets it grow by kTrimSlack more
// before cutting.
constexpr int kLinesKept = 20000;
constexpr int kTrimSlack = 2000;

// Not auto-default, so none of the pane's buttons becomes the one that Enter presses.
QPushButton* Button(const char* name, const QString& caption, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromUtf8(name));
  button->setAutoDefault(false);
  return button;
}

}  // namespace

BuildOutputPane::BuildOutputPane(QWidget* parent) : QWidget(parent) {
  setObjectName("BuildOutputPane");
  m_flushTimer = new QTimer(this);
  m_flushTimer->setSingleShot(true);
  // Write starts the timer only when it is not already running, so text shows at most about 100 ms
  // after the first write since the last flush, however many writes follow.
  m_flushTimer->setInterval(100);
  connect(m_flushTimer, &QTimer::timeout, this, &BuildOutputPane::Flush);
  m_tabs = new QTabWidget(this);
  m_tabs->setObjectName("BuildOutputTabs");

  m_output = new QPlainTextEdit(m_tabs);
  m_output->setObjectName("BuildOutputText");
  m_output->setAccessibleName(tr("Build output"));
  m_output->setReadOnly(true);
  m_output->setLineWrapMode(QPlainTextEdit::NoWrap);
  // A runaway tool cannot eat the memory: Flush keeps the last kLinesKept lines.
  QFont fixed(QStringLiteral("monospace"));
  fixed.setStyleHint(QFont::TypeWriter);
  m_output->setFont(fixed);
  // Double clicks on the text reach eventFilter, which opens the FILE:LINE place under the
  // pointer.
  m_output->viewport()->installEventFilter(this);
  m_output->setToolTip(tr("Double click a FILE:LINE line to open the file at that line"));
  m_tabs->addTab(m_output, tr("Output"));

  m_issueModel = new IssuesModel(this);
  m_issueModel->SetIcons(style()->standardIcon(QStyle::SP_MessageBoxCritical),
                         style()->standardIcon(QStyle::SP_MessageBoxWarning));
  m_issues = new QTableView(m_tabs);
  m_issues->setObjectName("IssuesTable");
  m_issues->setAccessibleName(tr("Issues"));
  m_issues->setModel(m_issueModel);
  m_issues->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_issues->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_issues->setSelectionMode(QAbstractItemView::SingleSelection);
  m_issues->verticalHeader()->hide();
  // Rows of one height: the view need not measure thousands of them.
  m_issues->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  m_issues->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  m_issues->horizontalHeader()->setStretchLastSection(true);
  // Sizing to contents looks at this many rows around the visible ones, not all.
  m_issues->horizontalHeader()->setResizeContentsPrecision(200);
  m_issues->setWordWrap(false);
  m_tabs->addTab(m_issues, tr("Issues"));
  // The path and line come from the model's own roles, the same ones StepIssue reads.
  connect(m_issues, &QTableView::activated, this, [this](const QModelIndex& index) {
    emit IssueActivated(index.data(IssuesModel::kPathRole).toString(), index.data(IssuesModel::kLineRole).toInt());
  });

  auto* pendingPage = new QWidget(m_tabs);
  m_pending = new QListWidget(pendingPage);
  m_pending->setObjectName("PendingRunsList");
  m_pending->setAccessibleName(tr("Pending runs"));
  m_forget = Button("ForgetPendingButton", tr("Forget"), pendingPage);
  m_forget->setToolTip(tr("Stop waiting for the selected run's result; a run still going is stopped"));
  m_forget->setEnabled(false);
  auto* pendingLayout = new QHBoxLayout(pendingPage);
  pendingLayout->setContentsMargins(0, 0, 0, 0);
  pendingLayout->addWidget(m_pending, 1);
  auto* forgetColumn = new QVBoxLayout;
  forgetColumn->addWidget(m_forget);
  forgetColumn->addStretch(1);
  pendingLayout->addLayout(forgetColumn);
  m_tabs->addTab(pendingPage, tr("Pending runs"));
  // Forget is enabled only while a row is selected.
  connect(m_pending, &QListWidget::currentRowChanged, this, [this](int row) { m_forget->setEnabled(row >= 0); });
  connect(m_forget, &QPushButton::clicked, this, [this] {
    const int row = m_pending->currentRow();
    // The row must also fall within m_pendingEntries, which SetPending fills in step with the
    // list's items.
    if (row < 0 || row >= static_cast<int>(m_pendingEntries.size())) return;
    // A copy: forgetting refills the list this entry lives in.
    const std::string entry = m_pendingEntries[static_cast<std::size_t>(row)];
    emit ForgetRequested(entry);
  });

  // Above the text once its first lines have gone: how many, and the full log.
  m_dropped = new QLabel(this);
  m_dropped->setObjectName("EarlierLinesLabel");
  m_dropped->setTextFormat(Qt::RichText);
  m_dropped->hide();
  // The label has one link, so any activation emits the current log path.
  connect(m_dropped, &QLabel::linkActivated, this, [this] { emit LogFileActivated(m_logFile); });

  auto* clear = Button("ClearOutputButton", tr("Clear"), this);
  auto* copy = Button("CopyOutputButton", tr("Copy"), this);
  connect(clear, &QPushButton::clicked, this, &BuildOutputPane::Clear);
  connect(copy, &QPushButton::clicked, this, &BuildOutputPane::CopyAll);
  m_stop = Button("StopBuildButton", tr("Stop build"), this);
  m_stop->setToolTip(tr("End every run of the build and what it started (Escape)"));
  m_stop->setEnabled(false);
  connect(m_stop, &QPushButton::clicked, this, &BuildOutputPane::StopRequested);
  // Escape anywhere in the pane stops the build, as in other IDEs' output panes.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setObjectName("StopBuildShortcut");
  // Escape fires only while focus is inside the pane.
  escape->setContext(Qt::WidgetWithChildrenShortcut);
  connect(escape, &QShortcut::activated, this, [this] {
    if (m_stop->isEnabled()) emit StopRequested();
  });
  m_showCommands = new QCheckBox(tr("Show co&mmands"), this);
  m_showCommands->setObjectName("ShowCommandsBox");
  m_showCommands->setToolTip(tr("Show each run's command line; build.log always holds them"));
  connect(m_showCommands, &QCheckBox::toggled, this, &BuildOutputPane::ShowCommandsToggled);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(m_stop);
  buttons->addWidget(clear);
  buttons->addWidget(copy);
  buttons->addWidget(m_showCommands);
  buttons->addStretch(1);
  auto* column = new QVBoxLayout;
  column->addWidget(m_dropped);
  column->addWidget(m_tabs, 1);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addLayout(column, 1);
  layout->addLayout(buttons);
  // Sets the Issues and Pending runs tab titles before any count exists.
  UpdateTabTitles();
}

bool BuildOutputPane::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_output->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    // A double click that opens a place is consumed; otherwise the view gets it and handles it as
    // usual.
    if (OpenLineAt(static_cast<QMouseEvent*>(event)->position().toPoint())) return true;
  }
  return QWidget::eventFilter(watched, event);
}

bool BuildOutputPane::OpenLineAt(const QPoint& viewportPoint) {
  // Flushed first so the point lands on the text as it will show, unwritten pieces included.
  Flush();
  const QString text = m_output->cursorForPosition(viewportPoint).block().text();
  // A line of runs side by side may begin with its run's name: "[util.c] util.c:3:1: ...".
  QString line = text;
  if (line.startsWith(u'[')) {
    const qsizetype close = line.indexOf(QStringLiteral("] "));
    // "[util.c] util.c:3:1: error" becomes "util.c:3:1: error"; a line that starts with '[' but
    // has no "] " keeps its prefix.
    if (close > 0) line = line.mid(close + 2);
  }
  const std::string bytes = Bytes(line);
  // The diagnostic parser goes first; its result counts only when it names a file and a line above
  // zero.
  if (const std::optional<Diagnostic> found = ParseDiagnosticLine(bytes); found && !found->file.empty() && found->line > 0) {
    emit IssueActivated(Local(found->file), found->line);
    return true;
  }
  // Notes and include chains: "In file included from a.h:3:", "note: ... b.c:7:2: ...".
  static const QRegularExpression place(QStringLiteral(R"(^(?:In file included from |\s+from )?(\S.*?):(\d+)(?::\d+)?(?::|,|$))"));
  const QRegularExpressionMatch match = place.match(line);
  if (!match.hasMatch()) return false;
  const int number = match.captured(2).toInt();
  if (number <= 0) return false;
  emit IssueActivated(match.captured(1), number);
  return true;
}

void BuildOutputPane::SetBuilding(bool building) { m_stop->setEnabled(building); }

void BuildOutputPane::SetLogFile(const QString& path) {
  m_logFile = path;
  // When lines have already gone, the label is rebuilt so it links to the new file.
  if (m_droppedLines > 0) ShowDropped();
}

void BuildOutputPane::ShowDropped() {
  QString text = m_droppedLines == 1 ? tr("1 earlier line not shown")
                                     : tr("%1 earlier lines not shown").arg(m_droppedLines);
  // The path is HTML-escaped because the label shows rich text.
  if (!m_logFile.isEmpty())
    text += QStringLiteral(" &mdash; <a href=\"log\">%1</a>").arg(tr("full log: %1").arg(m_logFile.toHtmlEscaped()));
  m_dropped->setText(text);
  m_dropped->show();
}

// Plain keeps the default format; Header is bold, Good green and Bad red.
QTextCharFormat BuildOutputPane::FormatOf(Style style) {
  QTextCharFormat format;
  if (style == Style::Header) format.setFontWeight(QFont::Bold);
  if (style == Style::Good) format.setForeground(QColor(0x1a, 0x7f, 0x37));
  if (style == Style::Bad) format.setForeground(QColor(0xc0, 0x1c, 0x28));
  return format;
}

void BuildOutputPane::Write(const QString& text, Style style) {
  if (text.isEmpty()) return;
  // Tracks only the last text written, so EnsureLineStart adds a newline just when that text did
  // not end one.
  m_atLineStart = text.endsWith(u'\n');
  // Consecutive pieces of one style merge, so Flush inserts one piece per change of style.
  if (!m_unwritten.empty() && m_unwritten.back().style == style) m_unwritten.back().text += text;
  else m_unwritten.push_back({text, style});
  m_unwrittenLines += text.count(u'\n');
  // What the pane would drop at once is not kept until the flush: only its last lines.
  if (m_unwrittenLines > 2 * kLinesKept) Flush();
  if (!m_flushTimer->isActive()) m_flushTimer->start();
}

void BuildOutputPane::Flush() {
  // This flush covers everything waiting, so a timer started earlier has nothing left to do.
  m_flushTimer->stop();
  if (m_unwritten.empty()) {
    // With no text, a queued issue update still happens here, since ScheduleIssueUpdate relies on
    // this timer.
    if (m_issueUpdateQueued) UpdateIssues();
    return;
  }
  QTextDocument* document = m_output->document();
  int dropped = 0;
  // With 25000 lines waiting, cut is 5001: removing through the 5001st newline leaves 19999 whole
  // lines plus any unfinished last one. With 300 blocks shown, dropped is 300 + 25000 - 20000 =
  // 5300.
  if (m_unwrittenLines >= kLinesKept) {
    // Every line shown now goes: the text starts afresh with the last lines.
    qsizetype cut = m_unwrittenLines - kLinesKept + 1;
    dropped = document->blockCount() + static_cast<int>(m_unwrittenLines) - kLinesKept;
    auto it = m_unwritten.begin();
    // Whole pieces with fewer newlines than the cut still needed are dropped by the erase below.
    // In the piece that reaches the count, indexOf steps to that newline, and the text through it
    // goes.
    for (; it != m_unwritten.end() && cut > 0; ++it) {
      const qsizetype lines = it->text.count(u'\n');
      if (lines < cut) {
        cut -= lines;
        continue;
      }
      qsizetype at = -1;
      for (; cut > 0; --cut) at = it->text.indexOf(u'\n', at + 1);
      it->text.remove(0, at + 1);
      break;
    }
    m_unwritten.erase(m_unwritten.begin(), it);
    // Every shown line falls before the kept ones, so the document is emptied.
    m_output->clear();
  }
  // Placed, not moved to the end: a cursor's move lays out the block it leaves.
  QTextCursor cursor(document);
  // One before characterCount is the end of the text, before the document's closing paragraph
  // separator.
  cursor.setPosition(document->characterCount() - 1);
  // All pieces go in as one edit rather than one per piece.
  cursor.beginEditBlock();
  for (const Unwritten& piece : m_unwritten) cursor.insertText(piece.text, FormatOf(piece.style));
  cursor.endEditBlock();
  m_unwritten.clear();
  m_unwrittenLines = 0;
  if (dropped > 0) {
    m_droppedLines += dropped;
    ShowDropped();
  }
  // The first lines go a few thousand at a time, not a few with every flush.
  Trim(kTrimSlack);
  // Each flush scrolls to the bottom so the newest text is in view.
  m_output->verticalScrollBar()->setValue(m_output->verticalScrollBar()->maximum());
  if (m_issueUpdateQueued) UpdateIssues();
}

void BuildOutputPane::Trim(int slack) {
  QTextDocument* document = m_output->document();
  // With 22500 blocks, over is 2500, more than a slack of 2000, so blocks 0 to 2499 go and 20000
  // stay. With 21500 blocks, over is 1500 and nothing goes.
  const int over = document->blockCount() - kLinesKept;
  if (over <= slack) return;
  QTextCursor cursor(document);
  cursor.setPosition(document->findBlockByNumber(over).position(), QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
  m_droppedLines += over;
  ShowDropped();
}

int BuildOutputPane::DroppedLines() {
  // Flushed and trimmed without slack, so the count matches the text that Text returns.
  Flush();
  Trim(0);
  return m_droppedLines;
}

void BuildOutputPane::EnsureLineStart() {
  if (!m_atLineStart) Write(QStringLiteral("\n"), Style::Plain);
}

bool BuildOutputPane::ShowCommands() const { return m_showCommands->isChecked(); }

void BuildOutputPane::SetShowCommands(bool show) { m_showCommands->setChecked(show); }

void BuildOutputPane::ShowFailure() {
  SettleIssues();
  // Tab 1 is Issues and tab 0 the output.
  m_tabs->setCurrentIndex(m_issueModel->Errors() > 0 ? 1 : 0);
}

void BuildOutputPane::RunStarted(int runId, const QString& header) {
  if (!header.isEmpty()) {
    EnsureLineStart();
    Write(header + u'\n', Style::Header);
    // The header names the run, so its output that follows needs no "[name]" line.
    m_lastWriter = runId;
  } else if (m_decoders.empty()) {
    // With no other run holding a decoder, this run is alone.
    m_lastWriter = runId;  // alone: its output needs no name before it
  }
  // emplace leaves an existing decoder of this runId as it is.
  m_decoders.emplace(runId, QStringDecoder(QStringDecoder::System));
}

void BuildOutputPane::RunOutput(int runId, const QString& name, std::string_view bytes,
                                const std::vector<Diagnostic>& diagnostics) {
  auto decoder = m_decoders.find(runId);
  // Output of a run that RunStarted never announced gets a decoder here.
  if (decoder == m_decoders.end()) decoder = m_decoders.emplace(runId, QStringDecoder(QStringDecoder::System)).first;
  const QString text = decoder->second.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (m_lastWriter != runId) {
    // Runs side by side: say whose output follows.
    EnsureLineStart();
    Write(QStringLiteral("[%1]\n").arg(name), Style::Header);
    m_lastWriter = runId;
  }
  Write(text, Style::Plain);
  AddIssues(runId, diagnostics);
}

void BuildOutputPane::RunFinished(int runId, const QString& footer, bool failed,
                                  const std::vector<Diagnostic>& diagnostics) {
  m_decoders.erase(runId);
  EnsureLineStart();
  Write(footer + u'\n', failed ? Style::Bad : Style::Good);
  // Reset after the footer, so the next output that comes is preceded by its run's name.
  m_lastWriter = 0;
  AddIssues(runId, diagnostics);
  // The run's count of issues shown and its source go with it.
  m_issuesShown.erase(runId);
  m_runSources.erase(runId);
  UpdateTabTitles();
}

void BuildOutputPane::StartIssuesOf(int runId, const QString& source) {
  m_runSources[runId] = source;
  // A new run of a source replaces what its earlier runs reported.
  if (m_issueModel->StartRun(runId, source)) ScheduleIssueUpdate();
}

void BuildOutputPane::ClearIssues() {
  m_issueModel->Clear();
  m_columnsSized = false;
  UpdateIssues();
}

void BuildOutputPane::ScheduleIssueUpdate() {
  // With the output's flush: each new count lays out and paints the tab bar and the status bar.
  m_issueUpdateQueued = true;
  if (!m_flushTimer->isActive()) m_flushTimer->start();
}

void BuildOutputPane::SettleIssues() {
  if (m_issueModel->HasStale() || m_issueUpdateQueued) UpdateIssues();
}

void BuildOutputPane::UpdateIssues() {
  m_issueUpdateQueued = false;
  m_issueModel->Compact();
  // Columns are sized once per list, at the first update that finds rows; Clear and ClearIssues
  // reset the flag.
  if (!m_columnsSized && m_issueModel->Count() > 0) {
    m_columnsSized = true;
    m_issues->resizeColumnsToContents();
  }
  // The tab and the status bar's count (IssuesChanged) change together.
  m_issuesTitled = m_issueModel->Count();
  UpdateTabTitles();
  emit IssuesChanged();
}

bool BuildOutputPane::StepIssue(int step) {
  UpdateIssues();
  const int count = m_issueModel->Count();
  if (count == 0) return false;
  const int current = m_issues->currentIndex().isValid() ? m_issues->currentIndex().row() : -1;
  // With 5 issues, current row 0 and step -1, ((0 - 1) % 5 + 5) % 5 = 4, the last row; from row 4,
  // step 1 gives 0. With no current row, step 1 starts at the first row and -1 at the last.
  const int row = current < 0 ? (step > 0 ? 0 : count - 1) : ((current + step) % count + count) % count;
  const QModelIndex index = m_issueModel->index(row, 0);
  m_issues->setCurrentIndex(index);
  m_issues->scrollTo(index);
  emit IssueActivated(index.data(IssuesModel::kPathRole).toString(), index.data(IssuesModel::kLineRole).toInt());
  return true;
}

void BuildOutputPane::FocusCurrentTab() {
  if (QWidget* page = m_tabs->currentWidget()) page->setFocus(Qt::ShortcutFocusReason);
}

int BuildOutputPane::CurrentTab() const { return m_tabs->currentIndex(); }

void BuildOutputPane::SetCurrentTab(int index) {
  if (index >= 0 && index < m_tabs->count()) m_tabs->setCurrentIndex(index);
}

std::pair<int, int> BuildOutputPane::IssueCounts() {
  SettleIssues();
  return {m_issueModel->Errors(), m_issueModel->Warnings()}; }

void BuildOutputPane::AddIssues(int runId, const std::vector<Diagnostic>& diagnostics) {
  // operator[] creates a zero count for a new run. With 3 shown and 5 given, the subspan from 3
  // appends the last 2, and the count becomes 5.
  std::size_t& shown = m_issuesShown[runId];
  if (shown >= diagnostics.size()) return;
  const auto it = m_runSources.find(runId);
  m_issueModel->Append(runId, it == m_runSources.end() ? QString() : it->second, std::span(diagnostics).subspan(shown));
  shown = diagnostics.size();
  ScheduleIssueUpdate();
}

void BuildOutputPane::RunWarnings(int runId, const QString& name, const QString& source,
                                  const std::vector<Diagnostic>& warnings) {
  EnsureLineStart();
  for (const Diagnostic& d : warnings) Write(QStringLiteral("[%1] warning: %2\n").arg(name, Local(d.text)), Style::Plain);
  // The warning lines end with a newline and name their run, so the next output must name its own
  // run again.
  m_lastWriter = 0;
  // The run has ended: its source is named again so its next run drops them.
  m_issueModel->Append(source.isEmpty() ? 0 : runId, source, warnings);
  ScheduleIssueUpdate();
}

void BuildOutputPane::AppendNote(const QString& text, bool failed) {
  EnsureLineStart();
  Write(text + u'\n', failed ? Style::Bad : Style::Good);
  m_lastWriter = 0;
}

void BuildOutputPane::SetPending(const std::vector<PendingRow>& rows) {
  std::vector<std::string> entries;
  QStringList texts;
  for (const PendingRow& row : rows) {
    entries.push_back(row.entry);
    texts << row.text;
  }
  QStringList shown;
  for (int i = 0; i < m_pending->count(); ++i) shown << m_pending->item(i)->text();
  // An unchanged list is left alone, keeping its selection and sparing the tab bar a relayout.
  if (entries == m_pendingEntries && texts == shown) return;
  const int current = m_pending->currentRow();
  m_pendingEntries = std::move(entries);
  m_pending->clear();
  m_pending->addItems(texts);
  // The selection stays by row, clamped to the new list: row 4 in a list of 3 becomes row 2; no
  // selection before leaves none.
  if (current >= 0 && m_pending->count() > 0) m_pending->setCurrentRow(std::min(current, m_pending->count() - 1));
  m_forget->setEnabled(m_pending->currentRow() >= 0);
  UpdateTabTitles();
}

void BuildOutputPane::Clear() {
  // Unwritten text and the timer go as well, or a later flush would bring back text from before
  // the clear.
  m_unwritten.clear();
  m_unwrittenLines = 0;
  m_flushTimer->stop();
  m_output->clear();
  m_issueModel->Clear();
  m_columnsSized = false;
  UpdateIssues();
  m_atLineStart = true;
  m_lastWriter = 0;
  m_droppedLines = 0;
  m_dropped->hide();
  UpdateTabTitles();
}

void BuildOutputPane::CopyAll() { QApplication::clipboard()->setText(Text()); }

QString BuildOutputPane::Text() {
  Flush();
  Trim(0);
  // Flush and Trim(0) first, so the text holds everything written and at most the last kLinesKept
  // lines.
  return m_output->toPlainText();
}

int BuildOutputPane::IssueCount() {
  SettleIssues();
  return m_issueModel->Count();
}

void BuildOutputPane::UpdateTabTitles() {
  // A tab's new text lays the tab bar out again: only when it changed.
  const auto set = [this](int tab, const QString& text) {
    if (m_tabs->tabText(tab) != text) m_tabs->setTabText(tab, text);
  };
  set(1, m_issuesTitled ? tr("Issues (%1)").arg(m_issuesTitled) : tr("Issues"));
  set(2, m_pending->count() ? tr("Pending runs (%1)").arg(m_pending->count()) : tr("Pending runs"));
}

}  // namespace vornel
