/*
 * Runs the vornel command line end to end on the fixture's project, settings and instruction set
 * files, checking the exit code, the exact stderr and the stdout. Usage and settings problems exit
 * with 2 and leave no .process file behind. A missing instruction set is only a warning. FIFOs and
 * devices are refused rather than read. A settings file without read permission is tested in a
 * forked child, so that a root test run can drop its rights first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif
#include <unistd.h>

#include "cli_run.h"
#include "project_fixture.h"
#include "core/posix_only.h"

namespace vornel {
namespace {

TEST_F(ProjectCommandTest, UsageProblemsExitWithTwo) {
  // This path is never created, so it exercises the "does not exist" messages.
  const std::string missing = dir.Path("missing.project");
  const struct {
    std::vector<std::string> args;
    std::string err;
  } rows[] = {
      {{"build"}, "vornel: no project file given\nusage: vornel build FILE.project [OPTIONS]\n"},
      {{"tree", "--json"}, "vornel: no project file given\nusage: vornel tree FILE.project [OPTIONS]\n"},
      {{"build", project, project}, "vornel: only one project file can be given\n"},
      {{"build", "--keep-going", project}, "vornel: unknown option '--keep-going'\n"},
      {{"tree", project, "--settings"}, "vornel: --settings needs a file\n"},
      // An empty name would quietly read the default file.
      {{"build", project, "--settings="}, "vornel: --settings needs a file\n"},
      {{"build", missing, "--settings", settings}, "vornel: project file \"" + missing + "\" does not exist\n"},
      {{"tree", dir.Dir(), "--settings", settings}, "vornel: " + dir.Dir() + ": Is a directory\n"},
      {{"build", project, "--settings=" + missing},
       "vornel: settings file \"" + missing + "\" does not exist\n"},
      {{"tree", project, "--settings", dir.Dir()}, "vornel: " + dir.Dir() + ": Is a directory\n"},
      // Any other file would open as an empty project and get an empty process file beside it.
      {{"make", csource, "--settings", settings}, "vornel: " + csource + " is not a project file\n"},
      {{"build", settings, "--settings", settings}, "vornel: " + settings + " is not a project file\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    const CliRun run = RunVornel(row.args);
    EXPECT_EQ(run.code, 2);
    // rfind at position 0 checks that stderr starts with the expected text, which lets further
    // usage lines follow.
    EXPECT_EQ(run.err.rfind(row.err, 0), 0u) << run.err;
    EXPECT_EQ(run.out, "");
  }
  // A refused command must not create a process file beside the project or anywhere else in the
  // directory.
  EXPECT_EQ(Listing(dir.Dir()).count("demo.process"), 0u);
  for (const std::string& name : Listing(dir.Dir())) EXPECT_FALSE(name.ends_with(".process")) << name;

  // Help exits with 0 and shows both the settings option with its value name and --json, for each
  // command.
  for (const char* command : {"build", "tree"}) {
    const CliRun run = RunVornel({command, "--help"});
    EXPECT_EQ(run.code, 0);
    EXPECT_NE(run.out.find("  --settings FILE "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("--json "), std::string::npos) << run.out;
  }
}

TEST_F(ProjectCommandTest, AnUnreadableInstructionSetIsAWarning) {
  const std::string gone = dir.Path("gone.iset");
  WriteSettings({isets[1], gone, isets[0]});  // the scan stops at the missing file: only DSP is known
  const std::string warning = "vornel: warning: Cannot open file \"" + gone + "\". No such file or directory\n";
  const CliRun build = RunVornel({"build", project, "--settings", settings});
  EXPECT_EQ(build.code, 0);
  EXPECT_EQ(build.err, warning);
  // The build prints the process file's full path and then a line starting with its bare name.
  EXPECT_EQ(build.out.rfind(dir.Path("demo.process") + "\ndemo.process: ", 0), 0u) << build.out;

  const CliRun tree = RunVornel({"tree", project, "--settings", settings});
  ASSERT_EQ(tree.code, 0);
  EXPECT_EQ(tree.err, warning);
  for (const std::string& line : std::vector<std::string>{
           "    " + Quoted(csource) + "  kind 10  tag 0",
           "  slot 0  \"code\"  length 4 (128 bytes)  config 0 (\"DSP\")",
           "  slot 1  \"data\"  length 3 (96 bytes)  config 0 (\"DSP\")",  // RISC is unknown: 0
       })
    EXPECT_TRUE(HasLine(tree.out, line)) << "missing line: " << line << "\nin:\n" << tree.out;
}

TEST_F(ProjectCommandTest, OnlyRegularFilesAreRead) {
  SKIP_ON_WINDOWS("a FIFO");
  // Neither may hang the command nor read as an empty file.
  const std::string fifo = dir.Path("fifo");
  // The FIFO has no writer, so any attempt to open and read it as a file would block.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const struct {
    std::string name;
    std::vector<std::string> args;
    int code;
    std::string err;
  } rows[] = {
      {"fifo as project", {"build", fifo, "--settings", settings}, 1,
       "vornel: Cannot open file \"" + fifo + "\". Not a regular file\n"},
      {"device as project", {"tree", "/dev/zero", "--settings", settings}, 1,
       "vornel: Cannot open file \"/dev/zero\". Not a regular file\n"},
      {"fifo as settings", {"build", project, "--settings", fifo}, 2,
       "vornel: Cannot open file \"" + fifo + "\". Not a regular file\n"},
      {"device as settings", {"tree", project, "--settings=/dev/zero"}, 2,
       "vornel: Cannot open file \"/dev/zero\". Not a regular file\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const CliRun run = RunVornel(row.args);
    EXPECT_EQ(run.code, row.code);
    EXPECT_EQ(run.err, row.err);
    if (row.code != 0) {
      EXPECT_EQ(run.out, "");
    }
  }
  EXPECT_EQ(Listing(dir.Dir()).count("demo.process"), 0u);
  // Nothing is written beside a device path either.
  EXPECT_FALSE(std::filesystem::exists("/dev/zero.process"));
}

TEST_F(ProjectCommandTest, ASettingsFileThatCannotBeReadExitsWithTwo) {
#ifdef _WIN32
  GTEST_SKIP() << "needs permission bits and fork, which Windows lacks";
#else
  // The content is valid and uses CRLF lines, so the only cause of failure is the permission bits
  // removed next.
  const std::string locked = dir.Write("locked.ini", "[Instruction sets]\r\nSET0=" + isets[0] + "\r\n");
  ::chmod(locked.c_str(), 0);
  // Root reads any file: the command then runs as an ordinary user, in a child.
  const bool root = ::geteuid() == 0;
  ::chmod(dir.Dir().c_str(), 0755);
  // Flushing before fork keeps buffered output from being written twice, once by each process.
  std::fflush(nullptr);
  // The pipe carries the child's stderr text back to the parent.
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Exit code 99 reports that the rights could not be dropped, and the parent turns that into a
    // skip.
    if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(99);
    const CliRun run = RunVornel({"tree", project, "--settings", locked});
    (void)!::write(pipeFds[1], run.err.data(), run.err.size());
    ::_exit(run.code);
  }
  ::close(pipeFds[1]);
  std::string err;
  char buffer[512];
  // Reading ends at end of file, which needs the parent's write end closed and the child exited.
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) err.append(buffer, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed by a signal fails here, before its exit code is read.
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 99) GTEST_SKIP() << "cannot run as an ordinary user";
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(err, "vornel: Cannot open file \"" + locked + "\". Permission denied\n");
#endif
}

}  // namespace
}  // namespace vornel
