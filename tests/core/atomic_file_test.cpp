/*
 * Tests WriteFileAtomically and AtomicFile. A commit replaces the target's contents and keeps its
 * mode, its owner and any symbolic link on the way to it. A failed write, a stop before the
 * rename, a refused read-only target or a killed writer leaves the old contents and no extra entry
 * in the folder. FileCount proves that no temporary file is left over. InChild and StartWriter
 * fork children, so that a change of user or a signal reaches only the child. The named temporary
 * file, chosen with UseNamedTemporary, is tested both when it commits and when it is removed on
 * signals.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <csignal>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif
#include <unistd.h>

#include "platform/atomic_file.h"
#include "temp_dir.h"
#include "posix_only.h"

namespace vornel {
namespace {


// Counts the entries of the test folder without descending into subfolders. The tests compare this
// with the entries they made themselves, so a temporary file left behind raises the count by one.
int FileCount(const TempDir& dir) {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Dir())) ++n;
  return n;
}

TEST(AtomicFile, CommitReplacesTheTargetAndKeepsItsMode) {
#ifdef _WIN32
  GTEST_SKIP() << "needs permission bits, which Windows lacks";
#else
  TempDir dir;
  const auto target = dir.Write("p.project", "old");
  ::chmod(target.c_str(), 0640);
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(target, "new contents", &error)) << error;
  EXPECT_EQ(Slurp(target), "new contents");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // Masks out the file-type bits, so that only the permission bits set by chmod before the write
  // are compared.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // One entry means the temporary file was renamed onto the target and nothing else stays in the
  // folder.
  EXPECT_EQ(FileCount(dir), 1);
#endif
}

TEST(AtomicFile, FailuresLeaveTheTargetAndNoTemporaryFile) {
  TempDir dir;
  const auto target = dir.Write("p.process", "old");
  {
    AtomicFile file(target);
    ASSERT_TRUE(file.Open());
    // With FailWritesAfter(4), the ten-byte write is expected to fail with the out-of-space
    // message. Commit must then refuse instead of renaming a partial file.
    file.FailWritesAfter(4);
    EXPECT_FALSE(file.Write("0123456789"));
    EXPECT_EQ(file.Error(), "No space left on device");
    EXPECT_FALSE(file.Commit());
  }
  {
    // This file is opened and written but never committed. Leaving the block must discard its
    // temporary file, which the count below checks.
    AtomicFile file(target);
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.Write("never committed"));
  }
  EXPECT_EQ(Slurp(target), "old");
  EXPECT_EQ(FileCount(dir), 1);

  std::string error;
  // The folder does not exist, so the error is the text of the missing-file error rather than a
  // generic one.
  EXPECT_FALSE(WriteFileAtomically(dir.Path("missing/folder/x"), "x", &error));
  EXPECT_EQ(error, "No such file or directory");
}

TEST(AtomicFile, AStopBeforeTheRenameLeavesTheOldFile) {
  TempDir dir;
  const auto target = dir.Write("p.project", "old");
  AtomicFile file(target);
  ASSERT_TRUE(file.Open());
  ASSERT_TRUE(file.Write("new"));
  // Commit is stopped just before the rename. At that point the old target must still be whole.
  file.StopBeforeRename();
  EXPECT_FALSE(file.Commit());
  EXPECT_EQ(Slurp(target), "old");
}

#ifndef _WIN32
// Runs body in a child process and returns its exit status as waitpid gives it.
template <typename Body>
int InChild(Body body) {
  // Flushes stdio before forking, so that output still buffered is not written twice, once by each
  // process.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  // _exit skips atexit handlers and the test framework's teardown in the child. The parent alone
  // reports results.
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

// Owner given to the fixture when the test runs as root, so that the writer is an ordinary user.
constexpr uid_t kNobody = 65534;
#endif

TEST(AtomicFile, AReadOnlyTargetIsRefusedForAnOrdinaryUser) {
#ifdef _WIN32
  GTEST_SKIP() << "needs permission bits and another user, which Windows lacks";
#else
  TempDir dir;
  // A folder the user may write in, holding the user's own file of mode 0444.
  ::chmod(dir.Dir().c_str(), 0711);
  const std::string folder = dir.Path("home");
  ::mkdir(folder.c_str(), 0755);
  const std::string target = dir.Write("home/p.project", "old");
  ::chmod(target.c_str(), 0444);
  // Root ignores permission bits. The fixture is therefore handed to kNobody, and the child drops
  // to that user before it writes.
  const bool root = ::geteuid() == 0;
  if (root && (::chown(folder.c_str(), kNobody, kNobody) != 0 || ::chown(target.c_str(), kNobody, kNobody) != 0))
    GTEST_SKIP() << "cannot hand the fixture to uid " << kNobody;

  const int status = InChild([&] {
    // The group is changed before the user, because once the user is no longer root, setgid is no
    // longer allowed. Exit code 99 tells the parent to skip.
    if (root && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) return 99;
    std::string error;
    if (WriteFileAtomically(target, "new", &error)) return 1;
    return error == "Permission denied" ? 0 : 2;
  });
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 99) GTEST_SKIP() << "cannot run as uid " << kNobody;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the file was replaced; 2: another reason was given";
  EXPECT_EQ(Slurp(target), "old");
  // One entry, the home folder: the refusal created nothing at the top of the test folder.
  EXPECT_EQ(FileCount(dir), 1);
#endif
}

TEST(AtomicFile, ASymlinkedTargetHasItsFileReplacedAndStaysALink) {
#ifdef _WIN32
  GTEST_SKIP() << "needs symbolic links any user may make, which Windows lacks";
#else
  TempDir dir;
  ::mkdir(dir.Path("real").c_str(), 0755);
  const std::string real = dir.Write("real/p.project", "old");
  // The relative link resolves against the link's own folder, which is the test folder. So both
  // spellings reach real/p.project.
  for (const char* link : {"absolute.project", "relative.project"}) {
    SCOPED_TRACE(link);
    const std::string linkPath = dir.Path(link);
    const std::string pointsTo = std::string(link) == "absolute.project" ? real : "real/p.project";
    ASSERT_EQ(::symlink(pointsTo.c_str(), linkPath.c_str()), 0);
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(linkPath, std::string("through ") + link, &error)) << error;
    struct stat st {};
    // lstat looks at the link itself, not at the file it points to, so this proves the link was
    // kept rather than replaced by a plain file.
    ASSERT_EQ(::lstat(linkPath.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(Slurp(real), std::string("through ") + link);
  }
  // Three entries: the real folder and the two links.
  EXPECT_EQ(FileCount(dir), 3);
  // A link to a file not yet there creates that file.
  ASSERT_EQ(::symlink("real/new.process", dir.Path("dangling").c_str()), 0);
  ASSERT_TRUE(WriteFileAtomically(dir.Path("dangling"), "made"));
  EXPECT_EQ(Slurp(dir.Path("real/new.process")), "made");
#endif
}

TEST(AtomicFile, RootKeepsTheOwnerAndModeOfAnotherUsersFile) {
#ifdef _WIN32
  GTEST_SKIP() << "needs owners and permission bits, which Windows lacks";
#else
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another user";
  TempDir dir;
  const std::string target = dir.Write("p.project", "old");
  ASSERT_EQ(::chown(target.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
  ASSERT_TRUE(WriteFileAtomically(target, "new"));
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_gid, kNobody);
  // 07777 also keeps the setuid, setgid and sticky bits, so a changed special bit would show here.
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  EXPECT_EQ(Slurp(target), "new");
#endif
}

#ifndef _WIN32
// A child that opens the file, writes to it and then waits to be killed.
pid_t StartWriter(const std::string& target, bool named, bool cleanupOnSignals) {
  // The pipe is a handshake. The parent blocks until the child has opened the file and written
  // 100000 bytes, so the signal arrives while the temporary file exists.
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (cleanupOnSignals) RemoveTemporaryFilesOnSignals();
    AtomicFile file(target);
    if (named) file.UseNamedTemporary();
    // Exit code 3 closes the write end without a byte. The parent's read then returns 0, and
    // StartWriter returns -1.
    if (!file.Open() || !file.Write(std::string(100000, 'x'))) ::_exit(3);
    const char unnamed = file.Unnamed() ? 'u' : 'n';
    (void)!::write(ready[1], &unnamed, 1);
    // The child sleeps until the parent's signal ends it. It never commits.
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char unnamed = 0;
  const bool started = ::read(ready[0], &unnamed, 1) == 1;
  ::close(ready[0]);
  // Prints a note when the kind of temporary file differs from the one asked for. For example,
  // named false with a reply of 'n' means a named file was used.
  if (started && named != (unnamed == 'n')) std::printf("note: the temporary file is %s\n", unnamed == 'u' ? "unnamed" : "named");
  return started ? pid : -1;
}
#endif

TEST(AtomicFile, AKilledWriterLeavesNoFileBehind) {
#ifdef _WIN32
  GTEST_SKIP() << "needs fork (vornel.exe is killed while it writes in the Wine run instead), which Windows lacks";
#else
  TempDir dir;
  const std::string target = dir.Write("p.process", "old");
  const pid_t pid = StartWriter(target, false, false);
  ASSERT_GT(pid, 0);
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(Slurp(target), "old");
  EXPECT_EQ(FileCount(dir), 1);
#endif
}

TEST(AtomicFile, TheNamedTemporaryFileGoesOnInterruptTerminateAndHangUp) {
#ifdef _WIN32
  GTEST_SKIP() << "needs fork and signals, which Windows lacks";
#else
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    const std::string target = dir.Write("p.process", "old");
    const pid_t pid = StartWriter(target, true, true);
    ASSERT_GT(pid, 0);
    // Two entries: the target and the named temporary file while the writer waits.
    EXPECT_EQ(FileCount(dir), 2);  // the named temporary file is there while it writes
    ::kill(pid, signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    // The status must still report the signal itself, not a normal exit, after the handler has
    // removed the file.
    EXPECT_EQ(WTERMSIG(status), signal);  // it still ends by the signal
    EXPECT_EQ(Slurp(target), "old");
    EXPECT_EQ(FileCount(dir), 1);
  }
#endif
}

TEST(AtomicFile, TheNamedFallbackCommitsLikeTheUnnamedFile) {
  TempDir dir;
  const auto target = dir.Write("p.project", "old");
  AtomicFile file(target);
  file.UseNamedTemporary();
  ASSERT_TRUE(file.Open());
  // UseNamedTemporary before Open makes the file named, so Unnamed() is false.
  EXPECT_FALSE(file.Unnamed());
  ASSERT_TRUE(file.Write("new"));
  ASSERT_TRUE(file.Commit()) << file.Error();
  EXPECT_EQ(Slurp(target), "new");
  EXPECT_EQ(FileCount(dir), 1);
}

}  // namespace
}  // namespace vornel
