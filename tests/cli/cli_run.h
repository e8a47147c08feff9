#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/text_escape.h"

namespace vornel {

// One run of the command with its exit code and what it wrote.
struct CliRun {
  int code;
  std::string out;
  std::string err;
};

// A path as the command shows it between quotes (on Windows its '\' doubled).
inline std::string Quoted(const std::string& text) { return DisplayQuote(text); }

inline CliRun RunVornel(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  const int code = RunCli(args, out, err);
  return {code, out.str(), err.str()};
}

}  // namespace vornel
