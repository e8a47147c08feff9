#include "toolchain/output_paths.h"

#include <filesystem>

#include "platform/paths.h"
#include "project/workspace.h"

namespace vornel {

namespace {

// "." parts and "a/.." pairs gone, so a path names one place one way.
std::string Normal(std::string_view path) {
  return std::filesystem::path(std::string(path)).lexically_normal().generic_string();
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
  return text == "." ? std::string() : text;
}

}  // namespace

std::string OutputFolderProblem(std::string_view outputFolder) {
  if (outputFolder.empty()) return {};
  const std::string folder(outputFolder);
  if (folder.front() == '/' || folder.front() == '\\' || (folder.size() > 1 && folder[1] == ':'))
    return "the output folder \"" + folder + "\" is not relative to the project folder";
  const std::string normal = Trimmed(folder);
  if (normal == ".." || normal.starts_with("../"))
    return "the output folder \"" + folder + "\" lies outside the project folder";
  return {};
}

OutputBases::OutputBases(std::string_view projectDir, std::string_view outputFolder)
    : m_projectDir(projectDir), m_folder(Trimmed(outputFolder)) {
  if (!m_folder.empty()) m_project = IncludeTrailingDelimiter(Normal(projectDir));
}

std::string OutputBases::Of(std::string_view source) const {
  const std::string stem = FileNameWithoutExt(source);
  if (m_folder.empty()) return m_projectDir + stem;
  const std::string file = IsNormal(source) ? std::string(source) : Normal(source);
  std::string relative;
  if (file.starts_with(m_project)) {
    relative = ExtractFilePath(std::string_view(file).substr(m_project.size()));
  } else {
    // The whole folder, a drive's colon dropped: two folders never give one name.
    std::string whole = ExtractFilePath(file);
    std::erase(whole, ':');
    while (!whole.empty() && whole.front() == '/') whole.erase(0, 1);
    relative = "_outside/" + whole;
  }
  std::string base;
  base.reserve(m_projectDir.size() + m_folder.size() + 1 + relative.size() + stem.size());
  ((((base += m_projectDir) += m_folder) += '/') += relative) += stem;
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
  return folder.empty() ? workspace.ProjectDir() : workspace.ProjectDir() + folder + "/";
}

std::string ConvertedAsmPath(const Workspace& workspace, const std::string& llvmPath) {
  const std::string file = Normal(llvmPath);
  if (!workspace.Options().outputFolder.empty() && file.starts_with(Normal(OutputFolderPath(workspace))))
    return ChangeFileExt(file, ".asm");
  return OutputBase(workspace.ProjectDir(), workspace.Options().outputFolder, file) + ".asm";
}

}  // namespace vornel
