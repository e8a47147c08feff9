#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/process_launcher.h"
#include "temp_dir.h"

namespace vornel {
namespace {

std::string WriteScript(const TempDir& dir, const std::string& name, const std::string& body) {
  const std::string path = dir.Write(name, "#!/bin/sh\n" + body);
  ::chmod(path.c_str(), 0755);
  return path;
}

// Waits for a file the tool writes last, for at most ten seconds.
std::string WaitForFile(const std::string& path) {
  for (int i = 0; i < 1000; ++i) {
    std::ifstream in(path);
    if (in) {
      std::stringstream text;
      text << in.rdbuf();
      return text.str();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return "(never written)";
}

bool NoChildLeft() { return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

TEST(ProcessLauncher, StartsTheToolDetachedWithItsArgumentsUnchanged) {
  TempDir dir;
  // A descriptor of ours without close-on-exec must not reach the tool.
  const int leaked = ::open(dir.Write("held", "").c_str(), O_RDONLY);
  ASSERT_GE(leaked, 3);
  const std::string script = WriteScript(dir, "tool.sh",
                                         "sleep 0.5\n"
                                         "out=\"$1\"; shift\n"
                                         "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$out.tmp\"\n"
                                         "readlink /proc/$$/fd/0 >> \"$out.tmp\"\n"
                                         "if [ -e /proc/$$/fd/" + std::to_string(leaked) + " ]; then echo leaked; else echo closed; fi >> \"$out.tmp\"\n"
                                         "cut -d' ' -f6 /proc/$$/stat >> \"$out.tmp\"\n"
                                         "mv \"$out.tmp\" \"$out\"\n");
  const std::string out = dir.Path("out");

  ProcessLauncher launcher;
  const StartResult result = launcher.Start(script, {out, "my file.c", "a;b", "$(touch x)", "'q\"", ""});
  ::close(leaked);
  ASSERT_TRUE(result.started) << result.reason;
  EXPECT_FALSE(std::ifstream(out)) << "Start waited for the tool";
  EXPECT_TRUE(NoChildLeft());

  std::stringstream expected;
  expected << "[my file.c]\n[a;b]\n[$(touch x)]\n['q\"]\n[]\n/dev/null\nclosed\n";
  const std::string text = WaitForFile(out);
  ASSERT_EQ(text.substr(0, expected.str().size()), expected.str());
  const long session = std::strtol(text.substr(expected.str().size()).c_str(), nullptr, 10);
  EXPECT_NE(session, static_cast<long>(::getsid(0)));
  EXPECT_FALSE(std::ifstream(dir.Path("x")));
  EXPECT_TRUE(NoChildLeft());
}

TEST(ProcessLauncher, BareNameIsFoundInPath) {
  TempDir dir;
  WriteScript(dir, "vornel-fixture-tool", "echo ran > \"$1\"\n");
  const char* oldPath = std::getenv("PATH");
  const std::string saved = oldPath ? oldPath : "";
  ::setenv("PATH", ("/nonexistent:" + dir.Dir()).c_str(), 1);
  ProcessLauncher launcher;
  const StartResult result = launcher.Start("vornel-fixture-tool", {dir.Path("out")});
  ::setenv("PATH", saved.c_str(), 1);
  ASSERT_TRUE(result.started) << result.reason;
  EXPECT_EQ(WaitForFile(dir.Path("out")), "ran\n");
}

TEST(ProcessLauncher, ReportsWhyAToolCannotStart) {
  TempDir dir;
  const std::string notExecutable = dir.Write("plain.sh", "#!/bin/sh\n");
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
    const StartResult result = launcher.Start(c.program, {"x"});
    EXPECT_FALSE(result.started) << c.program;
    EXPECT_EQ(result.reason, c.reason) << c.program;
  }
  EXPECT_TRUE(NoChildLeft());
}

}  // namespace
}  // namespace vornel
