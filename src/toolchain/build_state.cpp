#include "toolchain/build_state.h"

#include <charconv>
#include <cstring>

#include "platform/atomic_file.h"
#include "platform/files.h"

namespace vornel {

namespace {

// The file: this header; then "P" and a path ended by NUL for each path, each
// numbered from 0 in order; "R" records, one a line, of numbers:
//   R OUTPUT  dev ino size mtime ctime (the output)  the same five (the
//   dependency file, zeros for none)  command-hash  N  N input path numbers
// and last "E" with StateHash of everything before it, so a file cut short or
// damaged is known as such.
constexpr std::string_view kHeader = "vornel build state 1\n";

std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

void AddNumber(std::string& out, std::uint64_t value, int base = 10) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value, base).ptr;
  out.append(digits, end);
}

void AddStamp(std::string& out, const FileStamp& stamp) {
  for (const std::int64_t value : {static_cast<std::int64_t>(stamp.device), static_cast<std::int64_t>(stamp.inode),
                                   stamp.size, stamp.modifiedNs, stamp.changedNs}) {
    out += ' ';
    AddNumber(out, static_cast<std::uint64_t>(value));
  }
}

// Reads the numbers of one record; false on anything else.
class RecordReader {
 public:
  explicit RecordReader(std::string_view line) : m_at(line.data()), m_end(line.data() + line.size()) {}
  bool Number(std::uint64_t& value, int base = 10) {
    if (m_at == m_end || *m_at != ' ') return false;
    const auto [ptr, ec] = std::from_chars(m_at + 1, m_end, value, base);
    if (ec != std::errc() || ptr == m_at + 1) return false;
    m_at = ptr;
    return true;
  }
  bool Stamp(FileStamp& stamp) {
    std::uint64_t v[5];
    for (std::uint64_t& value : v) {
      if (!Number(value)) return false;
    }
    stamp = {true, v[0], v[1], static_cast<std::int64_t>(v[2]), static_cast<std::int64_t>(v[3]),
             static_cast<std::int64_t>(v[4])};
    // All zeros: no file.
    if (stamp == FileStamp{true}) stamp = {};
    return true;
  }
  bool AtEnd() const { return m_at == m_end; }

 private:
  const char* m_at;
  const char* m_end;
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

std::string BuildStatePath(const std::string& projectFile) { return projectFile + ".state"; }

void BuildState::Load(const std::string& path) {
  m_stamps.clear();
  std::string text;
  if (!ReadReplacedFile(path, text) || !text.starts_with(kHeader)) return;
  // The end mark and the hash of all before it.
  const std::size_t end = text.rfind("\nE");
  std::uint64_t sum = 0;
  if (end == std::string::npos || !text.ends_with('\n') ||
      std::from_chars(text.data() + end + 2, text.data() + text.size() - 1, sum, 16).ptr != text.data() + text.size() - 1 ||
      sum != StateHash(std::string_view(text).substr(0, end + 1)))
    return;
  const std::string_view all = Own(text);
  std::vector<std::string_view> paths;
  std::unordered_map<std::string_view, OutputStamp> stamps;
  std::size_t at = kHeader.size();
  const std::size_t stop = end + 1;
  bool whole = true;
  while (whole && at < stop) {
    whole = false;
    const char kind = all[at];
    const std::size_t lineEnd = all.find(kind == 'P' ? '\0' : '\n', at);
    if (lineEnd == std::string_view::npos || lineEnd >= stop) break;
    const std::string_view line = all.substr(at + 1, lineEnd - at - 1);
    at = lineEnd + 1;
    if (kind == 'P') {
      paths.push_back(line);
      whole = true;
      continue;
    }
    if (kind != 'R') break;
    RecordReader reader(line);
    std::uint64_t output = 0;
    std::uint64_t count = 0;
    OutputStamp stamp;
    if (!reader.Number(output) || output >= paths.size() || !reader.Stamp(stamp.output) || !reader.Stamp(stamp.deps) ||
        !reader.Number(stamp.command, 16) || !reader.Number(count) || count > paths.size())
      break;
    stamp.inputs.reserve(count);
    for (std::uint64_t n = 0; n < count; ++n) {
      std::uint64_t input = 0;
      if (!reader.Number(input) || input >= paths.size()) break;
      stamp.inputs.push_back(paths[input]);
    }
    if (stamp.inputs.size() != count || !reader.AtEnd()) break;
    stamps.insert_or_assign(paths[output], std::move(stamp));
    whole = true;
  }
  // Whatever does not read as written makes the whole file void.
  if (whole && at == stop) m_stamps = std::move(stamps);
}

OutputStamp* BuildState::Find(std::string_view output) {
  const auto it = m_stamps.find(output);
  return it == m_stamps.end() ? nullptr : &it->second;
}

std::string_view BuildState::Own(std::string_view text) { return m_texts.emplace_back(text); }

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
  const std::string_view owned = Own(text);
  std::size_t at = output.size();
  for (const std::string& input : inputs) {
    stamp.inputs.push_back(owned.substr(at, input.size()));
    at += input.size();
  }
  m_stamps.insert_or_assign(owned.substr(0, output.size()), std::move(stamp));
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
  std::unordered_map<std::string_view, std::uint64_t> numbers;
  const auto number = [&](std::string_view path) {
    const auto [it, isNew] = numbers.emplace(path, numbers.size());
    if (isNew) {
      text += 'P';
      text += path;
      text += '\0';
    }
    return it->second;
  };
  std::string record;
  for (const auto& [output, stamp] : m_stamps) {
    if (!stamp.kept) continue;
    record = 'R';
    record += ' ';
    AddNumber(record, number(output));
    AddStamp(record, stamp.output);
    AddStamp(record, stamp.deps);
    record += ' ';
    AddNumber(record, stamp.command, 16);
    record += ' ';
    AddNumber(record, stamp.inputs.size());
    for (std::string_view input : stamp.inputs) {
      record += ' ';
      AddNumber(record, number(input));
    }
    record += '\n';
    text += record;
  }
  text += 'E';
  AddNumber(text, StateHash(std::string_view(text).substr(0, text.size() - 1)), 16);
  text += '\n';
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
