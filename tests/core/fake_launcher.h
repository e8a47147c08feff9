#pragma once

#include <string>
#include <vector>

#include "platform/process_launcher.h"

// Records each start instead of running anything; fails when told to.
class FakeLauncher : public vornel::ToolLauncher {
 public:
  struct Call {
    std::string program;
    std::vector<std::string> args;
  };

  vornel::StartResult Start(const std::string& program, const std::vector<std::string>& args) override {
    calls.push_back({program, args});
    if (!failWith.empty()) return {false, failWith};
    return {true, {}};
  }

  std::vector<Call> calls;
  std::string failWith;
};
