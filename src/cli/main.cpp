#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const int code = vornel::RunCli(args, std::cout, std::cerr);
  std::cout.flush();
  // Output that could not be written (a full disk, a closed pipe) is a failure.
  if (!std::cout && code == 0) return 1;
  return code;
}
