#pragma once

#include <string>
#include <vector>

namespace vornel {

// Whether a tool was started, and the reason when it was not.
struct StartResult {
  bool started = false;
  std::string reason;
};

// Starts an external tool without waiting for it. The window, the command
// line and the tests each supply one, so the core never starts a process
// itself.
class ToolLauncher {
 public:
  virtual ~ToolLauncher() = default;
  // program is a path, or a bare name looked up in PATH; args follow it
  // unchanged, one argument each, with no shell in between.
  [[nodiscard]] virtual StartResult Start(const std::string& program, const std::vector<std::string>& args) = 0;
};

// The real launcher: the tool runs detached in its own session, with stdin
// from /dev/null and no descriptor of ours but stdout and stderr. It outlives
// the program and is never left as a zombie. A program that cannot be
// executed is reported with the system's reason.
class ProcessLauncher final : public ToolLauncher {
 public:
  [[nodiscard]] StartResult Start(const std::string& program, const std::vector<std::string>& args) override;
};

}  // namespace vornel
