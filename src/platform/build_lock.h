#pragma once

#include <string>

namespace vornel {

// An advisory lock (flock) that keeps two builds of one project apart. It is
// held on a file beside the project file that names the holder's pid, and
// goes with the process: a build that is killed leaves no stale lock.
class BuildLock {
 public:
  BuildLock() = default;
  ~BuildLock();
  BuildLock(BuildLock&& other) noexcept;
  BuildLock& operator=(BuildLock&& other) noexcept;

  // Takes the lock on lockPath, waiting for it when wait says so. When it is
  // held elsewhere and wait is false: not held, with holderPid the holder's
  // pid (0 when it cannot be read). Any other failure: not held, with the
  // system's reason in Error().
  static BuildLock Acquire(const std::string& lockPath, bool wait);

  bool Held() const { return m_fd >= 0; }
  long HolderPid() const { return m_holderPid; }
  const std::string& Error() const { return m_error; }

 private:
  int m_fd = -1;
  long m_holderPid = 0;
  std::string m_error;
};

// "another build of PROJECT is running (pid N)"; without the pid when unknown.
std::string BuildLockedText(const std::string& projectFile, long holderPid);

}  // namespace vornel
