/*
 * Works out where a source's outputs go. With no output folder, a source's output base is the
 * project folder plus its file stem. With one, OutputBases::Of places the base below that folder,
 * mirroring the source's folder relative to the project, or, for a source outside the project,
 * below "_outside" with its root spelt as names. Paths are compared as text after Normal folds '.'
 * and '..' parts and writes '/'. Native turns '/' back into the system separator. OutputBases
 * normalizes the project prefix once, so many sources can be mapped without repeating that work.
 */
#include "toolchain/output_paths.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <vector>

#include "platform/paths.h"
#include "project/workspace.h"

namespace vornel {

namespace {

// "." parts and "a/.." pairs gone, so a path names one place one way; written
// with '/' whatever the system. A text rule: the file system is not asked.
std::string Normal(std::string_view path) {
  // The root part, as RootLength measures it, is copied with its separators made '/'; parts are
  // read only after it.
  const std::size_t root = RootLength(path);
  std::string out(path.substr(0, root));
  std::replace_if(out.begin(), out.end(), IsPathDelimiter, '/');
  std::vector<std::string_view> parts;
  // The loop runs while i <= size, so a trailing separator or an empty path still yields one empty
  // part, which is skipped.
  for (std::size_t i = root; i <= path.size();) {
    std::size_t end = i;
    while (end < path.size() && !IsPathDelimiter(path[end])) ++end;
    const std::string_view part = path.substr(i, end - i);
    // "a/b/../c" gives the parts a and c. "../x" with no root keeps its "..", while "/../x" drops
    // it, so ".." never climbs above a root.
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") parts.pop_back();
      else if (root == 0) parts.push_back(part);  // ".." just below a root stays at the root
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = end + 1;
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '/';
    out.append(parts[i]);
  }
  // A trailing separator is kept so folders stay folders: "a/./b/" gives "a/b/".
  const bool folder = !path.empty() && IsPathDelimiter(path.back());
  if (folder && !parts.empty()) out += '/';
  // An empty relative result, as from "a/..", becomes "."; a bare root stays as the root.
  return out.empty() && root == 0 ? std::string(".") : out;
}

// What Normal would leave as it is: no doubled or back slashes, no "." or ".." part.
bool IsNormal(std::string_view path) {
  if (path.find('\\') != std::string_view::npos || path.find("//") != std::string_view::npos) return false;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

std::string Trimmed(std::string_view folder) {
  std::string text = Normal(folder);
  while (!text.empty() && text.back() == '/') text.pop_back();
  // Trimmed("./out/") is "out"; "." and "" both become empty, which means no output folder.
  return text == "." ? std::string() : text;
}

std::string Native(std::string text) {
  std::replace(text.begin(), text.end(), '/', kPathDelim);
  return text;
}

// The folder below "_outside" that mirrors an outside source's folder: its root
// spelt as names ("C:\" as "C/", "\\host\share\" as "UNC/host/share/", "/" as
// nothing), so no colon or doubled separator is pasted in and two folders never meet.
std::string OutsideMirror(const std::string& normalFolder) {
  const std::size_t root = RootLength(normalFolder);
  std::string mirror;
#ifdef _WIN32
  // A long-path prefix names the same place as the path after it.
  if (normalFolder.starts_with("//?/") || normalFolder.starts_with("//./")) {
    const std::string rest = normalFolder.substr(4);
    // The prefix is stripped and the rest is mirrored again: "//?/UNC/host/share/" is treated as
    // "//host/share/", and "//?/C:/x/" as "C:/x/".
    const bool unc = rest.size() >= 4 && std::toupper(static_cast<unsigned char>(rest[0])) == 'U' &&
                     std::toupper(static_cast<unsigned char>(rest[1])) == 'N' &&
                     std::toupper(static_cast<unsigned char>(rest[2])) == 'C' && rest[3] == '/';
    return OutsideMirror(unc ? "//" + rest.substr(4) : rest);
  }
  if (root >= 2 && normalFolder[1] == ':') {
    // The drive letter is upper-cased so "c:" and "C:" share one mirror.
    mirror = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(normalFolder[0])))) + "/";
  } else if (root > 2) {
    mirror = "UNC/" + normalFolder.substr(2, root - 2);
  }
#endif
  mirror += normalFolder.substr(root);
  return mirror;
}

}  // namespace

std::string OutputFolderProblem(std::string_view outputFolder) {
  if (outputFolder.empty()) return {};
  const std::string folder(outputFolder);
  // Rooted text is refused before normalizing; any text whose second character is ':' counts as
  // having a drive.
  if (folder.front() == '/' || folder.front() == '\\' || (folder.size() > 1 && folder[1] == ':'))
    return "the output folder \"" + folder + "\" is not relative to the project folder";
  const std::string normal = Trimmed(folder);
  // Checked after normalizing, so "out/../../x" is caught as well as "../x". "out/.." normalizes
  // to nothing and so is accepted as no folder.
  if (normal == ".." || normal.starts_with("../"))
    return "the output folder \"" + folder + "\" lies outside the project folder";
  return {};
}

OutputBases::OutputBases(std::string_view projectDir, std::string_view outputFolder)
    : m_projectDir(projectDir), m_folder(Trimmed(outputFolder)) {
  // m_project is set only when there is an output folder, the one case in which Of reads it.
  if (!m_folder.empty()) m_project = IncludeTrailingDelimiter(Normal(projectDir));
}

std::string OutputBases::Of(std::string_view source) const {
  const std::string stem = FileNameWithoutExt(source);
  // Without an output folder the source's own folder is not used: every stem lands directly after
  // m_projectDir.
  if (m_folder.empty()) return m_projectDir + stem;
  const std::string file = IsNormal(source) ? std::string(source) : Normal(source);
  std::string relative;
  if (file.starts_with(m_project)) {
    relative = ExtractFilePath(std::string_view(file).substr(m_project.size()));
  } else {
    // For project "/p/", folder "out" and source "/p/src/a.c", relative is "src/" and the base is
    // "/p/out/src/a". For source "/q/b.c", it is "/p/out/_outside/q/b".
    relative = "_outside/" + OutsideMirror(ExtractFilePath(file));
  }
  std::string base;
  base.reserve(m_projectDir.size() + m_folder.size() + 1 + relative.size() + stem.size());
  ((((base += m_projectDir) += m_folder) += '/') += relative) += stem;
  // Only the part after m_projectDir is converted; the project folder keeps its own spelling.
  if constexpr (kPathDelim != '/')
    std::replace(base.begin() + static_cast<std::ptrdiff_t>(m_projectDir.size()), base.end(), '/', kPathDelim);
  return base;
}

std::string OutputBase(std::string_view projectDir, std::string_view outputFolder, std::string_view source) {
  return OutputBases(projectDir, outputFolder).Of(source);
}

std::string OutputBase(const Workspace& workspace, const std::string& sourcePath) {
  return OutputBase(workspace.ProjectDir(), workspace.Options().outputFolder, workspace.ResolvedPath(sourcePath));
}

std::string OutputFolderPath(const Workspace& workspace) {
  const std::string folder = Trimmed(workspace.Options().outputFolder);
  // The trailing separator lets callers append file names directly.
  return folder.empty() ? workspace.ProjectDir() : workspace.ProjectDir() + Native(folder + "/");
}

std::string ConvertedAsmPath(const Workspace& workspace, const std::string& llvmPath) {
  const std::string file = Normal(llvmPath);
  // An LLVM file already inside the output folder gets its .asm beside it; any other file is
  // mapped through OutputBase as a source is.
  if (!workspace.Options().outputFolder.empty() && file.starts_with(Normal(OutputFolderPath(workspace))))
    return ChangeFileExt(Native(file), ".asm");
  return OutputBase(workspace.ProjectDir(), workspace.Options().outputFolder, file) + ".asm";
}

}  // namespace vornel
