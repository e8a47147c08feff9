#include "cli/make_status.h"

#include "cli/text_escape.h"
#include "project/workspace.h"
#include "toolchain/diagnostics.h"

namespace vornel {

// A source as the output names it: below the project folder relative to it,
// elsewhere whole.
std::string SourceLabel(const Workspace& workspace, const std::string& source) {
  const std::string& dir = workspace.ProjectDir();
  const std::string label = !dir.empty() && source.starts_with(dir) ? source.substr(dir.size()) : source;
  return DisplaySafe(label);
}

void WriteLines(std::ostream& out, const std::string& prefix, std::string_view text) {
  LineSplitter lines;
  for (const std::string& line : lines.Feed(text)) out << prefix << DisplaySafe(line) << '\n';
  if (auto last = lines.Finish()) out << prefix << DisplaySafe(*last) << '\n';
}

// On a terminal, as ninja does: one status line rewritten in place with the
// latest count, and only runs that said something or failed printed above it.
// Not with -v or -q, whose lines are the point, nor where output is kept
// (a file, a pipe, --json).
bool UseStatusLine(bool outputIsTerminal, Verbosity verbosity, bool json, const char* term) {
  return outputIsTerminal && verbosity == Verbosity::Normal && !json && !(term && std::string_view(term) == "dumb");
}

// A status line that fits in columns: a line that wrapped could not be
// rewritten in place. The middle gives way, as the count and the outcome
// matter most. Bytes stand for columns: labels are shown display-safe.
std::string FitStatus(const std::string& line, std::size_t columns) {
  if (columns == 0 || line.size() < columns) return line;
  const std::size_t keep = columns > 4 ? columns - 4 : 0;  // one column free, "..." in the middle
  if (keep < 2) return line.substr(0, columns - 1);
  return line.substr(0, keep / 2) + "..." + line.substr(line.size() - (keep - keep / 2));
}

}  // namespace vornel
