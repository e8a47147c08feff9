// The main window's tree follows the disk: files deleted, made again or
// changed outside the program are marked as soon as the system reports them.
#include <QFileSystemWatcher>
#include <QSet>
#include <QTimer>
#include <algorithm>

#include "toolchain/file_states.h"
#include "ui/main_form.h"
#include "ui/run_commands.h"
#include "ui/widget_text.h"

namespace vornel {

namespace {

// Qt's watcher looks for each path it is given among all it watches, so a
// batch costs its size times theirs: thousands of files are given a few
// hundred per turn of the event loop, and never all at once.
constexpr qsizetype kWatchBatch = 300;

// Stops watching what is no longer wanted; returns what is wanted and not watched yet.
QStringList FollowPaths(QFileSystemWatcher& watcher, const QStringList& watched, const std::vector<std::string>& wanted) {
  QSet<QString> want;
  for (const auto& path : wanted) want.insert(Local(path));
  QStringList gone;
  for (const QString& path : watched) {
    if (!want.remove(path)) gone << path;
  }
  if (!gone.isEmpty()) watcher.removePaths(gone);
  return QStringList(want.begin(), want.end());
}

}  // namespace

void MainForm::WatchFiles() {
  // A build's results are watched once it ends (RefreshViews): each would
  // otherwise compare every path of the project.
  if (m_runCommands && m_runCommands->Building()) return;
  const WatchedPaths paths = PathsToWatch(m_ws);
  // Taking leave of most of what is watched (another project) costs as much
  // as adding it: a new watcher starts empty instead.
  if (m_watcher && m_watcher->files().size() > kWatchBatch &&
      static_cast<std::size_t>(m_watcher->files().size()) > 2 * paths.files.size()) {
    delete m_watcher;
    m_watcher = nullptr;
  }
  if (!m_watcher) {
    m_watcher = new QFileSystemWatcher(this);
    m_watcher->setObjectName("DiskWatcher");
    if (!m_diskCalm) {
      m_diskCalm = new QTimer(this);
      m_diskCalm->setSingleShot(true);
      m_diskCalm->setInterval(150);
      connect(m_diskCalm, &QTimer::timeout, this, &MainForm::RecheckDisk);
    }
    connect(m_watcher, &QFileSystemWatcher::fileChanged, m_diskCalm, qOverload<>(&QTimer::start));
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_diskCalm, qOverload<>(&QTimer::start));
  }
  m_watchQueue = FollowPaths(*m_watcher, m_watcher->directories(), paths.folders);
  m_watchQueue += FollowPaths(*m_watcher, m_watcher->files(), paths.files);
  WatchQueued();
}

void MainForm::WatchQueued() {
  if (m_watchQueue.isEmpty() || !m_watcher) return;
  const qsizetype count = std::min(kWatchBatch, m_watchQueue.size());
  const QStringList batch = m_watchQueue.mid(m_watchQueue.size() - count);
  m_watchQueue.resize(m_watchQueue.size() - count);
  // A path that does not exist is refused; its folder's watch reports it coming back.
  // What happened to the added ones before the watch began is read at once.
  if (m_watcher->addPaths(batch).size() < batch.size()) m_diskCalm->start();
  if (m_watchQueue.isEmpty() || m_watchBatchQueued) return;
  m_watchBatchQueued = true;
  QTimer::singleShot(0, this, [this] {
    m_watchBatchQueued = false;
    WatchQueued();
  });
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
