#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vornel {

// The label list the assembler writes beside an object file: the object's
// path with its extension replaced by ".LST", or with ".LST" appended.
std::string LabelListPath(std::string_view objectPath);

// The entry box items of a label list's lines. A label line is a non-empty
// line ending with ':'; its item is the line followed by the next line's text
// before its first '/' (nothing when that line has no '/'), kept unchanged.
// The last line has no next line and so is never a label line.
std::vector<std::string> LabelListItems(const std::vector<std::string>& lines);

// Reads a label list file into its items. Throws VornelError
// "Cannot open file "%s". %s" when the file cannot be read.
std::vector<std::string> ReadLabelList(const std::string& path);

// The items of the label list of the object file at objectPath.
std::vector<std::string> ReadObjectLabels(const std::string& objectPath);

}  // namespace vornel
