#include "ui/run_commands.h"

#include <QDesktopServices>
#include <QProcess>
#include <QTimer>

#include "platform/paths.h"
#include "project/workspace.h"
#include "toolchain/pending_entry.h"
#include "toolchain/tool_commands.h"
#include "ui/widget_text.h"

namespace vornel {

RunCommands::RunCommands(Workspace& workspace, BuildOutputPane& pane, QObject* parent)
    : QObject(parent), m_ws(workspace), m_pane(pane), m_runs(workspace, m_processLauncher) {
  setObjectName("RunCommands");
  m_runs.SetObserver(this);
  m_poll.SetRuns(&m_runs);
  m_timer = new QTimer(this);
  m_timer->setObjectName("RunsTimer");
  m_timer->setInterval(100);
  connect(m_timer, &QTimer::timeout, this, &RunCommands::PollRuns);
  m_startEditor = [](const QString& program, const QStringList& args) {
    return QProcess::startDetached(program, args);
  };
  m_openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  connect(&m_pane, &BuildOutputPane::IssueActivated, this, &RunCommands::OpenIssue);
  connect(&m_pane, &BuildOutputPane::ForgetRequested, this, &RunCommands::Forget);
}

RunCommands::~RunCommands() { m_runs.SetObserver(nullptr); }

void RunCommands::SetEditorStarter(std::function<bool(const QString&, const QStringList&)> starter) {
  m_startEditor = std::move(starter);
}

void RunCommands::SetUrlOpener(std::function<bool(const QUrl&)> opener) { m_openUrl = std::move(opener); }

void RunCommands::Run(std::vector<int> (*command)(Workspace&, ToolRuns&)) {
  command(m_ws, m_runs);
  AfterStart();
}

void RunCommands::CLangcompileselectedClick() { Run(vornel::CLangcompileselectedClick); }
void RunCommands::CLangcompileallClick() { Run(vornel::CLangcompileallClick); }
void RunCommands::AssemblercompileselectedClick() { Run(vornel::AssemblercompileselectedClick); }
void RunCommands::AssemblercompileallClick() { Run(vornel::AssemblercompileallClick); }
void RunCommands::CompileCurrentClick() { Run(vornel::CompileCurrentClick); }

void RunCommands::BuildallClick() {
  if (m_build) return;
  BuildOptions options;
  // As "vornel make": an object that could not join fails the build unless allowed.
  options.missingObjects = m_ws.AllowMissingObjects ? MissingObjects::kLeaveOut : MissingObjects::kRefuse;
  m_build = std::make_unique<BuildAll>(m_ws, m_runs, m_poll, std::move(options));
  emit RunsStarted();
  m_pane.AppendNote(tr("Build all: %n source(s)", nullptr, m_build->Planned()), false);
  StepBuild();
  AfterStart();
}

void RunCommands::AfterStart() {
  if (m_runs.ActiveCount() > 0 && !m_timer->isActive()) m_timer->start();
  ShowPending();
}

void RunCommands::PollRuns() {
  m_runs.Poll();
  StepBuild();
  if (m_runs.ActiveCount() == 0) m_timer->stop();
  ShowPending();
}

PollResult RunCommands::Tick() {
  PollResult result;
  try {
    result = m_poll.TmrTimer(m_ws);
  } catch (...) {
    StepBuild();
    ShowPending();
    throw;
  }
  if (result.handled && !result.warnings.empty()) ShowJoinWarnings(result);
  StepBuild();
  if (result.handled) ShowPending();
  return result;
}

void RunCommands::ShowJoinWarnings(const PollResult& result) {
  const ToolRun* run = m_runs.NoteJoinWarnings(result.entry, result.listPath, result.warnings);
  std::vector<Diagnostic> warnings;
  for (const std::string& text : result.warnings) warnings.push_back({result.listPath, 0, 0, Severity::Warning, text});
  const std::string name = ExtractFileName(run ? run->source : result.listPath);
  m_pane.RunWarnings(run ? run->id : 0, Local(name), warnings);
  emit Message(Local(name + ": finished with warnings: " + result.warnings.front()));
  if (run) RefreshSource(run->source);
}

void RunCommands::StepBuild() {
  if (!m_build) return;
  m_build->Step();
  if (m_runs.ActiveCount() > 0 && !m_timer->isActive()) m_timer->start();
  if (!m_build->Done()) return;
  const bool failed = m_build->GetState() == BuildAll::State::Failed;
  for (const BuildFailure& failure : m_build->Failures())
    m_pane.AppendNote(QStringLiteral("  ") + Local(BuildFailureText(failure)), true);
  for (const std::string& warning : m_build->ProcessFile().warnings)
    m_pane.AppendNote(QStringLiteral("warning: ") + Local(warning), false);
  const QString status = Local(m_build->StatusText());
  m_pane.AppendNote(status, failed);
  m_build.reset();
  emit Message(status);
  emit BuildEnded();
}

void RunCommands::ShowPending() {
  std::vector<PendingRow> rows;
  for (const std::string& entry : m_ws.PendingList()) {
    const PendingEntry parsed = ParsePendingEntry(entry);
    QString state;
    if (m_runs.IsRunning(entry)) {
      state = tr("running");
    } else if (const std::string failure = m_poll.JoinFailure(entry); !failure.empty()) {
      state = Local(failure);
    } else {
      state = tr("waiting for its result to join");
    }
    const QString kind = parsed.kind == nkLlvmFiles ? tr("compile") : tr("assemble");
    rows.push_back({entry, QStringLiteral("%1 (%2): %3").arg(Local(parsed.path), kind, state)});
  }
  m_pane.SetPending(rows);
  emit StatesChanged();
}

void RunCommands::Forget(const std::string& entry) {
  m_runs.Forget(entry);
  ShowPending();
  emit Message(tr("No longer waiting for %1").arg(Local(ParsePendingEntry(entry).path)));
}

void RunCommands::RefreshSource(const std::string& source) {
  ProjectTree& tree = m_ws.Tree();
  const int count = tree.Count();
  for (int i = 0; i < count; ++i) {
    TreeNode* node = tree.NodeAt(i);
    if ((node->Kind() == nkCSource || node->Kind() == nkAssmSource) && node->Text() == source) tree.Refresh(node);
  }
}

void RunCommands::RunStarted(const ToolRun& run) {
  emit RunsStarted();
  m_pane.RunStarted(run.id, Local(RunHeaderText(run)));
  RefreshSource(run.source);
}

void RunCommands::RunOutput(const ToolRun& run, std::string_view text) {
  m_pane.RunOutput(run.id, Local(ExtractFileName(run.source)), text, run.diagnostics);
}

void RunCommands::RunFinished(const ToolRun& run) {
  m_pane.RunFinished(run.id, Local(ExtractFileName(run.source)), Local(RunFooterText(run)), run.Failed(),
                     run.diagnostics);
  emit Message(Local(RunOutcomeText(run)));
  RefreshSource(run.source);
  if (!run.Failed()) emit JoinReady();
}

void RunCommands::OpenIssue(const QString& file, int line) {
  const std::string path = AbsolutePath(Bytes(file));
  const std::vector<std::string> words = EditorCommandArgs(m_ws.EditorCommand, path, line);
  bool opened = false;
  if (words.empty()) {
    opened = m_openUrl(FileUrl(path));
  } else {
    QStringList args;
    for (std::size_t i = 1; i < words.size(); ++i) args << Local(words[i]);
    opened = m_startEditor(Local(words[0]), args);
  }
  if (!opened) emit Message(tr("Cannot open %1 at line %2 with the editor").arg(Local(path)).arg(line));
}

}  // namespace vornel
