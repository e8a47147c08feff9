#include "platform/paths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/files.h"

namespace vornel {

namespace {

std::size_t NameStart(std::string_view path) {
  for (std::size_t i = path.size(); i > 0; --i) {
#ifdef _WIN32
    if (path[i - 1] == ':') return i;
#endif
    if (IsPathDelimiter(path[i - 1])) return i;
  }
  return 0;
}

// The root in its native spelling.
std::string NativeRoot(std::string_view root) {
  std::string out(root);
  std::replace_if(out.begin(), out.end(), IsPathDelimiter, kPathDelim);
  return out;
}

bool SameText(std::string_view a, std::string_view b) {
#ifdef _WIN32
  // Windows file names match without regard to case.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
#else
  return a == b;
#endif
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
#ifdef _WIN32
  // The native separator only, and a root that needs no rewriting.
  if (path.find('/') != std::string_view::npos) return false;
  if (const std::size_t root = RootLength(path); root > 1) {
    path = path.substr(root);
  }
#endif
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
  const std::size_t root = RootLength(path);
  std::string out = NativeRoot(path.substr(0, root));
  std::size_t i = root;
  while (i < path.size()) {
    std::size_t end = i;
    while (end < path.size() && !IsPathDelimiter(path[end])) ++end;
    const std::string_view part = path.substr(i, end - i);
    if (!part.empty() && part != ".") {
      if (out.size() > root && out.back() != kPathDelim) out.push_back(kPathDelim);
      out.append(part);
    }
    i = end + 1;
  }
  // A folder keeps its trailing separator.
  if (!path.empty() && IsPathDelimiter(path.back()) && !out.empty() && out.back() != kPathDelim)
    out.push_back(kPathDelim);
  return out;
}

// The folder with every link followed; empty when it cannot be found.
std::string RealFolder(const std::string& folder) {
  std::error_code error;
  const std::filesystem::path real = std::filesystem::weakly_canonical(folder, error);
  return error ? std::string() : IncludeTrailingDelimiter(real.string());
}

}  // namespace

std::size_t RootLength(std::string_view path) {
#ifdef _WIN32
  if (path.size() >= 2 && IsPathDelimiter(path[0]) && IsPathDelimiter(path[1])) {
    // A UNC root names a server and a share.
    std::size_t i = 2;
    for (int part = 0; part < 2 && i < path.size(); ++part) {
      while (i < path.size() && !IsPathDelimiter(path[i])) ++i;
      if (i < path.size()) ++i;
    }
    return i;
  }
  if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':')
    return path.size() >= 3 && IsPathDelimiter(path[2]) ? 3 : 2;
#endif
  return !path.empty() && IsPathDelimiter(path.front()) ? 1 : 0;
}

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
  if (out.empty() || !IsPathDelimiter(out.back())) out.push_back(kPathDelim);
  return out;
}

bool IsAbsolutePath(std::string_view path) {
  // "C:x" is relative to the drive's working folder.
  const std::size_t root = RootLength(path);
  return root > 0 && !(root == 2 && path[1] == ':');
}

bool HasPathDelimiter(std::string_view text) { return std::any_of(text.begin(), text.end(), IsPathDelimiter); }

std::string ResolvePath(std::string_view baseDir, std::string_view path) {
  if (path.empty()) return {};
  if (IsAbsolutePath(path)) return CleanDots(path);
  std::string joined = baseDir.empty() ? AbsolutePath(".") : std::string(baseDir);
  joined.reserve(joined.size() + 1 + path.size());
  if (joined.empty() || !IsPathDelimiter(joined.back())) joined += kPathDelim;
  joined += path;
  return IsClean(joined) ? joined : CleanDots(joined);
}

std::string PathInside(std::string_view baseDir, const std::string& path) {
  if (baseDir.empty() || !IsAbsolutePath(path)) return path;
  const std::string base = IncludeTrailingDelimiter(CleanDots(baseDir));
  const std::string clean = CleanDots(path);
  const auto inside = [](const std::string& folder, const std::string& file) {
    static constexpr char kUp[] = {kPathDelim, '.', '.', kPathDelim, '\0'};
    return file.size() > folder.size() && SameText(std::string_view(file).substr(0, folder.size()), folder) &&
           file.find(kUp, folder.size() - 1) == std::string::npos;
  };
  // Stored with '/' on every system, so the project reads the same on each.
  const auto stored = [](std::string relative) {
    std::replace(relative.begin(), relative.end(), kPathDelim, '/');
    return relative;
  };
  if (inside(base, clean)) return stored(clean.substr(base.size()));
  // The same folder by another name: compare where the links lead, the
  // file's own name kept (a link to a file elsewhere is still listed here).
  const std::string realBase = RealFolder(base);
  const std::string realFolder = RealFolder(ExtractFilePath(clean));
  if (realBase.empty() || realFolder.empty()) return path;
  const std::string real = realFolder + ExtractFileName(clean);
  if (inside(realBase, real)) return stored(real.substr(realBase.size()));
  return path;
}

std::string ResolveProgram(std::string_view baseDir, const std::string& program) {
  if (!HasPathDelimiter(program)) return program;
  return ResolvePath(baseDir, program);
}

std::string ManagerSettingsPath(const std::string& exeDir, const std::optional<std::string>& explicitPath,
                                const SettingsEnvironment& environment) {
  if (explicitPath && !explicitPath->empty()) return ResolvePath({}, *explicitPath);
  const std::string besideExe = IncludeTrailingDelimiter(exeDir) + kManagerSettingsFileName;
  // A file put beside the program makes it portable; a build tree is no
  // exception, so settings outlive the removal of the build folder.
  if (!exeDir.empty() && !PathIsMissing(besideExe)) return besideExe;
  const std::string folder = SettingsFolder(environment);
  // Nowhere better: the write will fail with the path in its message.
  return folder.empty() ? besideExe : folder + kManagerSettingsFileName;
}

bool CreateFolders(const std::string& folder) {
  std::string path = IncludeTrailingDelimiter(folder);
  for (std::size_t i = RootLength(path); i < path.size(); ++i) {
    if (!IsPathDelimiter(path[i])) continue;
    const std::string part = path.substr(0, i);
    if (!IsDirectory(part) && !CreateDir(part) && !IsDirectory(part)) return false;
  }
  return true;
}

std::string InstalledDataDir() {
  const std::string exe = ExecutableDir();
  if (exe.empty()) return {};
  const std::optional<std::string> data = RealPath(exe + "../share/vornel-manager");
  return data && IsDirectory(*data) ? IncludeTrailingDelimiter(*data) : std::string();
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
