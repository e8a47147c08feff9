#pragma once

#include <string>
#include <string_view>

namespace vornel {

// The native path separator; folder texts such as the project folder end with it.
inline constexpr char kPathDelim = '/';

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

// The folder of the running executable, ending with the separator; empty when
// it cannot be found.
std::string ExecutableDir();

}  // namespace vornel
