// The main window's tree follows the disk: files deleted, made again or
// changed outside the program are marked as soon as the system reports them.
#include <QSocketNotifier>
#include <QTimer>
#include <unordered_set>

#include "platform/folder_watch.h"
#include "platform/paths.h"
#include "platform/stat_cache.h"
#include "toolchain/file_states.h"
#include "ui/main_form.h"
#include "ui/run_commands.h"

namespace vornel {

namespace {

// A burst of changes (a build, a checkout) is read once, this long after its last.
constexpr int kCalmMs = 150;
constexpr int kRetryMs = 1000;

}  // namespace

void MainForm::WatchFiles() {
  // A build's results are watched once it ends (RefreshViews).
  if (m_runCommands && m_runCommands->Building()) return;
  if (!m_folderWatch) {
    m_folderWatch = std::make_unique<FolderWatch>();
    m_diskLooks = std::make_unique<StatCache>();
    if (!m_diskCalm) {
      m_diskCalm = new QTimer(this);
      m_diskCalm->setSingleShot(true);
      connect(m_diskCalm, &QTimer::timeout, this, &MainForm::RecheckDisk);
    }
    if (m_folderWatch->Valid()) {
      m_watchNotifier = new QSocketNotifier(m_folderWatch->Descriptor(), QSocketNotifier::Read, this);
      m_watchNotifier->setObjectName("DiskWatcher");
      // Read at once, so the system's queue never fills (a build writes
      // thousands of files) and the notifier stops firing; marked after the calm.
      connect(m_watchNotifier, &QSocketNotifier::activated, this, [this] {
        TakeDiskChanges();
        m_diskCalm->start(kCalmMs);
      });
    }
  }
  // One watch per folder that holds a file of the project; the files are seen through it.
  const WatchedPaths paths = PathsToWatch(m_ws);
  std::unordered_set<std::string> added;
  for (const std::string& folder : paths.folders) {
    const std::string named = folder.empty() || folder.back() == '/' ? folder : folder + '/';
    if (!m_folderWatch->Watches(named)) added.insert(named);
  }
  const auto refused = m_folderWatch->WatchFolders(paths.folders);
  // What was known of a file before its folder's watch began may be old
  // already, and what happened to it meanwhile is read at once.
  if (!added.empty()) {
    m_diskLooks->ForgetIf([&](const std::string& path) { return added.contains(ExtractFilePath(path)); });
  }
  // A folder that cannot be watched (gone) is tried again a second later.
  if (!added.empty()) m_diskCalm->start(kCalmMs);
  else if (!refused.empty() && !m_diskCalm->isActive()) m_diskCalm->start(kRetryMs);
}

void MainForm::WatchFilesSoon() {
  if (m_watchSoon) return;
  m_watchSoon = true;
  QTimer::singleShot(0, this, [this] {
    m_watchSoon = false;
    WatchFiles();
  });
}

void MainForm::TakeDiskChanges() {
  if (!m_folderWatch) return;
  const FolderWatch::Changes changes = m_folderWatch->TakeChanges();
  if (changes.overflow || !changes.foldersGone.empty()) {
    m_diskLooks->Clear();
  } else {
    for (const std::string& path : changes.paths) m_diskLooks->Forget(path);
  }
}

StatCache& MainForm::DiskLooks() {
  if (!m_folderWatch) WatchFiles();
  if (!m_folderWatch) m_folderWatch = std::make_unique<FolderWatch>();
  if (!m_diskLooks) m_diskLooks = std::make_unique<StatCache>();
  TakeDiskChanges();
  // Only a watched folder that reports every change tells what did not
  // change: whatever else is known is read again.
  m_diskLooks->ForgetIf(
      [this](const std::string& path) { return !m_folderWatch->SeesEveryChange(ExtractFilePath(path)); });
  return *m_diskLooks;
}

void MainForm::RecheckDisk() {
  // Read again once the build ends.
  if (m_runCommands && m_runCommands->Building()) return;
  for (TreeNode* node : RecheckFileStates(m_ws, &DiskLooks())) m_ws.Tree().Refresh(node);
  // A folder made again after it went is taken in again, on the next turn:
  // each of the two looks at every file of the project.
  WatchFilesSoon();
}

}  // namespace vornel
