#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/process_launcher.h"

// A started fake tool, ended by the test.
struct FakeRun {
  std::vector<vornel::OutputChunk> output;
  bool finished = false;
  bool stopped = false;
  vornel::ExitStatus status{0, 0};
};

class FakeProcess : public vornel::ToolProcess {
 public:
  explicit FakeProcess(std::shared_ptr<FakeRun> run) : m_run(std::move(run)) {}
  void Poll() override {}
  bool Finished() const override { return m_run->finished; }
  std::vector<vornel::OutputChunk> TakeOutput() override {
    std::vector<vornel::OutputChunk> taken;
    taken.swap(m_run->output);
    return taken;
  }
  vornel::ExitStatus Status() const override { return m_run->status; }
  std::chrono::milliseconds Elapsed() const override { return std::chrono::milliseconds(1500); }
  std::vector<int> WaitDescriptors() const override { return {}; }
  void Stop() override {
    m_run->stopped = true;
    m_run->finished = true;
    m_run->status = {-1, 15};
  }

 private:
  std::shared_ptr<FakeRun> m_run;
};

// Records each start instead of running anything; fails when told to. The
// runs it started stay going until the test ends them.
class FakeLauncher : public vornel::ToolLauncher {
 public:
  struct Call {
    std::string program;
    std::vector<std::string> args;
    std::string workingDir;
  };

  vornel::LaunchResult Start(const std::string& program, const std::vector<std::string>& args,
                             const std::string& workingDir) override {
    calls.push_back({program, args, workingDir});
    if (!failWith.empty()) return {nullptr, failWith};
    runs.push_back(std::make_shared<FakeRun>());
    return {std::make_unique<FakeProcess>(runs.back()), {}};
  }

  // Ends the i-th started run with its stderr text and exit code.
  void End(std::size_t i, int code, const std::string& err = {}) {
    if (!err.empty()) runs.at(i)->output.push_back({vornel::OutputStream::Err, err});
    runs.at(i)->status = {code, 0};
    runs.at(i)->finished = true;
  }

  std::vector<Call> calls;
  std::vector<std::shared_ptr<FakeRun>> runs;
  std::string failWith;
};
