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

std::string OutputBase(std::string_view projectDir, std::string_view outputFolder, std::string_view source) {
  const std::string stem = FileNameWithoutExt(source);
  const std::string folder = Trimmed(outputFolder);
  if (folder.empty()) return std::string(projectDir) + stem;
  const std::string file = Normal(source);
  const std::string project = IncludeTrailingDelimiter(Normal(projectDir));
  std::string relative;
  if (file.starts_with(project)) {
    relative = ExtractFilePath(std::string_view(file).substr(project.size()));
  } else {
    // The whole folder, a drive's colon dropped: two folders never give one name.
    std::string whole = ExtractFilePath(file);
    std::erase(whole, ':');
    while (!whole.empty() && whole.front() == '/') whole.erase(0, 1);
    relative = "_outside/" + whole;
  }
  return std::string(projectDir) + folder + "/" + relative + stem;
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
