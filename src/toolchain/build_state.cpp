#include "toolchain/build_state.h"

#include <cstdint>
#include <cstring>

#include "platform/atomic_file.h"
#include "platform/files.h"

namespace vornel {

namespace {

// The file: this header, then entries, each led by a letter; numbers are
// 8 bytes (counts, path and input numbers 4), in the machine's order:
//   P  length, the path's bytes: the next path number, from 0 on
//   I  a path number and that file's device, inode, size, mtime, ctime as a
//      run started (zeros for none): the next input number, from 0 on
//   R  the output's path number; the output's five as above; the same five
//      for its dependency file (zeros for none); the command's hash; the
//      number of inputs and their input numbers
//   F  the process file's five; 1 when objects were left out of it, else 0
//      (one byte); the number of its inputs and their input numbers
//   D  the key compile_commands.json was written from; the file's five as above
//   E  StateHash of everything before it: a file cut short or damaged holds nothing.
// A machine with another byte order reads no stamps and builds once.
constexpr std::string_view kHeader = "vornel build state 3\n";

std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

template <typename T>
void Put(std::string& out, T value) {
  char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  out.append(bytes, sizeof value);
}

void PutStamp(std::string& out, const FileStamp& given) {
  // No file reads back as all zeros.
  const FileStamp stamp = given.exists ? given : FileStamp{};
  Put(out, stamp.device);
  Put(out, stamp.inode);
  Put(out, stamp.size);
  Put(out, stamp.modifiedNs);
  Put(out, stamp.changedNs);
}

// Takes values from the front of a text; false once it runs short.
class Reader {
 public:
  explicit Reader(std::string_view text) : m_text(text) {}
  template <typename T>
  bool Take(T& value) {
    if (m_text.size() < sizeof value) return false;
    std::memcpy(&value, m_text.data(), sizeof value);
    m_text.remove_prefix(sizeof value);
    return true;
  }
  bool Take(std::string_view& bytes, std::size_t size) {
    if (m_text.size() < size) return false;
    bytes = m_text.substr(0, size);
    m_text.remove_prefix(size);
    return true;
  }
  bool Stamp(FileStamp& stamp) {
    stamp.exists = true;
    if (!(Take(stamp.device) && Take(stamp.inode) && Take(stamp.size) && Take(stamp.modifiedNs) &&
          Take(stamp.changedNs)))
      return false;
    // All zeros: no file.
    if (stamp == FileStamp{true}) stamp = {};
    return true;
  }
  bool AtEnd() const { return m_text.empty(); }
  std::size_t Left() const { return m_text.size(); }

 private:
  std::string_view m_text;
};

}  // namespace

std::uint64_t StateHash(std::string_view bytes) {
  std::uint64_t hash = 0x9e3779b97f4a7c15ULL ^ bytes.size();
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    hash = Mix(hash ^ word);
  }
  std::uint64_t tail = 0;
  std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
  return Mix(hash ^ tail ^ (static_cast<std::uint64_t>(bytes.size() - i) << 56));
}

void BuildState::Load(const std::string& path) {
  m_stamps.clear();
  m_inputs.clear();
  m_byPath.clear();
  m_indexed = 0;
  m_database = {};
  m_process = {};
  m_loadProblem.clear();
  std::string text;
  std::string reason;
  constexpr std::size_t kEnd = 1 + sizeof(std::uint64_t);
  if (!ReadReplacedFile(path, text, &reason)) {
    if (!PathIsMissing(path)) m_loadProblem = path + ": " + reason;
    return;
  }
  if (!text.starts_with(kHeader) || text.size() < kHeader.size() + kEnd) {
    m_loadProblem = path + ": damaged";
    return;
  }
  const std::size_t endMark = text.size() - kEnd;
  std::uint64_t sum = 0;
  std::memcpy(&sum, text.data() + endMark + 1, sizeof sum);
  if (text[endMark] != 'E' || sum != StateHash(std::string_view(text).substr(0, endMark))) {
    m_loadProblem = path + ": damaged";
    return;
  }
  const std::string_view all = Own(std::move(text));
  Reader reader(all.substr(kHeader.size(), endMark - kHeader.size()));
  std::vector<std::string_view> paths;
  std::unordered_map<std::string_view, OutputStamp> stamps;
  std::vector<InputStamp> inputs;
  // A compile's stamp takes some 150 bytes at least.
  paths.reserve(all.size() / 75);
  stamps.reserve(all.size() / 150);
  DatabaseStamp database;
  ProcessStamp process;
  const auto numbered = [&](std::string_view& value) {
    std::uint32_t number = 0;
    if (!reader.Take(number) || number >= paths.size()) return false;
    value = paths[number];
    return true;
  };
  while (!reader.AtEnd()) {
    char kind = 0;
    std::uint32_t size = 0;
    std::string_view output;
    OutputStamp stamp;
    if (!reader.Take(kind)) return;
    if (kind == 'P') {
      if (!reader.Take(size) || !reader.Take(paths.emplace_back(), size)) return;
    } else if (kind == 'I') {
      InputStamp& input = inputs.emplace_back();
      if (!numbered(input.path) || !reader.Stamp(input.stamp)) return;
    } else if (kind == 'R') {
      // An input may be named more often than the file holds inputs: the count is bounded by the bytes left.
      if (!(numbered(output) && reader.Stamp(stamp.output) && reader.Stamp(stamp.deps) && reader.Take(stamp.command) &&
            reader.Take(size) && size <= reader.Left() / sizeof(std::uint32_t)))
        return;
      stamp.inputs.resize(size);
      for (std::uint32_t& input : stamp.inputs) {
        if (!reader.Take(input) || input >= inputs.size()) return;
      }
      stamps.insert_or_assign(output, std::move(stamp));
    } else if (kind == 'F') {
      char leftOut = 0;
      if (!(reader.Stamp(process.file) && reader.Take(leftOut) && reader.Take(size) &&
            size <= reader.Left() / sizeof(std::uint32_t)))
        return;
      process.recorded = true;
      process.leftOut = leftOut != 0;
      process.inputs.resize(size);
      for (std::uint32_t& input : process.inputs) {
        if (!reader.Take(input) || input >= inputs.size()) return;
      }
    } else if (kind == 'D') {
      if (!reader.Take(database.key) || !reader.Stamp(database.file)) return;
    } else {
      // Whatever does not read as written makes the whole file void.
      return;
    }
  }
  m_stamps = std::move(stamps);
  m_inputs = std::move(inputs);
  // A record without its file stands for nothing, and saving would drop it.
  m_database = database.file.exists ? database : DatabaseStamp{};
  m_process = std::move(process);
}

OutputStamp* BuildState::Find(std::string_view output) {
  const auto it = m_stamps.find(output);
  return it == m_stamps.end() ? nullptr : &it->second;
}

std::string_view BuildState::Own(std::string text) { return m_texts.emplace_back(std::move(text)); }

std::uint32_t BuildState::InputNumber(std::string_view path, const FileStamp& stamp) {
  // Indexed on the first set after a load: a build that runs nothing needs no index.
  if (m_indexed < m_inputs.size()) {
    m_byPath.reserve(m_inputs.size());
    for (; m_indexed < m_inputs.size(); ++m_indexed) {
      PathInputs& byPath = m_byPath[m_inputs[m_indexed].path];
      byPath.owned = m_inputs[m_indexed].path;
      byPath.numbers.push_back(static_cast<std::uint32_t>(m_indexed));
    }
  }
  auto it = m_byPath.find(path);
  if (it == m_byPath.end()) {
    const std::string_view owned = Own(std::string(path));
    it = m_byPath.emplace(owned, PathInputs{owned, {}}).first;
  }
  for (const std::uint32_t number : it->second.numbers) {
    if (m_inputs[number].stamp == stamp) return number;
  }
  const auto number = static_cast<std::uint32_t>(m_inputs.size());
  m_inputs.push_back({it->second.owned, stamp});
  it->second.numbers.push_back(number);
  m_indexed = m_inputs.size();
  return number;
}

void BuildState::Set(std::string_view output, const FileStamp& outputStamp, const FileStamp& deps,
                     std::uint64_t command, const std::vector<std::pair<std::string, FileStamp>>& inputs) {
  OutputStamp stamp{outputStamp, deps, command, {}, true};
  stamp.inputs.reserve(inputs.size());
  for (const auto& [path, inputStamp] : inputs) stamp.inputs.push_back(InputNumber(path, inputStamp));
  auto it = m_stamps.find(output);
  if (it == m_stamps.end()) {
    m_stamps.emplace(Own(std::string(output)), std::move(stamp));
  } else {
    it->second = std::move(stamp);
  }
  m_set = true;
}

void BuildState::SetProcess(const FileStamp& file, bool leftOut,
                            const std::vector<std::pair<std::string, FileStamp>>& inputs) {
  m_process = {true, file, leftOut, {}};
  m_process.inputs.reserve(inputs.size());
  for (const auto& [path, stamp] : inputs) m_process.inputs.push_back(InputNumber(path, stamp));
  m_set = true;
}

void BuildState::SetDatabase(const DatabaseStamp& database) {
  if (database == m_database) return;
  m_database = database;
  m_set = true;
}

bool BuildState::Changed() const {
  if (m_set) return true;
  for (const auto& [output, stamp] : m_stamps) {
    if (!stamp.kept) return true;
  }
  return false;
}

std::string BuildState::Text() const {
  std::string text(kHeader);
  std::size_t size = text.size() + 9;
  for (const auto& [output, stamp] : m_stamps) size += 110 + output.size() + 4 * stamp.inputs.size();
  text.reserve(size);
  std::unordered_map<std::string_view, std::uint32_t> paths;
  paths.reserve(m_byPath.size() + m_stamps.size());
  const auto pathNumber = [&](std::string_view path) {
    const auto [it, isNew] = paths.emplace(path, static_cast<std::uint32_t>(paths.size()));
    if (isNew) {
      text += 'P';
      Put(text, static_cast<std::uint32_t>(path.size()));
      text += path;
    }
    return it->second;
  };
  // Inputs of stamps not kept are left out: numbered anew as they are first used.
  std::vector<std::uint32_t> written(m_inputs.size(), UINT32_MAX);
  std::uint32_t nextInput = 0;
  std::vector<std::uint32_t> inputs;
  // Paths and inputs first: a record names only what is already numbered.
  const auto number = [&](const std::vector<std::uint32_t>& numbers) {
    inputs.clear();
    for (const std::uint32_t input : numbers) {
      if (written[input] == UINT32_MAX) {
        const std::uint32_t path = pathNumber(m_inputs[input].path);
        text += 'I';
        Put(text, path);
        PutStamp(text, m_inputs[input].stamp);
        written[input] = nextInput++;
      }
      inputs.push_back(written[input]);
    }
  };
  for (const auto& [output, stamp] : m_stamps) {
    if (!stamp.kept) continue;
    const std::uint32_t outputNumber = pathNumber(output);
    number(stamp.inputs);
    text += 'R';
    Put(text, outputNumber);
    PutStamp(text, stamp.output);
    PutStamp(text, stamp.deps);
    Put(text, stamp.command);
    Put(text, static_cast<std::uint32_t>(inputs.size()));
    for (const std::uint32_t input : inputs) Put(text, input);
  }
  if (m_process.recorded) {
    number(m_process.inputs);
    text += 'F';
    PutStamp(text, m_process.file);
    text += m_process.leftOut ? '\1' : '\0';
    Put(text, static_cast<std::uint32_t>(inputs.size()));
    for (const std::uint32_t input : inputs) Put(text, input);
  }
  if (m_database.file.exists) {
    text += 'D';
    Put(text, m_database.key);
    PutStamp(text, m_database.file);
  }
  const std::uint64_t sum = StateHash(text);
  text += 'E';
  Put(text, sum);
  return text;
}

bool BuildState::Save(const std::string& path, std::string* error) const {
  // It only saves work: one lost in a crash costs reruns, so it is not synced.
  AtomicFile file(path);
  file.SkipSync();
  if (file.Open() && file.Write(Text()) && file.Commit()) return true;
  if (error) *error = file.Error();
  return false;
}

}  // namespace vornel
