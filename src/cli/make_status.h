#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/text_escape.h"
#include "platform/paths.h"
#include "toolchain/tool_runs.h"

namespace vornel {

class Workspace;

// What vornel make prints as its runs go: one line per ended run, a status
// line rewritten in place on a terminal, and the reasons with --explain.

enum class Verbosity { Quiet, Normal, Verbose };

// A source as the output names it: below the project folder relative to it,
// elsewhere whole; display-safe.
std::string SourceLabel(const Workspace& workspace, const std::string& source);

// Each line of text, led by prefix, display-safe.
void WriteLines(std::ostream& out, const std::string& prefix, std::string_view text);

// On a terminal, as ninja does: one status line rewritten in place with the
// latest count, and only runs that said something or failed printed above it.
// Not with -v or -q, whose lines are the point, nor where output is kept
// (a file, a pipe, --json).
bool UseStatusLine(bool outputIsTerminal, Verbosity verbosity, bool json, const char* term);

// A status line that fits in columns: a line that wrapped could not be
// rewritten in place. The middle gives way, as the count and the outcome
// matter most. Bytes stand for columns: labels are shown display-safe.
std::string FitStatus(const std::string& line, std::size_t columns);

// Prints each run whole once it has ended, so runs side by side never mix:
// "[N/M] label compiled (0.4 s)", then its output as the tool wrote it.
class RunPrinter : public ToolRunObserver {
 public:
  RunPrinter(const Workspace& workspace, std::ostream& out, Verbosity verbosity, bool color, bool statusLine = false,
             std::size_t columns = 0)
      : m_ws(workspace), m_out(out), m_verbosity(verbosity), m_color(color), m_statusLine(statusLine),
        m_columns(columns) {}
  void SetTotal(int total) { m_total = total; }
  void SetExplain(bool explain) { m_explain = explain; }
  void RunStarted(const ToolRun& run) override {
    if (m_explain && !run.reason.empty()) {
      ClearStatus();
      m_out << "explain: " << SourceLabel(m_ws, run.source) << ": " << DisplaySafe(run.reason) << '\n';
      m_out.flush();
    }
    if (m_verbosity != Verbosity::Verbose || !run.startFailure.empty()) return;
    m_out << DisplaySafe(run.command.commandLine) << '\n';
    m_out.flush();
  }
  void RunOutput(const ToolRun&, std::string_view) override {}
  void RunFinished(const ToolRun& run) override {
    ++m_done;
    const bool failed = run.Failed();
    if (m_verbosity == Verbosity::Quiet && !failed) return;
    // The outcome names the source by file name; the count line names it as listed.
    const std::string outcome = RunOutcomeText(run);
    const std::string name = ExtractFileName(run.source);
    std::string line = "[" + std::to_string(m_done) + "/" + std::to_string(m_total) + "] " +
                       SourceLabel(m_ws, run.source) +
                       DisplaySafe(outcome.starts_with(name) ? outcome.substr(name.size()) : " " + outcome);
    if (!failed) line += " (" + Seconds(run.elapsed) + " s)";
    const std::string output = run.Output();
    if (m_statusLine) {
      ClearStatus();
      if (failed || !output.empty()) PrintRun(line, failed, output);
      m_out << FitStatus(line, m_columns);
      m_statusShown = true;
      m_out.flush();
      return;
    }
    PrintRun(line, failed, output);
    m_out.flush();
  }
  // Before anything else is printed: the status line is left as a line of its own.
  void EndStatus() {
    if (!m_statusShown) return;
    m_out << '\n';
    m_out.flush();
    m_statusShown = false;
  }
  // Before a message on the other stream of the same terminal: the status line goes.
  void ClearStatus() {
    if (!m_statusShown) return;
    m_out << "\r\033[K";
    m_out.flush();
    m_statusShown = false;
  }
  void UpToDate(const std::string& source) {
    if (m_verbosity != Verbosity::Verbose) return;
    m_out << SourceLabel(m_ws, source) << ": up to date\n";
    m_out.flush();
  }

 private:
  void PrintRun(const std::string& line, bool failed, const std::string& output) {
    m_out << (failed && m_color ? "\033[1;31m" + line + "\033[0m" : line) << '\n';
    WriteLines(m_out, {}, output);
  }
  static std::string Seconds(std::chrono::milliseconds elapsed) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(elapsed.count()) / 1000.0);
    return text;
  }

  const Workspace& m_ws;
  std::ostream& m_out;
  Verbosity m_verbosity;
  bool m_color;
  bool m_statusLine;
  std::size_t m_columns;
  bool m_statusShown = false;
  bool m_explain = false;
  int m_total = 0;
  int m_done = 0;
};

}  // namespace vornel
