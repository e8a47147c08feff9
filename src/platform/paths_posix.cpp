/*
 * POSIX forms of the working folder, absolute paths, the settings folder and the executable's
 * folder. A failure yields empty text, except AbsolutePath, which returns its input. FromProcess
 * fills only the two fields that SettingsFolder reads.
 */
#include "platform/paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace vornel {

std::string WorkingDir() {
  std::error_code ignored;
  return std::filesystem::current_path(ignored).string();
}

std::string AbsolutePath(const std::string& path) {
  std::error_code ignored;
  // With an error code, absolute gives an empty path on failure, so the input comes back
  // unchanged.
  const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
  return absolute.empty() ? path : absolute.string();
}

SettingsEnvironment SettingsEnvironment::FromProcess() {
  SettingsEnvironment environment;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME")) environment.xdgConfigHome = xdg;
  if (const char* home = std::getenv("HOME")) environment.home = home;
  return environment;
}

std::string SettingsFolder(const SettingsEnvironment& environment) {
  // Relative values are to be ignored, as the XDG base directory rules say.
  if (!environment.xdgConfigHome.empty() && environment.xdgConfigHome.front() == kPathDelim)
    return IncludeTrailingDelimiter(environment.xdgConfigHome) + "vornel" + kPathDelim;
  if (!environment.home.empty())
    return IncludeTrailingDelimiter(environment.home) + ".config" + kPathDelim + "vornel" + kPathDelim;
  return {};
}

std::string ExecutableDir() {
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  // readlink writes no NUL, and a result that fills all 4096 bytes may be cut short, so it counts
  // as a failure.
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(n));
  return ExtractFilePath(path);
}

}  // namespace vornel
