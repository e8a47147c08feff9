// vornel make through distcc: two distccd daemons on localhost ports, run as
// this test's own processes, compile a project of 20 C sources, and the LLVM
// files must equal those of a local build.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "core/temp_dir.h"
#include "platform/process_launcher.h"
#include "platform/paths.h"

extern char** environ;

namespace vornel {
namespace {

constexpr int kSources = 20;

// A port the kernel just had free.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof addr;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) == 0)
    port = ntohs(addr.sin_port);
  ::close(fd);
  return port;
}

bool Accepts(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

// One distccd in a process group of its own, so that stopping it by its id
// also ends the workers it forked, whatever way the test ends.
class Distccd {
 public:
  Distccd(int port, const std::string& logFile) : m_port(port), m_log(logFile) {
    std::vector<std::string> args = {"distccd", "--daemon", "--no-detach", "--port", std::to_string(port),
                                     "--listen", "127.0.0.1", "--allow", "127.0.0.1", "--jobs", "4",
                                     "--log-file", logFile, "--log-level", "info"};
    if (::geteuid() == 0) {
      // distccd will not compile as root; its log must be writable by the user it becomes.
      args.insert(args.end(), {"--user", "nobody"});
      std::ofstream(logFile).flush();
      if (const passwd* nobody = ::getpwnam("nobody")) (void)::chown(logFile.c_str(), nobody->pw_uid, nobody->pw_gid);
    }
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (::posix_spawnp(&m_pid, "distccd", &files, &attr, argv.data(), environ) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
  }
  ~Distccd() {
    if (m_pid <= 0) return;
    ::kill(-m_pid, SIGTERM);
    for (int i = 0; i < 100 && ::waitpid(m_pid, nullptr, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(-m_pid, SIGKILL);  // whatever is left of the group
    ::waitpid(m_pid, nullptr, WNOHANG);
  }
  Distccd(const Distccd&) = delete;
  Distccd& operator=(const Distccd&) = delete;

  // Waits until it accepts connections; false when it ended or never did.
  bool Ready() const {
    for (int i = 0; m_pid > 0 && i < 200; ++i) {
      if (::waitpid(m_pid, nullptr, WNOHANG) != 0) return false;
      if (Accepts(m_port)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  std::string Log() const { return Slurp(m_log); }
  int Port() const { return m_port; }

 private:
  int m_port;
  std::string m_log;
  pid_t m_pid = -1;
};

// Sets environment variables for this scope only.
class ScopedEnv {
 public:
  void Set(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  ~ScopedEnv() {
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
      if (it->second)
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        ::unsetenv(it->first.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

struct ToolResult {
  int code = -1;
  std::string output;
};

ToolResult RunTool(const std::string& program, const std::vector<std::string>& args) {
  ProcessLauncher launcher;
  LaunchResult started = launcher.Start(program, args);
  if (!started.process) return {-1, started.reason};
  ToolResult run;
  while (!started.process->Finished()) {
    WaitForActivity({started.process.get()}, 200);
    started.process->Poll();
    for (OutputChunk& chunk : started.process->TakeOutput()) run.output += chunk.text;
  }
  run.code = started.process->Status().code;
  return run;
}

int CountLines(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class MakeDistccTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // distccd, once it is nobody, reads nothing of ours but must reach its log.
    ::chmod(dir.Dir().c_str(), 0755);
    std::filesystem::create_directory(dir.Path("demo"));
    std::filesystem::create_directory(dir.Path("src"));
    dir.Write("src/shared.h", "#define SCALE 3\nstruct pair { int a, b; };\n");
    std::string project = "[Global Settings]\nName=demo\n[C-sources]\n";
    for (int i = 0; i < kSources; ++i) {
      const std::string name = "unit" + std::to_string(i);
      const std::string source =
          dir.Write("src/" + name + ".c", "#include \"shared.h\"\nint " + name + "(struct pair p) { return SCALE * p.a + " +
                                              std::to_string(i) + " * p.b; }\n");
      project += "File" + std::to_string(i) + "=" + source + "|\n";
    }
    projectFile = dir.Write("demo/demo.project", project);
    settings = dir.Write("VornelManager.ini", "[Pathes]\nCLang=" VORNEL_CLANG "\n");
  }

  ToolResult Make(const std::vector<std::string>& options) {
    std::vector<std::string> args{"make", projectFile, "--settings", settings, "-j", "8"};
    args.insert(args.end(), options.begin(), options.end());
    return RunTool(VORNEL_CLI, args);
  }

  // The LLVM files by name; every output removed, so the next build starts clean.
  std::map<std::string, std::string> TakeOutputs() {
    std::map<std::string, std::string> llvm;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path("demo"))) {
      const std::string name = e.path().filename().string();
      if (name == "demo.project") continue;
      if (ExtractFileExt(name) == ".llvm") llvm[name] = Slurp(e.path().string());
      std::filesystem::remove(e.path());
    }
    return llvm;
  }

  TempDir dir;
  std::string projectFile, settings;
};

TEST_F(MakeDistccTest, TwoDaemonsCompileWhatALocalBuildWould) {
  // Debian's distccd runs only compilers that have a masquerade link.
  const std::string masquerade = "/usr/lib/distcc/" + ExtractFileName(VORNEL_CLANG);
  ASSERT_TRUE(std::filesystem::exists(masquerade))
      << masquerade << " is missing, so distccd would refuse the compiler: run update-distcc-symlinks as root";

  const ToolResult local = Make({});
  ASSERT_EQ(local.code, 0) << local.output;
  const auto expected = TakeOutputs();
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(kSources));

  Distccd first(FreePort(), dir.Path("distccd-1.log"));
  Distccd second(FreePort(), dir.Path("distccd-2.log"));
  ASSERT_TRUE(first.Ready()) << first.Log();
  ASSERT_TRUE(second.Ready()) << second.Log();

  ScopedEnv env;
  // Hosts in a random order per compile, so both get work; no fallback, and
  // the daemons' logs are counted below, so a local compile cannot pass.
  env.Set("DISTCC_HOSTS", "--randomize 127.0.0.1:" + std::to_string(first.Port()) + "/4 127.0.0.1:" +
                              std::to_string(second.Port()) + "/4");
  env.Set("DISTCC_FALLBACK", "0");
  env.Set("DISTCC_SKIP_LOCAL_RETRY", "1");
  env.Set("DISTCC_BACKOFF_PERIOD", "0");
  env.Set("DISTCC_DIR", dir.Path("distcc-state"));
  std::filesystem::create_directory(dir.Path("distcc-state"));

  const ToolResult distributed = Make({"--launcher", "distcc"});
  ASSERT_EQ(distributed.code, 0) << distributed.output << first.Log() << second.Log();
  EXPECT_EQ(TakeOutputs(), expected);

  // A daemon writes its log line once the client has its result: the last
  // one may still be on its way when make ends.
  const auto okLines = [&] { return CountLines(first.Log(), " COMPILE_OK ") + CountLines(second.Log(), " COMPILE_OK "); };
  for (int i = 0; i < 100 && okLines() < kSources; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const std::string logs[] = {first.Log(), second.Log()};
  int compiled = 0;
  for (const std::string& log : logs) {
    const int ok = CountLines(log, " COMPILE_OK ");
    EXPECT_GT(ok, 0) << log;
    compiled += ok;
  }
  EXPECT_EQ(compiled, kSources) << "every compile went to a daemon";
  for (int i = 0; i < kSources; ++i) {
    const std::string job = VORNEL_CLANG " " + dir.Path("src/unit" + std::to_string(i) + ".c") + "\n";
    EXPECT_EQ(CountLines(logs[0], job) + CountLines(logs[1], job), 1) << "unit" << i << " compiled remotely once";
  }
}

}  // namespace
}  // namespace vornel
