/*
 * Turns a tool's raw output into Diagnostic records. ParseDiagnostics cuts the text into lines
 * with a LineSplitter, takes the unfinished last line from Finish as well, and passes each line to
 * ParseDiagnosticLine. That function tries each marker of kMarkers in turn and reads the location
 * to the left of the first match. LineSplitter keeps the part of a line not yet ended by '\n' in
 * m_partial between Feed calls, so output that arrives in pieces splits the same as output that
 * arrives whole.
 */
#include "toolchain/diagnostics.h"

namespace vornel {

namespace {

struct Marker {
  std::string_view text;
  Severity severity;
};

// Longest first: ": fatal error: " also ends in ": error: ".
constexpr Marker kMarkers[] = {
    {": fatal error: ", Severity::Error},
    {": error: ", Severity::Error},
    {": warning: ", Severity::Warning},
};

// Nine digits at most, so value * 10 cannot pass the int range. Empty text, a sign, any other
// character and zero all give nullopt: "12" gives 12, while "0" and "-3" give none.
std::optional<int> PositiveNumber(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value > 0 ? std::optional<int>(value) : std::nullopt;
}

std::string_view TrimLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  return line;
}

}  // namespace

const char* SeverityName(Severity severity) { return severity == Severity::Error ? "error" : "warning"; }

std::optional<Diagnostic> ParseDiagnosticLine(std::string_view line) {
  line = TrimLineEnd(line);
  for (const Marker& marker : kMarkers) {
    const std::size_t at = line.find(marker.text);
    if (at == std::string_view::npos) continue;
    // location is FILE:LINE:COL or FILE:LINE
    std::string_view location = line.substr(0, at);
    const std::size_t lastColon = location.rfind(':');
    if (lastColon == std::string_view::npos) continue;
    const auto last = PositiveNumber(location.substr(lastColon + 1));
    if (!last) continue;
    Diagnostic d;
    d.severity = marker.severity;
    d.text = std::string(line.substr(at + marker.text.size()));
    // For "a:b.c:12:5: error: x", last is 5 and before is "a:b.c:12", so first is 12 and the file
    // is "a:b.c". For "C:\x.s:7: error: x", the text after before's last colon is "\x.s", which is
    // no number, so the file is "C:\x.s", the line is 7 and the column stays 0.
    const std::string_view before = location.substr(0, lastColon);
    const std::size_t colon = before.rfind(':');
    const auto first = colon == std::string_view::npos ? std::nullopt : PositiveNumber(before.substr(colon + 1));
    if (first) {
      d.file = std::string(before.substr(0, colon));
      d.line = *first;
      d.column = *last;
    } else {
      d.file = std::string(before);
      d.line = *last;
    }
    // A location such as ":5" leaves no file; the next marker is tried instead of failing at once.
    if (d.file.empty()) continue;
    return d;
  }
  return std::nullopt;
}

std::vector<Diagnostic> ParseDiagnostics(std::string_view output) {
  std::vector<Diagnostic> found;
  LineSplitter splitter;
  std::vector<std::string> lines = splitter.Feed(output);
  // Output without a final '\n' still gives its last line through Finish.
  if (auto last = splitter.Finish()) lines.push_back(std::move(*last));
  for (const std::string& line : lines) {
    if (auto d = ParseDiagnosticLine(line)) found.push_back(std::move(*d));
  }
  return found;
}

void LineSplitter::Append(std::string_view text) {
  // Once m_partial reaches m_maxLine, the rest of that line is dropped until the next '\n' starts
  // a new one; the default npos never cuts.
  if (m_partial.size() >= m_maxLine) return;
  m_partial.append(text.substr(0, m_maxLine - m_partial.size()));
}

std::vector<std::string> LineSplitter::Feed(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    Append(text.substr(start, i - start));
    if (!m_partial.empty() && m_partial.back() == '\r') m_partial.pop_back();
    lines.push_back(std::move(m_partial));
    // A moved-from string is valid but unspecified, so clear makes the next line start empty.
    m_partial.clear();
    start = i + 1;
  }
  Append(text.substr(start));
  return lines;
}

std::optional<std::string> LineSplitter::Finish() {
  // An empty last piece is not a line: output ending in '\n' gives nothing here.
  if (m_partial.empty()) return std::nullopt;
  std::string last = std::move(m_partial);
  m_partial.clear();
  return last;
}

}  // namespace vornel
