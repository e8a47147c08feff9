#include "platform/paths.h"

#include "platform/files.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace vornel {

namespace {

std::size_t NameStart(std::string_view path) {
  const auto slash = path.rfind(kPathDelim);
  return slash == std::string_view::npos ? 0 : slash + 1;
}

// Position of the extension's '.' in path, or npos.
std::size_t ExtStart(std::string_view path) {
  const auto dot = path.rfind('.');
  if (dot == std::string_view::npos || dot < NameStart(path)) return std::string_view::npos;
  return dot;
}

// Drops "." parts and doubled separators; ".." parts stay, as the file system
// follows them through symbolic links, which a text rule cannot.
// Whether path has no empty part and no "." part, in one pass over its characters.
bool IsClean(std::string_view path) {
  std::size_t part = 0;  // where the part being looked at starts
  for (std::size_t i = 0; i <= path.size(); ++i) {
    const bool end = i == path.size();
    if (!end && path[i] != kPathDelim) continue;
    // An empty part is "//" (the leading separator of an absolute path excepted).
    if ((i == part + 1 && path[part] == '.') || (i == part && part != 0 && !end)) return false;
    part = i + 1;
  }
  return true;
}

std::string CleanDots(std::string_view path) {
  // Most paths are clean already.
  if (IsClean(path)) return std::string(path);
  std::string out;
  if (!path.empty() && path.front() == kPathDelim) out.push_back(kPathDelim);
  std::size_t i = 0;
  while (i < path.size()) {
    std::size_t end = path.find(kPathDelim, i);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(i, end - i);
    if (!part.empty() && part != ".") {
      if (!out.empty() && out.back() != kPathDelim) out.push_back(kPathDelim);
      out.append(part);
    }
    i = end + 1;
  }
  // A folder keeps its trailing separator.
  if (!path.empty() && path.back() == kPathDelim && !out.empty() && out.back() != kPathDelim) out.push_back(kPathDelim);
  return out;
}

// The folder with every link followed; empty when it cannot be found.
std::string RealFolder(const std::string& folder) {
  std::error_code error;
  const std::filesystem::path real = std::filesystem::weakly_canonical(folder, error);
  return error ? std::string() : IncludeTrailingDelimiter(real.string());
}

}  // namespace

std::string ExtractFileName(std::string_view path) { return std::string(path.substr(NameStart(path))); }

std::string ExtractFilePath(std::string_view path) { return std::string(path.substr(0, NameStart(path))); }

std::string ExtractFileExt(std::string_view path) {
  const auto dot = ExtStart(path);
  return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot));
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
  const auto dot = ExtStart(path);
  std::string out(path.substr(0, dot == std::string_view::npos ? path.size() : dot));
  out.append(ext);
  return out;
}

std::string FileNameWithoutExt(std::string_view path) { return ChangeFileExt(ExtractFileName(path), ""); }

std::string IncludeTrailingDelimiter(std::string_view folder) {
  std::string out(folder);
  if (out.empty() || out.back() != kPathDelim) out.push_back(kPathDelim);
  return out;
}

std::string WorkingDir() {
  std::error_code ignored;
  return std::filesystem::current_path(ignored).string();
}

std::string AbsolutePath(const std::string& path) {
  std::error_code ignored;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
  return absolute.empty() ? path : absolute.string();
}

std::string ResolvePath(std::string_view baseDir, std::string_view path) {
  if (path.empty()) return {};
  if (path.front() == kPathDelim) return CleanDots(path);
  std::string joined = baseDir.empty() ? AbsolutePath(".") : std::string(baseDir);
  joined.reserve(joined.size() + 1 + path.size());
  if (joined.empty() || joined.back() != kPathDelim) joined += kPathDelim;
  joined += path;
  return IsClean(joined) ? joined : CleanDots(joined);
}

std::string PathInside(std::string_view baseDir, const std::string& path) {
  if (baseDir.empty() || path.empty() || path.front() != kPathDelim) return path;
  const std::string base = IncludeTrailingDelimiter(CleanDots(baseDir));
  const std::string clean = CleanDots(path);
  const auto inside = [](const std::string& folder, const std::string& file) {
    return file.size() > folder.size() && file.starts_with(folder) && file.find("/../", folder.size() - 1) ==
                                                                          std::string::npos;
  };
  if (inside(base, clean)) return clean.substr(base.size());
  // The same folder by another name: compare where the links lead, the
  // file's own name kept (a link to a file elsewhere is still listed here).
  const std::string realBase = RealFolder(base);
  const std::string realFolder = RealFolder(ExtractFilePath(clean));
  if (realBase.empty() || realFolder.empty()) return path;
  const std::string real = realFolder + ExtractFileName(clean);
  if (inside(realBase, real)) return real.substr(realBase.size());
  return path;
}

std::string ResolveProgram(std::string_view baseDir, const std::string& program) {
  if (program.find(kPathDelim) == std::string::npos) return program;
  return ResolvePath(baseDir, program);
}

SettingsEnvironment SettingsEnvironment::FromProcess() {
  SettingsEnvironment environment;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME")) environment.xdgConfigHome = xdg;
  if (const char* home = std::getenv("HOME")) environment.home = home;
  return environment;
}

std::string ManagerSettingsPath(const std::string& exeDir, const std::optional<std::string>& explicitPath,
                                const SettingsEnvironment& environment) {
  if (explicitPath && !explicitPath->empty()) return ResolvePath({}, *explicitPath);
  const std::string besideExe = IncludeTrailingDelimiter(exeDir) + kManagerSettingsFileName;
  // A file put beside the program makes it portable; a build tree is no
  // exception, so settings outlive the removal of the build folder.
  struct stat data {};
  if (!exeDir.empty() && ::stat(besideExe.c_str(), &data) == 0) return besideExe;
  const std::string inFolder = std::string("vornel") + kPathDelim + kManagerSettingsFileName;
  // Relative values are to be ignored, as the XDG base directory rules say.
  if (!environment.xdgConfigHome.empty() && environment.xdgConfigHome.front() == kPathDelim)
    return IncludeTrailingDelimiter(environment.xdgConfigHome) + inFolder;
  if (!environment.home.empty()) return IncludeTrailingDelimiter(environment.home) + ".config" + kPathDelim + inFolder;
  // Nowhere better: the write will fail with the path in its message.
  return besideExe;
}

std::string InstalledDataDir() {
  const std::string exe = ExecutableDir();
  if (exe.empty()) return {};
  const std::optional<std::string> data = RealPath(exe + "../share/vornel-manager");
  return data && IsDirectory(*data) ? IncludeTrailingDelimiter(*data) : std::string();
}

std::string ExecutableDir() {
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(n));
  return ExtractFilePath(path);
}

}  // namespace vornel

namespace vornel {

std::optional<std::string> NotAPlainFileName(std::string_view name) {
  if (name.empty()) return std::string("it is empty");
  if (name == "." || name == "..") return std::string("\".\" and \"..\" name folders");
  // Both separators: a project written on one system is built on the other.
  if (name.find_first_of("/\\") != std::string_view::npos) return std::string("it holds a path separator");
  if (name.find('\0') != std::string_view::npos) return std::string("it holds a NUL byte");
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::string("it holds a control character");
  return std::nullopt;
}

}  // namespace vornel
