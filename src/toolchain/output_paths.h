#pragma once

#include <string>
#include <string_view>

namespace vornel {

class Workspace;

// Why a project's "Output folder" cannot take a build's outputs (an absolute
// path, or one that climbs out of the project folder with ".."); empty when it can.
std::string OutputFolderProblem(std::string_view outputFolder);

// Where a source's outputs go, without their extension: with no output folder
// the project folder and the source's file name (sources of one name then meet);
// otherwise below the output folder, mirroring the source's folder inside the
// project folder, and a source outside it below "_outside" followed by its
// whole folder, so two different sources never share a place.
// projectDir ends with the separator; source is resolved. Pure: looks at no file.
std::string OutputBase(std::string_view projectDir, std::string_view outputFolder, std::string_view source);

// OutputBase for many sources of one project: the folder and the project's
// own path are made once, and a source already in normal form is not rebuilt.
class OutputBases {
 public:
  OutputBases(std::string_view projectDir, std::string_view outputFolder);
  std::string Of(std::string_view source) const;

 private:
  std::string m_projectDir;
  std::string m_folder;
  std::string m_project;
};

// OutputBase of a source as its node names it, in the workspace's project.
std::string OutputBase(const Workspace& workspace, const std::string& sourcePath);

// The ASSM source the converter makes of an LLVM file (resolved): beside it
// when it lies below the output folder (a build's own), otherwise as OutputBase
// places a source's outputs.
std::string ConvertedAsmPath(const Workspace& workspace, const std::string& llvmPath);

// The folder that takes the outputs, resolved, ending with the separator.
std::string OutputFolderPath(const Workspace& workspace);

}  // namespace vornel
