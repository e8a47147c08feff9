#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vornel {

// The native path separator; folder texts such as the project folder end with
// it, and paths the program makes are written with it. On Windows '/' is read
// as a separator too, and a drive's ':' ends a path's folder part.
#ifdef _WIN32
inline constexpr char kPathDelim = '\\';
inline constexpr bool IsPathDelimiter(char c) { return c == '\\' || c == '/'; }
#else
inline constexpr char kPathDelim = '/';
inline constexpr bool IsPathDelimiter(char c) { return c == '/'; }
#endif

// The path names a file without a folder to start from: "/x" on Linux;
// "C:\x", "\\server\share\x" and "\x" (the working drive's root) on Windows.
bool IsAbsolutePath(std::string_view path);

// Where the path's parts begin after its root: "/" on Linux; "C:\", "\\server\share\",
// "\" or "C:" on Windows. 0 for a relative path.
std::size_t RootLength(std::string_view path);

// The text holds a separator, so it is more than a bare name.
bool HasPathDelimiter(std::string_view text);

// The last component of a path.
std::string ExtractFileName(std::string_view path);

// The folder part of a path, with its trailing separator; empty for a bare name.
std::string ExtractFilePath(std::string_view path);

// The extension of the last component, from its last '.' on; empty when it has none.
std::string ExtractFileExt(std::string_view path);

// The path with the extension of its last component replaced by ext (which
// carries its '.'), or with ext appended when the component has none.
std::string ChangeFileExt(std::string_view path, std::string_view ext);

// The last component without its extension.
std::string FileNameWithoutExt(std::string_view path);

// Appends the separator unless the text already ends with it.
std::string IncludeTrailingDelimiter(std::string_view folder);

// The path made absolute against the working folder, as the file functions
// resolve a relative one; unchanged when the working folder is unknown.
std::string AbsolutePath(const std::string& path);

// The working folder, without a trailing separator; empty when it cannot be found.
std::string WorkingDir();

// The folder of the running executable, ending with the separator; empty when
// it cannot be found.
std::string ExecutableDir();

// The data folder of the installed program (PREFIX/share/vornel-manager/ for
// PREFIX/bin/), with its links resolved; empty when the program runs from a
// build tree that has none.
std::string InstalledDataDir();

// A path as the file it names: an absolute path as it is, a relative one
// taken from baseDir (from the working folder when baseDir is empty). "." parts
// and doubled separators go; ".." stays for the file system to follow, so a
// folder reached through a symbolic link leads where the link's target lies.
// Empty for an empty path.
std::string ResolvePath(std::string_view baseDir, std::string_view path);

// How a file is stored in a file kept in baseDir: relative to baseDir, with
// "/" between its parts, when it lies inside baseDir (also when one of the two
// is reached through a symbolic link and the other not); otherwise, and for
// a relative path, as it is given.
std::string PathInside(std::string_view baseDir, const std::string& path);

// A tool's program as a setting names it: a bare name is left for the search
// along PATH; any other relative path is taken from baseDir.
std::string ResolveProgram(std::string_view baseDir, const std::string& program);

// Why name cannot be used as the name of a file in a folder (a path
// separator, a NUL or other control character, "." or "..", nothing at all);
// none when it is a plain file name.
std::optional<std::string> NotAPlainFileName(std::string_view name);

inline constexpr const char* kManagerSettingsFileName = "VornelManager.ini";

// What the choice of the settings file depends on besides the executable's
// folder; passed in so that tests need not touch the process.
struct SettingsEnvironment {
  std::string xdgConfigHome;  // empty when unset
  std::string home;           // empty when unset
  std::string appData;        // Windows: %APPDATA%; empty when unset

  // The values of this process's XDG_CONFIG_HOME and HOME (and APPDATA on Windows).
  static SettingsEnvironment FromProcess();
};

// The one rule by which the window and the vornel command find the manager
// settings file: explicitPath when given (not empty), made absolute; else
// VornelManager.ini beside the executable when that file exists (a portable
// set-up); else vornel/VornelManager.ini in $XDG_CONFIG_HOME, or in ~/.config
// when that is unset, empty or relative.
std::string ManagerSettingsPath(const std::string& exeDir, const std::optional<std::string>& explicitPath,
                                const SettingsEnvironment& environment);

// The folder the user's settings go in by the same rule ("vornel" in the
// configuration home), ending with the separator; empty when there is none.
std::string SettingsFolder(const SettingsEnvironment& environment);

// Creates folder and the folders on its way that are missing; false, with
// errno set, when one could not be made. A folder that is there already is
// no failure.
[[nodiscard]] bool CreateFolders(const std::string& folder);

}  // namespace vornel
