#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/file_stamp.h"

namespace vornel {

// What an incremental build knows of each output it made, kept for a project
// in one file beside the project file (ProjectOutputPath's kBuildState), read once when a build
// plans and written once when it ends, and only when it changed.
//
// A stamp vouches for an output only while the output is exactly as its run
// left it (same inode, size and times): a run that started later and rewrote
// it, or stopped halfway, or anything else that touched it, makes the stamp
// void. So a file lost or left behind by a crash costs reruns, never a wrong
// "up to date", and nothing needs to be removed before a run starts.
//
// Each input is kept with its stamp as it was when the run started; an input
// that changed while the run went on has no stamp (!stamp.exists), so it
// never matches the file. An input (path and stamp) that many outputs share,
// as a header, is held once.
struct InputStamp {
  std::string_view path;
  FileStamp stamp;
};

struct OutputStamp {
  FileStamp output;           // the output as its run left it
  FileStamp deps;             // the dependency file its inputs were read from; none for an assembly
  std::uint64_t command = 0;  // CommandHash of the command that made it
  std::vector<std::uint32_t> inputs;  // BuildState::Input numbers: the source and what the dependency file named
  bool kept = false;          // still stands: written again when the build ends
};

// The process file as a build wrote it, with what it was made of as the
// writing started, and whether objects were left out of it.
struct ProcessStamp {
  bool recorded = false;
  FileStamp file;
  bool leftOut = false;
  std::vector<std::uint32_t> inputs;  // BuildState::Input numbers, in the order written
};

// What compile_commands.json was last written from (CompileDatabaseKey), and
// the file as it was then: while both hold, it need not be made again.
struct DatabaseStamp {
  std::uint64_t key = 0;
  FileStamp file;
  bool operator==(const DatabaseStamp&) const = default;
};

// A 64-bit hash of bytes, the same on every run of one machine.
std::uint64_t StateHash(std::string_view bytes);

class BuildState {
 public:
  BuildState() = default;
  // Stamps point into the state's own texts: moved, never copied.
  BuildState(BuildState&&) = default;
  BuildState& operator=(BuildState&&) = default;
  BuildState(const BuildState&) = delete;
  BuildState& operator=(const BuildState&) = delete;

  // Reads the file at path. A missing, unreadable or damaged one holds no
  // stamps: every output then runs again once.
  void Load(const std::string& path);
  // Why a file that is there was not taken ("PATH: not a regular file");
  // empty when it was, or when there was none.
  const std::string& LoadProblem() const { return m_loadProblem; }
  // The stamp of output, if the file held one or Set gave one.
  OutputStamp* Find(std::string_view output);
  // The stamp of output as a run that just ended well left it, with its
  // inputs as they were when it started; kept.
  void Set(std::string_view output, const FileStamp& outputStamp, const FileStamp& deps, std::uint64_t command,
           const std::vector<std::pair<std::string, FileStamp>>& inputs);
  std::size_t Size() const { return m_stamps.size(); }
  // An input by its number in an OutputStamp; numbers stay while the state lives.
  const InputStamp& Input(std::uint32_t number) const { return m_inputs[number]; }
  std::size_t InputCount() const { return m_inputs.size(); }
  const ProcessStamp& Process() const { return m_process; }
  void SetProcess(const FileStamp& file, bool leftOut, const std::vector<std::pair<std::string, FileStamp>>& inputs);
  const DatabaseStamp& Database() const { return m_database; }
  void SetDatabase(const DatabaseStamp& database);

  // Whether the file must be written: a stamp was set, or one that was read
  // is not kept, or the database's stamp changed.
  bool Changed() const;
  // The kept stamps as the file holds them.
  std::string Text() const;
  // Writes Text() to path, replacing the file whole; false with the reason in error.
  [[nodiscard]] bool Save(const std::string& path, std::string* error) const;

 private:
  std::string m_loadProblem;
  std::string_view Own(std::string text);
  // The number of an input, added when new; path need not be owned.
  std::uint32_t InputNumber(std::string_view path, const FileStamp& stamp);

  // The file's text and every path set since, each held once; stamps point
  // into them. (A deque keeps its elements in place as it grows.)
  std::deque<std::string> m_texts;
  std::unordered_map<std::string_view, OutputStamp> m_stamps;
  std::vector<InputStamp> m_inputs;
  // By path: its owned text and the numbers of its inputs (one per stamp seen).
  struct PathInputs {
    std::string_view owned;
    std::vector<std::uint32_t> numbers;
  };
  std::unordered_map<std::string_view, PathInputs> m_byPath;
  std::size_t m_indexed = 0;  // inputs before it are in m_byPath
  DatabaseStamp m_database;
  ProcessStamp m_process;
  bool m_set = false;
};

}  // namespace vornel
