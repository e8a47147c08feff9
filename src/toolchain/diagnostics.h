#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornel {

enum class Severity { Error, Warning };

// One message of a tool in the compilers' usual form
// "FILE:LINE:COL: error|warning: TEXT".
struct Diagnostic {
  std::string file;
  int line = 0;
  int column = 0;  // 0 when the tool gave none
  Severity severity = Severity::Error;
  std::string text;
  bool operator==(const Diagnostic&) const = default;
};

// The diagnostic on one line of output, if the line is one. "fatal error"
// counts as an error; the column may be left out (FILE:LINE: error: TEXT), as
// assemblers often do; notes and other lines are not diagnostics. The file
// may itself hold ':' since the line and column are found from the right.
std::optional<Diagnostic> ParseDiagnosticLine(std::string_view line);

// Every diagnostic of a tool's output, in order.
std::vector<Diagnostic> ParseDiagnostics(std::string_view output);

// Splits output into whole lines as it arrives, keeping an unfinished last
// line until the rest of it comes.
class LineSplitter {
 public:
  // Lines longer than maxLine bytes are cut there, the rest dropped: a tool
  // printing without line ends must not make us hold all it prints.
  explicit LineSplitter(std::size_t maxLine = std::string::npos) : m_maxLine(maxLine) {}
  // The lines completed by text, without their line ends.
  std::vector<std::string> Feed(std::string_view text);
  // The unfinished last line, if any; the splitter is empty afterwards.
  std::optional<std::string> Finish();

 private:
  void Append(std::string_view text);

  std::size_t m_maxLine;
  std::string m_partial;
};

const char* SeverityName(Severity severity);

}  // namespace vornel
