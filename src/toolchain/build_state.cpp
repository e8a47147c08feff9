#include "toolchain/build_state.h"

#include <cstring>

#include "platform/atomic_file.h"
#include "platform/files.h"

namespace vornel {

namespace {

// The file: this header, then entries, each led by a letter; numbers are
// 8 bytes (counts and path numbers 4), in the machine's order:
//   P  length, the path's bytes: the next path number, from 0 on
//   R  the output's path number; the output's device, inode, size, mtime,
//      ctime; the same five for its dependency file (zeros for none); the
//      command's hash; the number of inputs and their path numbers
//   D  the key compile_commands.json was written from; the file's five as above
//   E  StateHash of everything before it: a file cut short or damaged holds nothing.
// A machine with another byte order reads no stamps and builds once.
constexpr std::string_view kHeader = "vornel build state 2\n";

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

void PutStamp(std::string& out, const FileStamp& stamp) {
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
  m_database = {};
  std::string text;
  constexpr std::size_t kEnd = 1 + sizeof(std::uint64_t);
  if (!ReadReplacedFile(path, text) || !text.starts_with(kHeader) || text.size() < kHeader.size() + kEnd) return;
  const std::size_t endMark = text.size() - kEnd;
  std::uint64_t sum = 0;
  std::memcpy(&sum, text.data() + endMark + 1, sizeof sum);
  if (text[endMark] != 'E' || sum != StateHash(std::string_view(text).substr(0, endMark))) return;
  const std::string_view all = Own(std::move(text));
  Reader reader(all.substr(kHeader.size(), endMark - kHeader.size()));
  std::vector<std::string_view> paths;
  std::unordered_map<std::string_view, OutputStamp> stamps;
  // A compile's stamp takes some 150 bytes at least.
  paths.reserve(all.size() / 75);
  stamps.reserve(all.size() / 150);
  DatabaseStamp database;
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
    } else if (kind == 'R') {
      if (!(numbered(output) && reader.Stamp(stamp.output) && reader.Stamp(stamp.deps) && reader.Take(stamp.command) &&
            reader.Take(size) && size <= reader.Left() / sizeof(std::uint32_t)))
        return;
      stamp.inputs.resize(size);
      for (std::string_view& input : stamp.inputs) {
        if (!numbered(input)) return;
      }
      stamps.insert_or_assign(output, std::move(stamp));
    } else if (kind == 'D') {
      if (!reader.Take(database.key) || !reader.Stamp(database.file)) return;
    } else {
      // Whatever does not read as written makes the whole file void.
      return;
    }
  }
  m_stamps = std::move(stamps);
  m_database = database;
}

OutputStamp* BuildState::Find(std::string_view output) {
  const auto it = m_stamps.find(output);
  return it == m_stamps.end() ? nullptr : &it->second;
}

std::string_view BuildState::Own(std::string text) { return m_texts.emplace_back(std::move(text)); }

void BuildState::Set(std::string_view output, const FileStamp& outputStamp, const FileStamp& deps,
                     std::uint64_t command, const std::vector<std::string>& inputs) {
  OutputStamp stamp{outputStamp, deps, command, {}, true};
  // One copy of all the stamp's paths.
  std::size_t size = output.size();
  for (const std::string& input : inputs) size += input.size();
  std::string text;
  text.reserve(size);
  text += output;
  for (const std::string& input : inputs) text += input;
  const std::string_view owned = Own(std::move(text));
  std::size_t at = output.size();
  for (const std::string& input : inputs) {
    stamp.inputs.push_back(owned.substr(at, input.size()));
    at += input.size();
  }
  m_stamps.insert_or_assign(owned.substr(0, output.size()), std::move(stamp));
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
  std::unordered_map<std::string_view, std::uint32_t> numbers;
  numbers.reserve(2 * m_stamps.size());
  const auto number = [&](std::string_view path) {
    const auto [it, isNew] = numbers.emplace(path, static_cast<std::uint32_t>(numbers.size()));
    if (isNew) {
      text += 'P';
      Put(text, static_cast<std::uint32_t>(path.size()));
      text += path;
    }
    return it->second;
  };
  std::vector<std::uint32_t> inputs;
  for (const auto& [output, stamp] : m_stamps) {
    if (!stamp.kept) continue;
    // Paths first: a record names only paths already numbered.
    const std::uint32_t outputNumber = number(output);
    inputs.clear();
    for (std::string_view input : stamp.inputs) inputs.push_back(number(input));
    text += 'R';
    Put(text, outputNumber);
    PutStamp(text, stamp.output);
    PutStamp(text, stamp.deps);
    Put(text, stamp.command);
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
