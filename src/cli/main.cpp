#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "platform/atomic_file.h"

int main(int argc, char** argv) {
  // A build interrupted from the terminal leaves no temporary file behind.
  vornel::RemoveTemporaryFilesOnSignals();
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const int code = vornel::RunCli(args, std::cout, std::cerr);
  std::cout.flush();
  // Output that could not be written (a full disk, a closed pipe) is a failure.
  if (!std::cout && code == 0) return 1;
  return code;
}
