// The main window's tree follows the disk: files deleted, made again or
// changed outside the program are marked as soon as the system reports them.
#include <QFileSystemWatcher>
#include <QSet>
#include <QTimer>

#include "toolchain/file_states.h"
#include "ui/main_form.h"
#include "ui/run_commands.h"
#include "ui/widget_text.h"

namespace vornel {

namespace {

// True when paths were added: what happened to them before the watch began is read at once.
bool FollowPaths(QFileSystemWatcher& watcher, const QStringList& watched, const std::vector<std::string>& wanted) {
  QSet<QString> want;
  for (const auto& path : wanted) want.insert(Local(path));
  QStringList gone;
  for (const QString& path : watched) {
    if (!want.remove(path)) gone << path;
  }
  if (!gone.isEmpty()) watcher.removePaths(gone);
  if (want.isEmpty()) return false;
  // A path that does not exist is refused; its folder's watch reports it coming back.
  return watcher.addPaths(QStringList(want.begin(), want.end())).size() < want.size();
}

}  // namespace

void MainForm::WatchFiles() {
  // A build's results are watched once it ends (RefreshViews): each would
  // otherwise compare every path of the project.
  if (m_runCommands && m_runCommands->Building()) return;
  if (!m_watcher) {
    m_watcher = new QFileSystemWatcher(this);
    m_diskCalm = new QTimer(this);
    m_diskCalm->setSingleShot(true);
    m_diskCalm->setInterval(150);
    connect(m_diskCalm, &QTimer::timeout, this, &MainForm::RecheckDisk);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, m_diskCalm, qOverload<>(&QTimer::start));
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_diskCalm, qOverload<>(&QTimer::start));
  }
  const WatchedPaths paths = PathsToWatch(m_ws);
  const bool newFolders = FollowPaths(*m_watcher, m_watcher->directories(), paths.folders);
  const bool newFiles = FollowPaths(*m_watcher, m_watcher->files(), paths.files);
  if (newFolders || newFiles) m_diskCalm->start();
}

void MainForm::WatchFilesSoon() {
  if (m_watchSoon) return;
  m_watchSoon = true;
  QTimer::singleShot(0, this, [this] {
    m_watchSoon = false;
    WatchFiles();
  });
}

void MainForm::RecheckDisk() {
  // Read again once the build ends.
  if (m_runCommands && m_runCommands->Building()) return;
  for (TreeNode* node : RecheckFileStates(m_ws)) m_ws.Tree().Refresh(node);
  // A file written anew by replacing it has left the watch; take it in again.
  WatchFiles();
}

}  // namespace vornel
