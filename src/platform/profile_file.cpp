#include "platform/profile_file.h"

#include <algorithm>
#include <cerrno>

#include "platform/atomic_file.h"
#include "platform/files.h"
#include "text/error.h"
#include "text/integer_text.h"
#include "text/lines.h"

namespace vornel {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Names compare without regard to ASCII letter case only, as on Windows.
char FoldChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Fold(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = FoldChar(c);
  return folded;
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// The name of a header line: the trimmed line starts with "[" and has a "]".
bool HeaderName(std::string_view trimmed, std::string_view& name) {
  if (trimmed.empty() || trimmed.front() != '[') return false;
  const auto close = trimmed.rfind(']');
  if (close == 0 || close == std::string_view::npos) return false;
  name = Trim(trimmed.substr(1, close - 1));
  return true;
}

// Compares as the profile functions match names: ASCII letters without regard to case.
int FoldCompare(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(FoldChar(a[i]));
    const auto y = static_cast<unsigned char>(FoldChar(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The order of the section name index: by length, then as FoldCompare.
int IndexCompare(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return FoldCompare(a, b);
}

// Sorts an index unless it is in order already.
template <typename Entry, typename Less>
void SortIndex(std::vector<Entry>& index, Less less) {
  if (!std::is_sorted(index.begin(), index.end(), less)) std::sort(index.begin(), index.end(), less);
}

// The key of a line: the text before its first "=", or the whole line when it has none.
std::string_view KeyOf(std::string_view text) { return Trim(text.substr(0, text.find('='))); }

}  // namespace

void ProfileFile::Clear() { *this = ProfileFile(); }

void ProfileFile::Load(const std::string& path) {
  Clear();
  m_path = path;
  if (PathIsMissing(path)) return;
  try {
    m_text = std::make_unique<const std::string>(ReadFileText(path));
  } catch (const CannotOpenFile& e) {
    m_loadError = e.what();
    m_unreadableReason = e.Reason();
    return;
  }
  Parse(*m_text);
}

void ProfileFile::RequireReadable() const {
  if (!m_loadError.empty()) throw VornelError(m_loadError);
}

void ProfileFile::Parse(std::string_view text) {
  if (text.substr(0, kBom.size()) == kBom) {
    m_bom = true;
    text.remove_prefix(kBom.size());
  }
  // Sized once from the line ends, so the vectors and the index do not grow
  // by doubling (up to three times their size at a moment).
  // A bare CR ends a line too: counting only LFs left the index too small for
  // a file of CR lines, and a full table is probed for ever.
  const auto lineEnds = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) +
                        static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r')) + 1;
  m_lines.reserve(lineEnds);
  // Every line might be a key: the table stays at most half full.
  ReserveKeys(lineEnds);
  ReadLines(text);
  IndexSectionNames();
}

std::uint64_t ProfileFile::KeyHash(std::size_t section, std::string_view key) {
  // FNV-1a over the folded key, then the section, then a final mix for the low bits.
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : key) {
    hash ^= static_cast<unsigned char>(FoldChar(c));
    hash *= 1099511628211ull;
  }
  hash ^= section;
  hash *= 1099511628211ull;
  return hash ^ (hash >> 29);
}

void ProfileFile::ReserveKeys(std::size_t count) {
  std::size_t size = 16;
  while (size < 2 * count) size *= 2;
  m_keys.assign(size, KeySlot{});
}

void ProfileFile::IndexKey(std::size_t section, std::string_view key, std::size_t line) {
  const std::uint64_t hash = KeyHash(section, key);
  const std::size_t mask = m_keys.size() - 1;
  for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
    KeySlot& slot = m_keys[i];
    if (slot.line == kNoLine) {
      slot = {hash, section, line};
      return;
    }
    if (slot.hash == hash && slot.section == section && FoldCompare(KeyOf(m_lines[slot.line].text), key) == 0) return;
  }
}

std::optional<std::size_t> ProfileFile::FindKeyLine(std::size_t section, std::string_view key) const {
  if (m_keys.empty()) return std::nullopt;
  const std::uint64_t hash = KeyHash(section, key);
  const std::size_t mask = m_keys.size() - 1;
  for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
    const KeySlot& slot = m_keys[i];
    if (slot.line == kNoLine) return std::nullopt;
    if (slot.hash == hash && slot.section == section && FoldCompare(KeyOf(m_lines[slot.line].text), key) == 0)
      return slot.line;
  }
}

void ProfileFile::ReadLines(std::string_view text) {
  bool newLineChosen = false;
  bool inBlankRun = false;
  ForEachLine(text, [&](std::string_view line, std::string_view endText) {
    const LineEnd end = endText.empty()    ? LineEnd::kNone
                        : endText == "\n" ? LineEnd::kLf
                        : endText == "\r" ? LineEnd::kCr
                                          : LineEnd::kCrLf;
    if (!newLineChosen && end != LineEnd::kNone) {
      // New lines follow a file written with bare LF line ends; otherwise CR LF, as Windows writes.
      m_newLine = end == LineEnd::kLf ? LineEnd::kLf : LineEnd::kCrLf;
      newLineChosen = true;
    }
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty()) {
      if (inBlankRun) {
        Line& run = m_lines.back();
        run.text = std::string_view(run.text.data(), static_cast<std::size_t>(line.data() + line.size() - run.text.data()));
        run.end = end;
      } else {
        m_lines.push_back({line, end});
        inBlankRun = true;
      }
      return;
    }
    inBlankRun = false;
    std::string_view name;
    if (HeaderName(trimmed, name)) {
      m_sectionNames.push_back({name, m_sections.size()});
      m_sections.push_back({m_lines.size(), m_lines.size() + 1, {}});
      m_lines.push_back({line, end});
      return;
    }
    const std::size_t index = m_lines.size();
    m_lines.push_back({line, end});
    m_sections.back().insertAt = index + 1;
    // Lines before the first header cannot be reached; the first line of a key wins.
    if (m_sections.size() > 1) IndexKey(m_sections.size() - 1, KeyOf(line), index);
  });
}

void ProfileFile::IndexSectionNames() {
  // Only the first section of a name is ever used.
  SortIndex(m_sectionNames, [](const NameEntry& a, const NameEntry& b) {
    const int order = IndexCompare(a.name, b.name);
    return order != 0 ? order < 0 : a.section < b.section;
  });
  m_sectionNames.erase(std::unique(m_sectionNames.begin(), m_sectionNames.end(),
                                   [](const NameEntry& a, const NameEntry& b) { return FoldCompare(a.name, b.name) == 0; }),
                       m_sectionNames.end());
}

std::size_t ProfileFile::SectionEnd(std::size_t section) const {
  return section + 1 < m_sections.size() ? m_sections[section + 1].first : m_lines.size();
}

std::optional<std::size_t> ProfileFile::FindSection(std::string_view name) const {
  const auto found = std::lower_bound(m_sectionNames.begin(), m_sectionNames.end(), name,
                                      [](const NameEntry& e, std::string_view n) { return IndexCompare(e.name, n) < 0; });
  if (found != m_sectionNames.end() && FoldCompare(found->name, name) == 0) return found->section;
  const auto added = m_addedSections.find(Fold(name));
  if (added != m_addedSections.end()) return added->second;
  return std::nullopt;
}

namespace {

std::string AddedKeyName(std::size_t section, std::string_view key) {
  return std::to_string(section) + '\n' + Fold(key);
}

}  // namespace

std::optional<ProfileFile::KeyRef> ProfileFile::FindKey(std::size_t section, std::string_view key) const {
  if (const auto line = FindKeyLine(section, key)) return KeyRef{false, *line};
  const auto added = m_addedKeys.find(AddedKeyName(section, key));
  if (added != m_addedKeys.end()) return added->second;
  return std::nullopt;
}

ProfileFile::Line& ProfileFile::LineAt(std::size_t section, KeyRef ref) {
  return ref.added ? m_sections[section].added[ref.index] : m_lines[ref.index];
}

const ProfileFile::Line* ProfileFile::FindLine(std::string_view section, std::string_view key) const {
  const auto s = FindSection(section);
  if (!s) return nullptr;
  const auto ref = FindKey(*s, key);
  if (!ref) return nullptr;
  return ref->added ? &m_sections[*s].added[ref->index] : &m_lines[ref->index];
}

std::string_view ProfileFile::Own(std::string text) { return m_owned.emplace_back(std::move(text)); }

std::string ProfileFile::ReadString(std::string_view section, std::string_view key, std::string_view fallback) const {
  const Line* line = FindLine(section, key);
  const std::size_t eq = line ? line->text.find('=') : std::string_view::npos;
  // A key line without "=" has no value.
  if (eq == std::string_view::npos) return std::string(fallback);
  std::string_view value = Trim(line->text.substr(eq + 1));
  if (value.size() >= 2 && value.front() == value.back() && (value.front() == '"' || value.front() == '\''))
    value = value.substr(1, value.size() - 2);
  return std::string(value.substr(0, kMaxValueLength));
}

std::int32_t ProfileFile::ReadInteger(std::string_view section, std::string_view key, std::int32_t fallback) const {
  const Line* line = FindLine(section, key);
  if (!line || line->text.find('=') == std::string_view::npos) return fallback;
  return StrToIntDef(ReadString(section, key, {}), fallback);
}

void ProfileFile::CheckStorable(std::string_view section, std::string_view key, std::string_view value) const {
  // Each of these would be written, but read back as something else or not at all.
  std::string fault;
  if (HasLineBreak(value)) {
    fault = FormatMessage("The value of \"%s\" in section \"%s\" holds a line break", {key, section});
  } else if (HasLineBreak(key) || key.find('=') != std::string_view::npos || Trim(key) != key ||
             (!key.empty() && key.front() == '[')) {
    fault = FormatMessage("\"%s\" in section \"%s\" cannot be stored as a key name", {key, section});
  } else if (HasLineBreak(section) || Trim(section) != section) {
    fault = FormatMessage("\"%s\" cannot be stored as a section name", {section});
  }
  if (!fault.empty()) throw WriteRefusedError(m_path, fault);
}

void ProfileFile::EndLastLine() {
  for (std::size_t s = m_sections.size(); s-- > 0;) {
    Section& section = m_sections[s];
    const std::size_t end = SectionEnd(s);
    Line* last = nullptr;
    if (end > section.insertAt) last = &m_lines[end - 1];
    else if (!section.added.empty()) last = &section.added.back();
    else if (section.insertAt > section.first) last = &m_lines[section.insertAt - 1];
    if (!last) continue;
    if (last->end == LineEnd::kNone) last->end = m_newLine;
    return;
  }
}

void ProfileFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  CheckStorable(section, key, value);
  const std::string line = std::string(key) + "=" + std::string(value);
  const auto s = FindSection(section);
  if (!s) {
    EndLastLine();
    const std::size_t index = m_sections.size();
    Section& added = m_sections.emplace_back();
    added.first = added.insertAt = m_lines.size();
    added.added.push_back({Own("[" + std::string(section) + "]"), m_newLine});
    added.added.push_back({Own(line), m_newLine});
    m_addedSections.emplace(Fold(section), index);
    m_addedKeys.emplace(AddedKeyName(index, key), KeyRef{true, 1});
    m_modified = true;
    return;
  }

  if (const auto ref = FindKey(*s, key)) {
    Line& found = LineAt(*s, *ref);
    const std::string_view text = found.text;
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) {
      // A key without a value gets one on its own line.
      found.text = Own(std::string(text.substr(0, text.find_last_not_of(" \t") + 1)) + "=" + std::string(value));
      m_modified = true;
      return;
    }
    const std::string_view old = Trim(text.substr(eq + 1));
    if (old == value) return;
    // Keep the key as the file spells it, and the blanks after "=" when a value followed them.
    const std::size_t keep = old.empty() ? eq + 1 : static_cast<std::size_t>(old.data() - text.data());
    found.text = Own(std::string(text.substr(0, keep)) + std::string(value));
    m_modified = true;
    return;
  }

  Section& found = m_sections[*s];
  Line& last = found.added.empty() ? m_lines[found.insertAt - 1] : found.added.back();
  if (last.end == LineEnd::kNone) last.end = m_newLine;
  found.added.push_back({Own(line), m_newLine});
  m_addedKeys.emplace(AddedKeyName(*s, key), KeyRef{true, found.added.size() - 1});
  m_modified = true;
}

std::vector<std::string> ProfileFile::KeyNames(std::string_view section) const {
  std::vector<std::string> names;
  const auto s = FindSection(section);
  if (!s || *s >= m_sections.size()) return names;
  // The section's key lines as read, each name once (its first line).
  const std::size_t end = SectionEnd(*s);
  for (std::size_t i = m_sections[*s].first; i < end; ++i) {
    // A header or a blank run is never the line a key's entry points to.
    const std::string_view text = m_lines[i].text;
    if (FindKeyLine(*s, KeyOf(text)) == i) names.emplace_back(KeyOf(text));
  }
  return names;
}

void ProfileFile::DeleteKeys(std::string_view section, const std::function<bool(std::string_view key)>& doomed) {
  Drop(section, doomed, false);
}

void ProfileFile::DeleteSection(std::string_view section) { Drop(section, {}, true); }

void ProfileFile::Drop(std::string_view section, const std::function<bool(std::string_view key)>& doomed,
                       bool wholeSection) {
  const auto s = FindSection(section);
  if (!s) return;
  bool dropped = false;
  std::string text = Render(s, doomed, dropped, wholeSection);
  if (!dropped) return;
  // Rare (once per save, for a few sections): reading the shorter text again
  // rebuilds every index exactly as opening the file would.
  ProfileFile fresh;
  fresh.m_path = m_path;
  fresh.m_loadError = m_loadError;
  fresh.m_unreadableReason = m_unreadableReason;
  fresh.m_text = std::make_unique<const std::string>(std::move(text));
  fresh.Parse(*fresh.m_text);
  fresh.m_modified = true;
  *this = std::move(fresh);
}

std::string ProfileFile::Text() const {
  bool dropped = false;
  return Render(std::nullopt, {}, dropped);
}

std::string ProfileFile::Render(std::optional<std::size_t> only, const std::function<bool(std::string_view key)>& doomed,
                                bool& dropped, bool wholeSection) const {
  static constexpr std::string_view kEnds[] = {"", "\n", "\r", "\r\n"};
  const auto endOf = [](const Line& l) { return kEnds[static_cast<std::size_t>(l.end)]; };
  // A key line of the chosen section (not its header, not a blank run) that
  // doomed accepts; every line of it when the whole section goes.
  const auto skipped = [&](std::size_t s, const Line& l, bool header) {
    if (!only || *only != s) return false;
    return wholeSection || (!header && !Trim(l.text).empty() && doomed(KeyOf(l.text)));
  };
  // The render order, the one place it is kept: section by section, first the
  // lines read up to the insertion point (after the section's last non-blank
  // line), then the keys added since the load, then the rest of the lines read
  // (the blank lines before the next header). So a new key joins its section's
  // keys and the file's blank lines stay where the user put them.
  const auto forEachLine = [&](auto f) {
    for (std::size_t s = 0; s < m_sections.size(); ++s) {
      const Section& section = m_sections[s];
      const std::size_t end = SectionEnd(s);
      const bool parsedHeader = s > 0 && section.first < end && section.first < section.insertAt;
      for (std::size_t i = section.first; i < section.insertAt && i < end; ++i)
        f(s, m_lines[i], parsedHeader && i == section.first);
      for (std::size_t i = 0; i < section.added.size(); ++i)
        f(s, section.added[i], i == 0 && section.insertAt == section.first && !parsedHeader);
      for (std::size_t i = std::max(section.insertAt, section.first); i < end; ++i) f(s, m_lines[i], false);
    }
  };
  std::size_t size = m_bom ? kBom.size() : 0;
  bool anySkipped = false;
  forEachLine([&](std::size_t s, const Line& l, bool header) {
    if (skipped(s, l, header)) anySkipped = true;
    else size += l.text.size() + endOf(l).size();
  });
  // Asked to drop keys and none is there: the caller keeps the file as it is.
  if (only && !anySkipped) return {};
  std::string text;
  text.reserve(size);
  if (m_bom) text += kBom;
  forEachLine([&](std::size_t s, const Line& l, bool header) {
    if (skipped(s, l, header)) {
      dropped = true;
      return;
    }
    text += l.text;
    text += endOf(l);
  });
  return text;
}

void ProfileFile::Commit() {
  AtomicFile file(m_path);
  Commit(file);
}

void ProfileFile::Commit(AtomicFile& file) {
  if (!m_modified) return;
  // Opened first, so a target that may not be replaced at all (a FIFO, a
  // device) says so rather than that it could not be read.
  if (!file.Open()) throw WriteFileError(file.Target(), file.Error());
  // Replacing a file that could not be read would lose its text.
  if (!m_loadError.empty()) {
    file.Discard();
    throw WriteFileError(file.Target(), m_unreadableReason);
  }
  if (!file.Write(Text()) || !file.Commit()) throw WriteFileError(file.Target(), file.Error());
  m_modified = false;
}

std::string ProtectedValue(std::string_view value) {
  if (value.empty()) return {};
  const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  const char first = value.front();
  const char last = value.back();
  const bool blankEnds = isBlank(first) || isBlank(last);
  const bool enclosed = value.size() >= 2 && first == last && (first == '"' || first == '\'');
  if (!blankEnds && !enclosed) return std::string(value);
  return "\"" + std::string(value) + "\"";
}

}  // namespace vornel
