#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <time.h>

// The whole contents of a file; empty when it cannot be read.
inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Waits until the system's file clock has passed the tick in which the files
// written so far changed. A build vouches only for inputs older than its
// start's tick (within it an edit can leave no trace), so a test that builds
// right after writing its files lets the clock move first, as any user's
// edit is older than a tick by the time a build starts. At most one tick.
inline void LetFileClockPass() {
  const auto now = [](clockid_t clock) {
    timespec t{};
    ::clock_gettime(clock, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
  };
  // A file's time may be the fine clock's (the system hands out fine times
  // to files looked at since their last change), up to a tick ahead of the coarse one.
  const long long written = now(CLOCK_REALTIME);
  while (now(CLOCK_REALTIME_COARSE) <= written) std::this_thread::yield();
}

// A fresh folder under the system's temporary folder, removed with its
// contents at the end of the test.
class TempDir {
 public:
#ifdef _WIN32
  static constexpr char kSeparator = '\\';
#else
  static constexpr char kSeparator = '/';
#endif

  TempDir() {
#ifdef _WIN32
    // A name no other test has taken: the folder's creation decides.
    std::random_device random;
    for (;;) {
      const auto name = "vornel-test-" + std::to_string(random());
      const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
      if (std::filesystem::create_directory(path)) {
        m_path = path.string();
        break;
      }
    }
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "vornel-test-XXXXXX").string();
    m_path = ::mkdtemp(pattern.data());
#endif
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(m_path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder with a trailing separator.
  std::string Dir() const { return m_path + kSeparator; }
  // A name in the folder, written with '/' between its parts; on Windows
  // the native separator is put in, as the program writes paths.
  std::string Path(const std::string& name) const { return Dir() + Native(name); }

  static std::string Native(std::string path) {
#ifdef _WIN32
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
#endif
    return path;
  }

  // Writes bytes to a file in the folder and returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string path = Path(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

 private:
  std::string m_path;
};
