#include "platform/profile_file.h"

#include <sys/stat.h>

#include "platform/atomic_file.h"
#include "platform/files.h"
#include "text/error.h"
#include "text/integer_text.h"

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
std::string Fold(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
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

}  // namespace

void ProfileFile::Clear() {
  m_path.clear();
  m_bom.clear();
  m_newLine = "\r\n";
  m_sections.assign(1, Section{});
  m_sectionIndex.clear();
  m_modified = false;
  m_unreadable = false;
}

void ProfileFile::Load(const std::string& path) {
  Clear();
  m_path = path;
  std::string text;
  try {
    text = ReadFileText(path);
  } catch (const VornelError&) {
    struct stat st {};
    m_unreadable = ::stat(path.c_str(), &st) == 0;
    return;
  }
  Parse(text);
}

void ProfileFile::Parse(std::string_view text) {
  if (text.substr(0, kBom.size()) == kBom) {
    m_bom = kBom;
    text.remove_prefix(kBom.size());
  }
  bool newLineChosen = false;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c != '\r' && c != '\n') {
      ++i;
      continue;
    }
    const std::size_t endLength = (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
    const std::string_view end = text.substr(i, endLength);
    if (!newLineChosen) {
      // New lines follow a file written with bare LF line ends; otherwise CR LF, as Windows writes.
      m_newLine = end == "\n" ? "\n" : "\r\n";
      newLineChosen = true;
    }
    AddLine(text.substr(start, i - start), end);
    i += endLength;
    start = i;
  }
  if (start < text.size()) AddLine(text.substr(start), {});
}

void ProfileFile::AddLine(std::string_view text, std::string_view end) {
  const std::string_view trimmed = Trim(text);
  std::string_view name;
  if (HeaderName(trimmed, name)) {
    m_sectionIndex.emplace(Fold(name), m_sections.size());
    Section& section = m_sections.emplace_back();
    section.lines.push_back({std::string(text), std::string(end)});
    return;
  }
  Section& section = m_sections.back();
  const std::size_t index = section.lines.size();
  section.lines.push_back({std::string(text), std::string(end)});
  if (trimmed.empty()) return;
  section.lastNonBlank = index;
  const auto eq = text.find('=');
  // Lines before the first header cannot be reached; lines without "=" hold no value.
  if (m_sections.size() > 1 && eq != std::string_view::npos)
    section.keys.emplace(Fold(Trim(text.substr(0, eq))), index);
}

const ProfileFile::Line* ProfileFile::FindKey(std::string_view section, std::string_view key) const {
  const auto s = m_sectionIndex.find(Fold(section));
  if (s == m_sectionIndex.end()) return nullptr;
  const Section& found = m_sections[s->second];
  const auto k = found.keys.find(Fold(key));
  return k == found.keys.end() ? nullptr : &found.lines[k->second];
}

std::string ProfileFile::ReadString(std::string_view section, std::string_view key, std::string_view fallback) const {
  const Line* line = FindKey(section, key);
  if (!line) return std::string(fallback);
  const std::string_view text = line->text;
  std::string_view value = Trim(text.substr(text.find('=') + 1));
  if (value.size() >= 2 && value.front() == value.back() && (value.front() == '"' || value.front() == '\''))
    value = value.substr(1, value.size() - 2);
  return std::string(value.substr(0, kMaxValueLength));
}

std::int32_t ProfileFile::ReadInteger(std::string_view section, std::string_view key, std::int32_t fallback) const {
  if (!FindKey(section, key)) return fallback;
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
  if (!fault.empty()) throw VornelError(FormatMessage("Unable to write to %s. %s", {m_path, fault}));
}

void ProfileFile::EndLastLine() {
  for (auto s = m_sections.rbegin(); s != m_sections.rend(); ++s) {
    if (s->lines.empty()) continue;
    if (s->lines.back().end.empty()) s->lines.back().end = m_newLine;
    return;
  }
}

void ProfileFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  CheckStorable(section, key, value);
  const std::string line = std::string(key) + "=" + std::string(value);
  const auto s = m_sectionIndex.find(Fold(section));
  if (s == m_sectionIndex.end()) {
    EndLastLine();
    m_sectionIndex.emplace(Fold(section), m_sections.size());
    Section& added = m_sections.emplace_back();
    added.lines.push_back({"[" + std::string(section) + "]", m_newLine});
    added.lines.push_back({line, m_newLine});
    added.keys.emplace(Fold(key), 1);
    added.lastNonBlank = 1;
    m_modified = true;
    return;
  }

  Section& found = m_sections[s->second];
  const auto k = found.keys.find(Fold(key));
  if (k != found.keys.end()) {
    std::string& text = found.lines[k->second].text;
    const std::size_t eq = text.find('=');
    const std::string_view old = Trim(std::string_view(text).substr(eq + 1));
    if (old == value) return;
    // Keep the key as the file spells it, and the blanks after "=" when a value followed them.
    const std::size_t keep = old.empty() ? eq + 1 : static_cast<std::size_t>(old.data() - text.data());
    text.replace(keep, std::string::npos, value);
    m_modified = true;
    return;
  }

  Line& last = found.lines[found.lastNonBlank];
  if (last.end.empty()) last.end = m_newLine;
  const std::size_t at = found.lastNonBlank + 1;
  found.lines.insert(found.lines.begin() + static_cast<std::ptrdiff_t>(at), Line{line, m_newLine});
  found.keys.emplace(Fold(key), at);
  found.lastNonBlank = at;
  m_modified = true;
}

std::string ProfileFile::Text() const {
  std::size_t size = m_bom.size();
  for (const Section& s : m_sections) {
    for (const Line& l : s.lines) size += l.text.size() + l.end.size();
  }
  std::string text;
  text.reserve(size);
  text += m_bom;
  for (const Section& s : m_sections) {
    for (const Line& l : s.lines) {
      text += l.text;
      text += l.end;
    }
  }
  return text;
}

void ProfileFile::Commit() {
  AtomicFile file(m_path);
  file.FailWritesAfter(m_failWritesAfter);
  Commit(file);
}

void ProfileFile::Commit(AtomicFile& file) {
  if (!m_modified) return;
  const std::string message = FormatMessage("Unable to write to %s", {file.Target()});
  if (m_unreadable) throw VornelError(message);
  if (!file.Open() || !file.Write(Text()) || !file.Commit()) throw VornelError(message);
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
