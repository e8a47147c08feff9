#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornel {

// True for an existing file that is not a folder.
[[nodiscard]] bool FileExists(const std::string& path);

// The size of a file that can be opened for reading; nullopt otherwise.
[[nodiscard]] std::optional<std::uint64_t> FileSize(const std::string& path);

// Creates one folder (its parent must exist); false when it could not be made.
[[nodiscard]] bool CreateDir(const std::string& path);

// Splits text into lines ending at CR, LF or CR LF; a NUL ends the text and a
// last line without a line end counts.
std::vector<std::string> SplitLines(std::string_view text);

// Reads a whole file. Throws VornelError "Cannot open file "%s". %s" with the
// system's reason when it cannot be read.
std::string ReadFileText(const std::string& path);

// ReadFileText, then SplitLines.
std::vector<std::string> ReadTextLines(const std::string& path);

}  // namespace vornel
