/*
 * Locates the ".LST" label lists beside object files and turns their lines into entry-box items,
 * each a line ending in ':' joined with the following line's text before '/'. ReadLabelList
 * streams a file within size and item limits and appends notes for what it leaves out.
 * ReadObjectLabels puts ReadLabelList behind a small cache keyed by path and checked against the
 * file stamp.
 */
#include "formats/label_list.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>

#include "platform/file_stamp.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "text/lines.h"

namespace vornel {

std::string LabelListPath(std::string_view objectPath) { return ChangeFileExt(objectPath, ".LST"); }

namespace {

// A label line and the line after it make one item.
std::string ItemOf(std::string_view label, std::string_view next) {
  // With label "start:" and next line "  mov a /x", the item is "start:  mov a ". With no '/' in
  // the next line, the item is the label alone.
  const auto slash = next.find('/');
  std::string item(label);
  if (slash != std::string_view::npos) item.append(next.substr(0, slash));
  return item;
}

}  // namespace

std::vector<std::string> LabelListItems(const std::vector<std::string>& lines) {
  std::vector<std::string> items;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty() || line.back() != ':') continue;
    items.push_back(ItemOf(line, lines[i + 1]));
  }
  return items;
}

std::string MoreLabelsText(std::size_t more) { return std::to_string(more) + " more not shown"; }
std::string LabelListCutText() { return "labels after the first " + std::to_string(kMaxLabelListBytes >> 20) + " MiB not shown"; }

std::vector<std::string> ReadLabelList(const std::string& path, std::size_t maxItems, std::size_t maxBytes) {
  const OpenedFile file = OpenForReadingSized(path);
  std::string text;
  // The reservation never exceeds maxBytes, even for a larger file.
  text.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(file.size, maxBytes)));
  bool cut = false;
  std::array<char, 1 << 16> buffer{};
  const int error = ReadPieces(file.fd.Get(), buffer, [&](std::string_view piece) {
    // A piece that would pass maxBytes is cut to fill the text exactly, and reading stops. With 60
    // KiB held, a 64 KiB limit and a 64 KiB piece, only 4 KiB of that piece is taken and cut is
    // set.
    if (text.size() + piece.size() > maxBytes) {
      text.append(piece.substr(0, maxBytes - text.size()));
      cut = true;
      return false;
    }
    text.append(piece);
    return true;
  });
  if (error != 0) throw OpenFileError(path, std::strerror(error));
  // As SplitLines: a NUL ends the text.
  if (const auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);

  std::vector<std::string> items;
  std::size_t more = 0;
  std::string_view previous;
  bool havePrevious = false;
  // Each line is handled as the follower of the one before it, so a label on the last line yields
  // no item, as in LabelListItems. Items past maxItems are only counted in more.
  ForEachLine(text, [&](std::string_view line, std::string_view) {
    if (havePrevious && !previous.empty() && previous.back() == ':') {
      if (items.size() < maxItems)
        items.push_back(ItemOf(previous, line));
      else
        ++more;
    }
    previous = line;
    havePrevious = true;
  });
  if (more > 0) items.push_back(MoreLabelsText(more));
  if (cut) items.push_back(LabelListCutText());
  return items;
}

std::vector<std::string> ReadObjectLabels(const std::string& objectPath) {
  // Selecting export after export reads each list once while it stays as it is.
  struct Cached {
    FileStamp stamp;
    std::vector<std::string> items;
  };
  static std::map<std::string, Cached> cache;
  constexpr std::size_t kCachedLists = 32;
  const std::string path = LabelListPath(objectPath);
  const FileStamp stamp = StampOf(path);
  if (const auto it = cache.find(path); it != cache.end()) {
    // The cached items are used only while the file exists and its stamp is unchanged. Otherwise
    // the stale entry is dropped and the list is read again.
    if (stamp.exists && it->second.stamp == stamp) return it->second.items;
    cache.erase(it);
  }
  std::vector<std::string> items = ReadLabelList(path);
  // The list is stored only if its stamp is the same after the read, so a list rewritten during
  // reading is not kept under the older stamp. When the cache is full, the entry whose path sorts
  // first is evicted.
  if (stamp.exists && StampOf(path) == stamp) {
    if (cache.size() >= kCachedLists) cache.erase(cache.begin());
    cache.emplace(path, Cached{stamp, items});
  }
  return items;
}

}  // namespace vornel
