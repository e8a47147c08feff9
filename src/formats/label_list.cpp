#include "formats/label_list.h"

#include "platform/files.h"
#include "platform/paths.h"

namespace vornel {

std::string LabelListPath(std::string_view objectPath) { return ChangeFileExt(objectPath, ".LST"); }

std::vector<std::string> LabelListItems(const std::vector<std::string>& lines) {
  std::vector<std::string> items;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty() || line.back() != ':') continue;
    const std::string& next = lines[i + 1];
    const auto slash = next.find('/');
    items.push_back(slash == std::string::npos ? line : line + next.substr(0, slash));
  }
  return items;
}

std::vector<std::string> ReadLabelList(const std::string& path) { return LabelListItems(ReadTextLines(path)); }

std::vector<std::string> ReadObjectLabels(const std::string& objectPath) {
  return ReadLabelList(LabelListPath(objectPath));
}

}  // namespace vornel
