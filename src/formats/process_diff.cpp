/*
 * Compares two parsed process files and summarizes how they differ. DiffProcessFiles records the
 * header fields that differ and pairs the exports, imports and objects of the old and new files by
 * key. CompareObjectContents can afterwards read both files to mark same-size paired objects whose
 * bytes differ. ProcessChangeLine turns a diff into a one-line summary for a file, naming the
 * objects with the largest size changes and counting the other kinds of change. It does not call
 * CompareObjectContents itself.
 */
#include "formats/process_diff.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <unordered_map>

#include "formats/process_file_texts.h"
#include "platform/files.h"
#include "text/error.h"

namespace vornel {

namespace {

// The line names each object when there are this few, else only the largest changes.
constexpr std::size_t kLineObjects = 4;
// Object bodies are compared in 64 KiB pieces, one buffer per file.
constexpr std::size_t kComparePieceSize = 64 * 1024;

std::string Dec(std::uint64_t value) { return std::to_string(value); }

// Plural(1, "export") gives "1 export", and Plural(3, "export") gives "3 exports".
std::string Plural(std::size_t count, const char* noun) {
  return Dec(count) + " " + noun + (count == 1 ? "" : "s");
}

// Each field is compared as decimal or display text, so a change carries its before and after
// strings. A missing entry selector shows as "none", and the stack levels appear as "CPL0 stack"
// to "CPL3 stack".
std::vector<HeaderFieldChange> DiffHeaders(const ProcessFileHeader& a, const ProcessFileHeader& b) {
  std::vector<HeaderFieldChange> changes;
  const auto field = [&changes](const char* name, const std::string& oldValue, const std::string& newValue) {
    if (oldValue != newValue) changes.push_back({name, oldValue, newValue});
  };
  const auto selector = [](const ProcessFileHeader& h) { return h.entrySelector ? Dec(*h.entrySelector) : "none"; };
  field("Process name", a.processName, b.processName);
  field("Task ID", Dec(a.taskId), Dec(b.taskId));
  field("Privilege level", Dec(a.privilegeLevel), Dec(b.privilegeLevel));
  field("Flags", ProcessFlagsText(a), ProcessFlagsText(b));
  field("Entry selector", selector(a), selector(b));
  field("Entry offset", Dec(a.entryOffset), Dec(b.entryOffset));
  field("Max memory", Dec(a.maxMemoryBytes), Dec(b.maxMemoryBytes));
  field("Max objects", Dec(a.maxObjects), Dec(b.maxObjects));
  field("System stack", Dec(a.systemStackBytes), Dec(b.systemStackBytes));
  field("Process timer", Dec(a.timerUnits), Dec(b.timerUnits));
  field("System queue", Dec(a.systemQueueLength), Dec(b.systemQueueLength));
  field("Regular queue", Dec(a.regularQueueLength), Dec(b.regularQueueLength));
  for (std::size_t level = 0; level < 4; ++level) {
    const std::string name = "CPL" + Dec(level) + " stack";
    if (a.stackBytes[level] != b.stackBytes[level])
      changes.push_back({name, Dec(a.stackBytes[level]), Dec(b.stackBytes[level])});
  }
  return changes;
}

// Pairs the items of two lists by key, duplicates in order of appearance.
// Calls match(oldIndex or none, newIndex or none) for every item of both: the
// new list's first, in order, then the old items left over.
template <typename T, typename KeyOf, typename Match>
void PairByKey(const std::vector<T>& oldItems, const std::vector<T>& newItems, KeyOf keyOf, Match match) {
  std::unordered_map<std::string, std::vector<std::size_t>> oldByKey;
  // Old indices are pushed from last to first, so back() is always the earliest unmatched old item
  // with that key. With old [x, y, x] and new [x, x, x], new 0 pairs with old 0, new 1 with old 2,
  // and new 2 with nothing, so it counts as added.
  for (std::size_t i = oldItems.size(); i-- > 0;) oldByKey[keyOf(oldItems[i])].push_back(i);
  std::vector<bool> taken(oldItems.size(), false);
  for (std::size_t i = 0; i < newItems.size(); ++i) {
    auto found = oldByKey.find(keyOf(newItems[i]));
    std::optional<std::size_t> oldIndex;
    if (found != oldByKey.end() && !found->second.empty()) {
      oldIndex = found->second.back();
      found->second.pop_back();
      taken[*oldIndex] = true;
    }
    match(oldIndex, std::optional<std::size_t>(i));
  }
  // Old items left unmatched are reported in old order, after all the new items.
  for (std::size_t i = 0; i < oldItems.size(); ++i)
    if (!taken[i]) match(std::optional<std::size_t>(i), std::nullopt);
}

bool SameExport(const ProcessExportRecord& a, const ProcessExportRecord& b) {
  // The name is the pairing key, so only the other fields are compared here.
  return a.objectIndex == b.objectIndex && a.flags == b.flags && a.entryOffset == b.entryOffset;
}

std::string ObjectPart(const ObjectChange& object) {
  const std::string name = object.name.empty() ? "(no name)" : object.name;
  // Only added and removed objects get a word before the signed byte change. Every other kind
  // shows the name and the change alone.
  switch (object.Kind()) {
    case ObjectChangeKind::kAdded: return name + " added " + SignedText(object.Delta());
    case ObjectChangeKind::kRemoved: return name + " removed " + SignedText(object.Delta());
    default: return name + " " + SignedText(object.Delta());
  }
}

// TablePart(2, 0, 1, "export") gives "2 exports added, 1 export changed", and all-zero counts give
// "".
std::string TablePart(std::size_t added, std::size_t removed, std::size_t changed, const char* noun) {
  std::string text;
  const auto add = [&](std::size_t count, const char* verb) {
    if (count == 0) return;
    if (!text.empty()) text += ", ";
    text += Plural(count, noun) + " " + verb;
  };
  add(added, "added");
  add(removed, "removed");
  add(changed, "changed");
  return text;
}

// An entry with no old record counts as added, one with no new record as removed, and one with
// both as changed.
template <typename Change>
void CountTable(const std::vector<Change>& changes, std::size_t& added, std::size_t& removed, std::size_t& changed) {
  for (const Change& change : changes) {
    if (!change.oldRecord)
      ++added;
    else if (!change.newRecord)
      ++removed;
    else
      ++changed;
  }
}

// Reads exact byte ranges from one file. A failed read throws with the errno text, and a short
// read throws "changed while it was compared".
class ContentReader {
 public:
  explicit ContentReader(const std::string& path) : m_path(path), m_fd(OpenForReading(path)) {}

  void Read(std::uint64_t offset, char* dest, std::size_t size) {
    const std::ptrdiff_t n = ReadAt(m_fd.Get(), offset, dest, size);
    if (n < 0) throw OpenFileError(m_path, std::strerror(errno));
    if (static_cast<std::size_t>(n) != size)
      throw VornelError(FormatMessage("\"%s\" changed while it was compared", {m_path}));
  }

 private:
  std::string m_path;
  UniqueFd m_fd;
};

}  // namespace

// The checks run in this order, so an object that grew and also changed configuration reports as
// grown, and a contents difference shows only when size and configuration match.
ObjectChangeKind ObjectChange::Kind() const {
  if (!oldIndex) return ObjectChangeKind::kAdded;
  if (!newIndex) return ObjectChangeKind::kRemoved;
  if (newBytes > oldBytes) return ObjectChangeKind::kGrown;
  if (newBytes < oldBytes) return ObjectChangeKind::kShrunk;
  if (oldConfiguration != newConfiguration) return ObjectChangeKind::kConfiguration;
  if (contentsDiffer) return ObjectChangeKind::kContents;
  return ObjectChangeKind::kSame;
}

std::size_t ProcessDiff::Count(ObjectChangeKind kind) const {
  return static_cast<std::size_t>(
      std::count_if(objects.begin(), objects.end(), [kind](const ObjectChange& o) { return o.Kind() == kind; }));
}

bool ProcessDiff::ObjectsChanged() const {
  // Reordering alone counts as an object change.
  return orderChanged || std::any_of(objects.begin(), objects.end(),
                                     [](const ObjectChange& o) { return o.Kind() != ObjectChangeKind::kSame; });
}

bool ProcessDiff::Equal() const {
  // The total file lengths must match as well.
  return header.empty() && exports.empty() && imports.empty() && !ObjectsChanged() && oldTotal == newTotal;
}

ProcessDiff DiffProcessFiles(const ProcessFileInfo& oldInfo, const ProcessFileInfo& newInfo) {
  ProcessDiff diff;
  diff.header = DiffHeaders(oldInfo.header, newInfo.header);
  diff.oldTotal = oldInfo.fileLength;
  diff.newTotal = newInfo.fileLength;

  PairByKey(
      oldInfo.exports, newInfo.exports, [](const ProcessExportRecord& r) { return r.name; },
      [&](std::optional<std::size_t> o, std::optional<std::size_t> n) {
        // A paired export whose fields all match yields no entry, so every recorded export change
        // is an addition, a removal or a real change.
        if (o && n && SameExport(oldInfo.exports[*o], newInfo.exports[*n])) return;
        ExportChange change;
        if (o) change.oldRecord = oldInfo.exports[*o];
        if (n) change.newRecord = newInfo.exports[*n];
        diff.exports.push_back(std::move(change));
      });
  // An import is nothing but its two names, so it is only ever added or removed.
  PairByKey(
      oldInfo.imports, newInfo.imports,
      [](const ProcessImportRecord& r) { return r.processName + '\0' + r.entryName; },
      [&](std::optional<std::size_t> o, std::optional<std::size_t> n) {
        if (o && n) return;
        ImportChange change;
        if (o) change.oldRecord = oldInfo.imports[*o];
        if (n) change.newRecord = newInfo.imports[*n];
        diff.imports.push_back(std::move(change));
      });

  // lastOld holds the old index of the previous matched pair. With old [A, B] and new [B, A], B
  // pairs with old 1, then A pairs with old 0, which is below 1, so orderChanged is set. Unmatched
  // objects do not affect it.
  std::optional<std::size_t> lastOld;
  PairByKey(
      oldInfo.objects, newInfo.objects, [](const ProcessObject& o) { return o.name; },
      [&](std::optional<std::size_t> o, std::optional<std::size_t> n) {
        ObjectChange change;
        change.oldIndex = o;
        change.newIndex = n;
        if (o) {
          const ProcessObject& object = oldInfo.objects[*o];
          change.name = object.name;
          change.oldBytes = object.lengthBytes;
          change.oldUnits = object.lengthUnits;
          change.oldConfiguration = object.configurationIndex;
        }
        if (n) {
          const ProcessObject& object = newInfo.objects[*n];
          change.name = object.name;
          change.newBytes = object.lengthBytes;
          change.newUnits = object.lengthUnits;
          change.newConfiguration = object.configurationIndex;
        }
        // Walking the new file in order, matched objects must come in rising old order.
        if (o && n) {
          if (lastOld && *o < *lastOld) diff.orderChanged = true;
          lastOld = o;
        }
        diff.objects.push_back(std::move(change));
      });
  return diff;
}

void CompareObjectContents(const std::string& oldPath, const std::string& newPath, const ProcessFileInfo& oldInfo,
                           const ProcessFileInfo& newInfo, ProcessDiff& diff) {
  ContentReader oldFile(oldPath);
  ContentReader newFile(newPath);
  std::vector<char> a(kComparePieceSize);
  std::vector<char> b(kComparePieceSize);
  for (ObjectChange& change : diff.objects) {
    // Only paired objects of equal size are read, because the others already differ by Kind.
    if (!change.oldIndex || !change.newIndex || change.oldBytes != change.newBytes) continue;
    const ProcessObject& oldObject = oldInfo.objects[*change.oldIndex];
    const ProcessObject& newObject = newInfo.objects[*change.newIndex];
    // The descriptor's name, length and configuration are compared already.
    const std::uint64_t area = oldObject.lengthBytes - (oldObject.contentOffset - oldObject.fileOffset);
    // The loop stops at the first differing piece.
    for (std::uint64_t done = 0; done < area && !change.contentsDiffer;) {
      const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(area - done, kComparePieceSize));
      oldFile.Read(oldObject.contentOffset + done, a.data(), piece);
      newFile.Read(newObject.contentOffset + done, b.data(), piece);
      change.contentsDiffer = !std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(piece), b.begin());
      done += piece;
    }
  }
}

std::string SignedText(std::int64_t value) {
  // std::to_string already prefixes negative values with '-', and zero prints as "0".
  if (value > 0) return "+" + std::to_string(value);
  return std::to_string(value);
}

std::string ProcessChangeLine(const std::string& fileName, const ProcessFileInfo* previous,
                              const ProcessFileInfo& current) {
  std::string line = fileName + ": " + Dec(current.fileLength) + " bytes";
  if (previous == nullptr) return line + " (new)";
  const ProcessDiff diff = DiffProcessFiles(*previous, current);
  // Contents are not compared on this path, so contentsDiffer stays false and an object that
  // changed only in its bytes does not count as changed.
  if (diff.Equal()) return line + " (unchanged)";

  // Objects: all of them when there are few, else the largest changes first.
  std::vector<const ObjectChange*> shown;
  for (const ObjectChange& object : diff.objects) {
    // With more than four objects, only added, removed or resized ones are kept. If 10 objects
    // include 6 resized ones, those 6 are sorted by absolute change, 4 are shown and ", 2 more"
    // follows.
    if (diff.objects.size() <= kLineObjects || object.Delta() != 0 || !object.oldIndex || !object.newIndex)
      shown.push_back(&object);
  }
  std::size_t more = 0;
  if (diff.objects.size() > kLineObjects) {
    // stable_sort keeps file order among objects with equal absolute change.
    std::stable_sort(shown.begin(), shown.end(), [](const ObjectChange* a, const ObjectChange* b) {
      return std::llabs(a->Delta()) > std::llabs(b->Delta());
    });
    if (shown.size() > kLineObjects) {
      more = shown.size() - kLineObjects;
      shown.resize(kLineObjects);
    }
  }
  std::string objects;
  for (const ObjectChange* object : shown) {
    if (!objects.empty()) objects += ", ";
    objects += ObjectPart(*object);
  }
  if (more > 0) objects += ", " + Dec(more) + " more";

  std::vector<std::string> others;
  std::size_t added = 0, removed = 0, changed = 0;
  CountTable(diff.exports, added, removed, changed);
  if (const std::string part = TablePart(added, removed, changed, "export"); !part.empty()) others.push_back(part);
  added = removed = changed = 0;
  CountTable(diff.imports, added, removed, changed);
  if (const std::string part = TablePart(added, removed, changed, "import"); !part.empty()) others.push_back(part);
  if (const std::size_t configs = diff.Count(ObjectChangeKind::kConfiguration); configs > 0)
    others.push_back(Plural(configs, "object") + " changed configuration");
  if (diff.orderChanged) others.push_back("objects reordered");
  // A single changed header field is named, while several are only counted.
  if (diff.header.size() == 1)
    others.push_back(diff.header[0].field + " changed");
  else if (!diff.header.empty())
    others.push_back(Plural(diff.header.size(), "header field") + " changed");

  // The result reads, for example, "a.prc: 5000 bytes (+200: main +200; 1 export added)".
  line += " (" + SignedText(diff.TotalDelta());
  if (!objects.empty()) line += ": " + objects;
  for (std::size_t i = 0; i < others.size(); ++i) line += (i == 0 ? "; " : ", ") + others[i];
  return line + ")";
}

}  // namespace vornel
