#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace vornel {

// One run of the command with its exit code and what it wrote.
struct CliRun {
  int code;
  std::string out;
  std::string err;
};

inline CliRun RunVornel(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  const int code = RunCli(args, out, err);
  return {code, out.str(), err.str()};
}

}  // namespace vornel
