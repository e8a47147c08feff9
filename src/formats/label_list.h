#pragma once

#include <cstddef>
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

// A label list is read up to this size and this many items: a list of a
// hundred megabytes would otherwise hold the window for many seconds and take
// more than a gigabyte. What is left out is said in a last item.
inline constexpr std::size_t kMaxLabelListBytes = std::size_t{64} << 20;
inline constexpr std::size_t kMaxLabelItems = 100000;

// "N more not shown"; "labels after the first 64 MiB not shown".
std::string MoreLabelsText(std::size_t more);
std::string LabelListCutText();

// Reads a label list file into its items, within the limits above (each
// exceeded one adds its text as the last item). Throws VornelError
// "Cannot open file "%s". %s" when the file cannot be read.
std::vector<std::string> ReadLabelList(const std::string& path, std::size_t maxItems = kMaxLabelItems,
                                       std::size_t maxBytes = kMaxLabelListBytes);

// The items of the label list of the object file at objectPath; a list read
// before and unchanged since (the same file stamp) is not read again.
std::vector<std::string> ReadObjectLabels(const std::string& objectPath);

}  // namespace vornel
