#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vornel {

class AtomicFile;

// An INI file read and written by the rules of the Windows profile functions
// (GetPrivateProfileStringA, WritePrivateProfileStringA), so that files move
// between the two platforms unchanged. Writes go to an in-memory copy that
// Commit() writes back in one go; a write changes only the lines it must, and
// every other byte of the file stays as it was.
class ProfileFile {
 public:
  // The longest value a read returns; longer values are cut there.
  static constexpr std::size_t kMaxValueLength = 2047;

  // Reads path into memory, replacing what was held. A missing or unreadable
  // file reads as empty, without an error.
  void Load(const std::string& path);

  // The value of key in the first section of that name, without enclosing
  // quotes; fallback when the section or key is missing. Names compare
  // without regard to ASCII letter case.
  std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback) const;
  // The value read as integer text; fallback when missing or not an integer.
  std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t fallback) const;

  // Replaces the key's value in place, or adds the key after the last
  // non-blank line of its section, or adds the section at the end. Throws
  // VornelError for a name or value that the file could not give back as
  // written (a line break; "=" in a key; blanks around a name).
  void WriteString(std::string_view section, std::string_view key, std::string_view value);

  // True when a write has changed the text since the load or the last commit.
  bool Modified() const { return m_modified; }

  // Writes the text over the file through a temporary file, when it changed.
  // Throws VornelError "Unable to write to %s" when it cannot; the file on
  // disk then stays as it was.
  void Commit();
  // The same into a file the caller prepared, whose target is Path(): lets
  // tests stop or fail the replacement.
  void Commit(AtomicFile& file);

  // The whole text as Commit() would write it.
  std::string Text() const;
  const std::string& Path() const { return m_path; }

  // For tests: the commit's writes fail past this many bytes, as on a full disk.
  void FailCommitWritesAfter(std::uint64_t bytes) { m_failWritesAfter = bytes; }

 private:
  struct Line {
    std::string text;  // without its line end
    std::string end;   // "\r\n", "\n", "\r", or empty for a last line without one
  };
  // The lines from one header up to the next. The first section holds the
  // lines before any header and has no name.
  struct Section {
    std::vector<Line> lines;
    // First key line of each folded key name, by line index.
    std::unordered_map<std::string, std::size_t> keys;
    // Where a new key goes after; lines behind it are blank, so inserting
    // there moves no indexed key line.
    std::size_t lastNonBlank = 0;
  };

  void Clear();
  void Parse(std::string_view text);
  void AddLine(std::string_view text, std::string_view end);
  const Line* FindKey(std::string_view section, std::string_view key) const;
  void EndLastLine();
  void CheckStorable(std::string_view section, std::string_view key, std::string_view value) const;

  std::string m_path;
  std::string m_bom;
  std::string m_newLine = "\r\n";
  std::vector<Section> m_sections = std::vector<Section>(1);
  // First section of each folded name, by index into m_sections.
  std::unordered_map<std::string, std::size_t> m_sectionIndex;
  bool m_modified = false;
  // The file exists but could not be read: replacing it would lose its text.
  bool m_unreadable = false;
  std::uint64_t m_failWritesAfter = UINT64_MAX;
};

// The text to write so that ReadString gives value back unchanged: the value
// itself, or the value in double quotes when reading would drop its blank ends
// or one pair of enclosing quotes (Windows reads it back the same way).
std::string ProtectedValue(std::string_view value);

}  // namespace vornel
