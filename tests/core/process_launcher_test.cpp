/*
 * Runs ProcessLauncher against real child processes, with separate test bodies for Windows and for
 * POSIX systems. Each test starts a tool with Start and then drives it as a command loop would:
 * WaitForActivity sleeps until a pipe or the process has news, Poll collects it, and TakeOutput
 * drains the chunks, repeating until Finished. RunToEnd packages that loop. The tests cover
 * argument passing, the working folder, PATH search, reasons a start fails, and large output. They
 * also cover how a run ends, by exit, signal, Stop or destruction, with its descendants ended and
 * no child left unreaped.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#ifdef _WIN32
#include <windows.h>
#else
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "platform/process_launcher.h"
#include "temp_dir.h"

namespace vornel {
namespace {

#ifndef _WIN32
// The shebang line plus mode 0755 let the launcher exec the file directly.
std::string WriteScript(const TempDir& dir, const std::string& name, const std::string& body) {
  const std::string path = dir.Write(name, "#!/bin/sh\n" + body);
  ::chmod(path.c_str(), 0755);
  return path;
}

// waitpid on any child fails with ECHILD only when this process has no children at all, running or
// zombie. So true means every child started so far has been reaped.
bool NoChildLeft() { return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

#endif

struct Collected {
  std::string out;
  std::string err;
  std::string order;  // "o" and "e" per chunk
};

// Drives a process to its end as a command's loop would, for at most ten seconds.
Collected RunToEnd(ToolProcess& process) {
  Collected c;
  // The deadline turns a hung tool into failed expectations rather than a hung test, which is why
  // callers assert Finished afterwards.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!process.Finished() && std::chrono::steady_clock::now() < deadline) {
    WaitForActivity({&process}, 100);
    process.Poll();
    // Chunks arrive in the order read, so appending each one to its stream rebuilds that stream's
    // exact text.
    for (OutputChunk& chunk : process.TakeOutput()) {
      (chunk.stream == OutputStream::Out ? c.out : c.err) += chunk.text;
      c.order += chunk.stream == OutputStream::Out ? "o" : "e";
    }
  }
  return c;
}

#ifdef _WIN32
// The stand-in tool copied under the name of the part it plays.
std::string StandIn(const TempDir& dir, const std::string& part) {
  const std::string path = dir.Path(part + ".exe");
  // overwrite_existing lets a test copy the same tool twice under one name, as
  // StartsTheToolInTheFolderGiven does.
  std::filesystem::copy_file(VORNEL_STANDIN_TOOL, path, std::filesystem::copy_options::overwrite_existing);
  return path;
}

bool ProcessHasEnded(DWORD pid) {
  const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
  // OpenProcess fails once no process has this id, which counts as ended; otherwise the handle is
  // waited on for up to two seconds.
  if (process == nullptr) return true;
  const bool ended = ::WaitForSingleObject(process, 2000) == WAIT_OBJECT_0;
  ::CloseHandle(process);
  return ended;
}

TEST(ProcessLauncher, WatchesTheToolWithItsArgumentsUnchanged) {
  TempDir dir;
  ProcessLauncher launcher;
  // Each argument comes back whole: spaces, quotes, backslashes before a quote and at the end.
  const std::vector<std::string> args = {"my file.c", "a;b", "'q\"", "", "C:\\dir\\", "x\\\\\"y", "%PATH%", "tab\there"};
  LaunchResult result = launcher.Start(StandIn(dir, "echo-args"), args);
  ASSERT_TRUE(result.process) << result.reason;
  result.process->Poll();
  // A Poll straight after Start must not find the run over, which shows Start returns without
  // waiting for the tool.
  EXPECT_FALSE(result.process->Finished()) << "Start waited for the tool";
  const Collected c = RunToEnd(*result.process);
  ASSERT_TRUE(result.process->Finished());
  std::string expected;
  for (const std::string& arg : args) expected += "[" + arg + "]\n";
  EXPECT_EQ(c.out, expected);
  EXPECT_EQ(c.err, "x.c:3:1: error: bad\n");
  EXPECT_EQ(result.process->Status().code, 3);
  EXPECT_EQ(result.process->Status().signal, 0);
  EXPECT_GE(result.process->Elapsed().count(), 250);
}

TEST(ProcessLauncher, ReadsLargeOutputWhileTheToolRuns) {
  TempDir dir;
  ProcessLauncher launcher;
  LaunchResult result = launcher.Start(StandIn(dir, "flood"), {});
  ASSERT_TRUE(result.process) << result.reason;
  const Collected c = RunToEnd(*result.process);
  EXPECT_EQ(c.out, std::string(300000, 'x'));
  EXPECT_EQ(c.err, "done\n");
  EXPECT_TRUE(result.process->Status().Success());
}

// A stop ends the tool and what it started (the job), read back as SIGTERM;
// a run still going when it is destroyed goes with its children too.
TEST(ProcessLauncher, EndsBySignalStopAndDestruction) {
  TempDir dir;
  ProcessLauncher launcher;
  for (const bool stop : {true, false}) {
    SCOPED_TRACE(stop ? "stop" : "destruction");
    LaunchResult run = launcher.Start(StandIn(dir, "sleeper"), {});
    ASSERT_TRUE(run.process) << run.reason;
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Reads for up to twenty seconds until the first full line, which the tool writes as "child "
    // followed by the id of the process it started.
    while (out.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      WaitForActivity({run.process.get()}, 50);
      run.process->Poll();
      for (OutputChunk& chunk : run.process->TakeOutput()) out += chunk.text;
    }
    ASSERT_EQ(out.rfind("child ", 0), 0u) << out;
    // stoul stops at the newline, so only the number after the six-character prefix is read.
    const DWORD child = static_cast<DWORD>(std::stoul(out.substr(6)));
    const auto before = std::chrono::steady_clock::now();
    if (stop) {
      run.process->Stop();
      RunToEnd(*run.process);
      ASSERT_TRUE(run.process->Finished());
      // On Windows, a stop is reported the same way as a POSIX signal: signal SIGTERM and code -1.
      EXPECT_EQ(run.process->Status().signal, SIGTERM);
      EXPECT_EQ(run.process->Status().code, -1);
    } else {
      run.process.reset();
    }
    // Either way of ending must return within five seconds. The child's end shows that the tool's
    // descendants went too, not just the tool itself.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    EXPECT_TRUE(ProcessHasEnded(child)) << "the tool's child outlived it";
  }
}

TEST(ProcessLauncher, AStopEndsADescendantThatLeftTheGroup) {
  GTEST_SKIP() << "needs process groups, which Windows lacks: there the job holds every descendant, which "
                  "EndsBySignalStopAndDestruction shows";
}

TEST(ProcessLauncher, StartsTheToolInTheFolderGiven) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path("work"));
  ProcessLauncher launcher;
  LaunchResult result = launcher.Start(StandIn(dir, "print-cwd"), {}, dir.Path("work"));
  ASSERT_TRUE(result.process) << result.reason;
  EXPECT_EQ(RunToEnd(*result.process).out, dir.Path("work") + "\n");
  const LaunchResult missing = launcher.Start(StandIn(dir, "print-cwd"), {}, dir.Path("gone"));
  EXPECT_FALSE(missing.process);
  // The reason names the folder, then gives the system's text for the error.
  EXPECT_EQ(missing.reason, "cannot enter the folder " + dir.Path("gone") + ": " + std::strerror(ENOENT));
}

TEST(ProcessLauncher, TheToolsEndWakesAWaitAfterItsPipesClosed) {
  GTEST_SKIP() << "needs descriptors that turn readable at a process's end, which Windows lacks (the command's wait "
                  "watches the process handles instead)";
}

TEST(ProcessLauncher, BareNameIsFoundInPath) {
  TempDir dir;
  StandIn(dir, "vornel-fixture-tool");
  // The unset case is kept as an empty string, so the restore below always has a value to set.
  const char* oldPath = std::getenv("PATH");
  const std::string saved = oldPath ? oldPath : "";
  ::_putenv_s("PATH", ("C:\\nonexistent;" + dir.Dir()).c_str());
  ProcessLauncher launcher;
  // Start runs between setting PATH and restoring it, so the search must skip the missing first
  // entry. The restore also comes before any assertion, so a failed check cannot leave PATH
  // changed.
  LaunchResult result = launcher.Start("vornel-fixture-tool", {});
  ::_putenv_s("PATH", saved.c_str());
  ASSERT_TRUE(result.process) << result.reason;
  EXPECT_EQ(RunToEnd(*result.process).out, "ran\n");
}

TEST(ProcessLauncher, ReportsWhyAToolCannotStart) {
  TempDir dir;
  // A file with this start that holds no runnable program must be refused with ENOEXEC, with no
  // process started.
  const std::string noFormat = dir.Write("noformat.exe", "MZ garbage, no program");
  struct Case {
    std::string program;
    std::string reason;
  };
  // An empty program gets its own message. A missing absolute path and a name not found on PATH
  // both give ENOENT, and a directory gives EACCES.
  const Case cases[] = {
      {"", "No program path is set"},
      {dir.Path("missing"), std::strerror(ENOENT)},
      {"vornel-no-such-tool-anywhere", std::strerror(ENOENT)},
      {noFormat, std::strerror(ENOEXEC)},
      {dir.Dir(), std::strerror(EACCES)},
  };
  ProcessLauncher launcher;
  for (const Case& c : cases) {
    const LaunchResult result = launcher.Start(c.program, {"x"});
    EXPECT_FALSE(result.process) << c.program;
    EXPECT_EQ(result.reason, c.reason) << c.program;
  }
}

#else
TEST(ProcessLauncher, WatchesTheToolWithItsArgumentsUnchanged) {
  TempDir dir;
  // A descriptor of ours without close-on-exec must not reach the tool.
  const int leaked = ::open(dir.Write("held", "").c_str(), O_RDONLY);
  // A number above 2 cannot be confused with the tool's standard streams.
  ASSERT_GE(leaked, 3);
  const std::string script = WriteScript(dir, "tool.sh",
                                         "sleep 0.3\n"
                                         "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n"
                                         "readlink /proc/$$/fd/0\n"
                                         "if [ -e /proc/$$/fd/" + std::to_string(leaked) + " ]; then echo leaked; else echo closed; fi\n"
                                         "echo 'x.c:3:1: error: bad' >&2\n"
                                         "exit 3\n");

  ProcessLauncher launcher;
  // "$(touch x)" must come back literally, showing the arguments reach the tool without shell
  // expansion. The leaked descriptor is closed only after Start, so the tool had its chance to
  // inherit it.
  LaunchResult result = launcher.Start(script, {"my file.c", "a;b", "$(touch x)", "'q\"", ""});
  ::close(leaked);
  ASSERT_TRUE(result.process) << result.reason;
  result.process->Poll();
  EXPECT_FALSE(result.process->Finished()) << "Start waited for the tool";

  const Collected c = RunToEnd(*result.process);
  ASSERT_TRUE(result.process->Finished());
  // After the arguments, the script reports that its standard input is /dev/null and that the
  // leaked descriptor was closed in the tool.
  EXPECT_EQ(c.out, "[my file.c]\n[a;b]\n[$(touch x)]\n['q\"]\n[]\n/dev/null\nclosed\n");
  EXPECT_EQ(c.err, "x.c:3:1: error: bad\n");
  EXPECT_EQ(result.process->Status().code, 3);
  EXPECT_EQ(result.process->Status().signal, 0);
  EXPECT_FALSE(result.process->Status().Success());
  EXPECT_GE(result.process->Elapsed().count(), 250);
  // A finished run has no descriptors left to wait on, and NoChildLeft shows the tool was reaped.
  EXPECT_TRUE(result.process->WaitDescriptors().empty());
  EXPECT_FALSE(std::ifstream(dir.Path("x")));
  EXPECT_TRUE(NoChildLeft());
}

TEST(ProcessLauncher, ReadsLargeOutputWhileTheToolRuns) {
  TempDir dir;
  // Far more than a pipe holds: the tool would block forever if nobody read.
  const std::string script = WriteScript(dir, "loud.sh", "head -c 300000 /dev/zero | tr '\\0' x\necho done >&2\n");
  ProcessLauncher launcher;
  LaunchResult result = launcher.Start(script, {});
  ASSERT_TRUE(result.process) << result.reason;
  const Collected c = RunToEnd(*result.process);
  EXPECT_EQ(c.out, std::string(300000, 'x'));
  EXPECT_EQ(c.err, "done\n");
  EXPECT_TRUE(result.process->Status().Success());
}

TEST(ProcessLauncher, EndsBySignalStopAndDestruction) {
  TempDir dir;
  ProcessLauncher launcher;

  // The shell kills itself with signal 9. Status reports that signal with code -1, since the tool
  // never exited normally.
  LaunchResult killed = launcher.Start(WriteScript(dir, "die.sh", "kill -9 $$\n"), {});
  ASSERT_TRUE(killed.process);
  RunToEnd(*killed.process);
  EXPECT_EQ(killed.process->Status().signal, 9);
  EXPECT_EQ(killed.process->Status().code, -1);

  LaunchResult stopped = launcher.Start("/bin/sleep", {"30"});
  ASSERT_TRUE(stopped.process);
  // Stop is called while sleep still has 30 seconds to go, so the run can only finish within
  // RunToEnd's ten seconds if the stop took effect.
  stopped.process->Stop();
  RunToEnd(*stopped.process);
  ASSERT_TRUE(stopped.process->Finished());
  EXPECT_EQ(stopped.process->Status().signal, SIGTERM);

  // A tool that closes its pipes early is still seen to end.
  LaunchResult quiet = launcher.Start(WriteScript(dir, "quiet.sh", "exec >&- 2>&-\nsleep 0.2\n"), {});
  ASSERT_TRUE(quiet.process);
  RunToEnd(*quiet.process);
  EXPECT_TRUE(quiet.process->Finished());
  EXPECT_TRUE(quiet.process->Status().Success());

  LaunchResult left = launcher.Start("/bin/sleep", {"30"});
  ASSERT_TRUE(left.process);
  const auto before = std::chrono::steady_clock::now();
  // Destroying a run that is still going must end and reap the sleep within five seconds.
  left.process.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
  EXPECT_TRUE(NoChildLeft());
}

// A tool's child that leaves its group with setsid is ended with the run's
// stop all the same, and reaped.
TEST(ProcessLauncher, AStopEndsADescendantThatLeftTheGroup) {
  TempDir dir;
  ProcessLauncher launcher;
  const std::string pidFile = dir.Path("pid");
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "stopped");
    std::filesystem::remove(pidFile);
    // setsid moves the background sleep into its own session and process group. The script records
    // the sleep's pid in pidFile and then waits on it, so the tool keeps running meanwhile.
    LaunchResult run = launcher.Start(
        WriteScript(dir, "tool.sh", "setsid sleep 60 >/dev/null 2>&1 &\necho $! > " + pidFile + "\nwait\n"), {});
    ASSERT_TRUE(run.process);
    pid_t stray = 0;
    // Waits up to two seconds for the pid; until the file is written, the read leaves stray at 0.
    for (int i = 0; i < 200 && stray == 0; ++i) {
      std::ifstream(pidFile) >> stray;
      if (stray == 0) ::usleep(10000);
    }
    ASSERT_GT(stray, 0);
    // getsid equals the pid only once setsid has run; stopping earlier would still find the sleep
    // inside the group and prove nothing.
    for (int i = 0; i < 200 && ::getsid(stray) != stray; ++i) ::usleep(10000);  // setsid done
    ASSERT_EQ(::getsid(stray), stray);
    if (destroy) {
      run.process.reset();
    } else {
      run.process->Stop();
      RunToEnd(*run.process);
      ASSERT_TRUE(run.process->Finished());
    }
    // Gone, not even a zombie of ours.
    bool gone = false;
    for (int i = 0; i < 300 && !gone; ++i) {
      // Signal 0 only probes for the process. ESRCH means no process, zombie included, is left
      // under that id.
      gone = ::kill(stray, 0) != 0 && errno == ESRCH;
      if (!gone) {
        // While the run object exists, Poll keeps being called as a command would; after
        // destruction, only time passes.
        run.process ? run.process->Poll() : void();
        ::usleep(10000);
      }
    }
    EXPECT_TRUE(gone) << stray;
    // A survivor is killed here so it cannot outlive the test by a minute.
    if (!gone) ::kill(stray, SIGKILL);
  }
}

// What we adopt as the subreaper (an orphan a tool left running, as a
// detached editor is) is reaped once it ends, not left a zombie.
TEST(ProcessLauncher, AnAdoptedOrphanIsReapedOnceItEnds) {
  TempDir dir;
  ProcessLauncher launcher;
  const std::string pidFile = dir.Path("pid");
  // The subshell backgrounds sleep and exits at once, orphaning the sleep before the tool itself
  // ends.
  LaunchResult run = launcher.Start(WriteScript(dir, "tool.sh", "(sleep 0.2 & echo $! > " + pidFile + ")\n"), {});
  ASSERT_TRUE(run.process);
  RunToEnd(*run.process);
  pid_t orphan = 0;
  std::ifstream(pidFile) >> orphan;
  ASSERT_GT(orphan, 0);
  bool gone = false;
  for (int i = 0; i < 300 && !gone; ++i) {
    // Each round starts a further run and drives it to its end. The orphan must vanish within 300
    // rounds, which shows it is reaped while later runs go on rather than left as a zombie.
    LaunchResult next = launcher.Start("/bin/true", {});
    ASSERT_TRUE(next.process);
    RunToEnd(*next.process);
    gone = ::kill(orphan, 0) != 0 && errno == ESRCH;
    if (!gone) ::usleep(10000);
  }
  EXPECT_TRUE(gone) << orphan;
}

// A wait on the descriptors ends when the tool does, even after it closed
// its pipes: the next run starts then, not at the next poll.
TEST(ProcessLauncher, TheToolsEndWakesAWaitAfterItsPipesClosed) {
  TempDir dir;
  ProcessLauncher launcher;
  // Closing stdout and stderr first makes both pipes reach end of file about 0.3 seconds before
  // the tool exits.
  LaunchResult quiet = launcher.Start(WriteScript(dir, "quiet.sh", "exec >&- 2>&-\nsleep 0.3\n"), {});
  ASSERT_TRUE(quiet.process);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Until both pipes have given their end of file.
  std::vector<int> fds = quiet.process->WaitDescriptors();
  // The descriptor list shrinks as the pipes reach end of file. One left means only the descriptor
  // tied to the process's end remains.
  while (fds.size() > 1 && std::chrono::steady_clock::now() < deadline) {
    WaitForActivity({quiet.process.get()}, 100);
    quiet.process->Poll();
    fds = quiet.process->WaitDescriptors();
  }
  ASSERT_FALSE(quiet.process->Finished()) << "the tool ended before its pipes were seen closed";
  ASSERT_EQ(fds.size(), 1u);
  pollfd watched{fds[0], POLLIN, 0};
  // poll must wake on that descriptor within ten seconds, and the Poll that follows must then find
  // the run finished.
  ASSERT_EQ(::poll(&watched, 1, 10000), 1);
  quiet.process->Poll();
  EXPECT_TRUE(quiet.process->Finished());
  EXPECT_TRUE(quiet.process->Status().Success());
  EXPECT_TRUE(quiet.process->WaitDescriptors().empty());
}

TEST(ProcessLauncher, BareNameIsFoundInPath) {
  TempDir dir;
  WriteScript(dir, "vornel-fixture-tool", "echo ran\n");
  // The unset case is kept as an empty string, so the restore below always has a value to set.
  const char* oldPath = std::getenv("PATH");
  const std::string saved = oldPath ? oldPath : "";
  ::setenv("PATH", ("/nonexistent:" + dir.Dir()).c_str(), 1);
  ProcessLauncher launcher;
  // Start runs between setting PATH and restoring it, ahead of any assertion, so a failed check
  // cannot leave PATH changed.
  LaunchResult result = launcher.Start("vornel-fixture-tool", {});
  ::setenv("PATH", saved.c_str(), 1);
  ASSERT_TRUE(result.process) << result.reason;
  EXPECT_EQ(RunToEnd(*result.process).out, "ran\n");
}

// The tool starts in the folder it is given; a relative program path is
// still ours, and a folder that cannot be entered is named.
TEST(ProcessLauncher, StartsTheToolInTheFolderGiven) {
  TempDir dir;
  const std::string folder = dir.Path("project");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  WriteScript(dir, "where.sh", "pwd\n");
  // getcwd with a null buffer allocates its result, which is why std::free follows the chdir back.
  char* here = ::getcwd(nullptr, 0);
  // From the temp dir, "./where.sh" resolves against this process's folder, not the folder passed
  // to Start. All three Starts run before changing back.
  ASSERT_EQ(::chdir(dir.Dir().c_str()), 0);
  ProcessLauncher launcher;
  LaunchResult result = launcher.Start("./where.sh", {}, folder);
  LaunchResult missing = launcher.Start("./where.sh", {}, dir.Path("gone"));
  // A regular file given as the folder must give ENOTDIR instead of ENOENT.
  LaunchResult file = launcher.Start("./where.sh", {}, dir.Path("where.sh"));
  EXPECT_EQ(::chdir(here), 0);
  std::free(here);
  ASSERT_TRUE(result.process) << result.reason;
  EXPECT_EQ(RunToEnd(*result.process).out, folder + "\n");
  EXPECT_FALSE(missing.process);
  EXPECT_EQ(missing.reason, "cannot enter the folder " + dir.Path("gone") + ": " + std::strerror(ENOENT));
  EXPECT_FALSE(file.process);
  EXPECT_EQ(file.reason, "cannot enter the folder " + dir.Path("where.sh") + ": " + std::strerror(ENOTDIR));
}

TEST(ProcessLauncher, ReportsWhyAToolCannotStart) {
  TempDir dir;
  // The file lacks the execute bit, which gives EACCES.
  const std::string notExecutable = dir.Write("plain.sh", "#!/bin/sh\n");
  // The file starts with the ELF magic and gets the execute bit, so the system rejects its
  // contents with ENOEXEC rather than EACCES.
  const std::string noFormat = dir.Write("noformat", std::string("\x7f" "ELF garbage", 12));
  ::chmod(noFormat.c_str(), 0755);
  struct Case {
    std::string program;
    std::string reason;
  };
  const Case cases[] = {
      {"", "No program path is set"},
      {dir.Path("missing"), std::strerror(ENOENT)},
      {"vornel-no-such-tool-anywhere", std::strerror(ENOENT)},
      {notExecutable, std::strerror(EACCES)},
      {noFormat, std::strerror(ENOEXEC)},
      {dir.Dir(), std::strerror(EACCES)},
  };
  ProcessLauncher launcher;
  for (const Case& c : cases) {
    const LaunchResult result = launcher.Start(c.program, {"x"});
    EXPECT_FALSE(result.process) << c.program;
    EXPECT_EQ(result.reason, c.reason) << c.program;
  }
  // Failed starts must not leave a child behind either.
  EXPECT_TRUE(NoChildLeft());
}

#endif

}  // namespace
}  // namespace vornel
