#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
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

  ProfileFile() = default;
  // Lines are views into the text read, so a copy could not share them.
  ProfileFile(const ProfileFile&) = delete;
  ProfileFile& operator=(const ProfileFile&) = delete;
  ProfileFile(ProfileFile&&) = default;
  ProfileFile& operator=(ProfileFile&&) = default;

  // Reads path into memory, replacing what was held. A missing file reads as
  // empty. A file that exists but cannot be read (a folder, a FIFO, a device,
  // no permission) reads as empty too, but LoadError() tells why and Commit()
  // refuses to replace it.
  void Load(const std::string& path);
  // "Cannot open file "%s". %s" after a Load() that could not read an
  // existing file; empty otherwise.
  const std::string& LoadError() const { return m_loadError; }
  // Throws LoadError() as a VornelError when there is one: for readers, to
  // which such a file is an error and not an empty set of values.
  void RequireReadable() const;

  // The value of key in the first section of that name, without enclosing
  // quotes; fallback when the section or key is missing, or when the first
  // line of that key has no "=". Names compare without regard to ASCII
  // letter case.
  std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback) const;
  // Whether a section of that name is in the file (or was added by a write).
  bool HasSection(std::string_view name) const { return FindSection(name).has_value(); }
  // The value read as integer text; fallback when missing or not an integer.
  std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t fallback) const;

  // Replaces the key's value in place, or adds the key after the last
  // non-blank line of its section, or adds the section at the end. Throws
  // VornelError for a name or value that the file could not give back as
  // written (a line break; "=" in a key; blanks around a name).
  void WriteString(std::string_view section, std::string_view key, std::string_view value);

  // Removes from the first section of that name every line whose key (the
  // text before "=", trimmed) doomed accepts. The other lines stay as they were.
  // The names of the keys of a section as the file read holds them, each once
  // (its first spelling), in no particular order.
  std::vector<std::string> KeyNames(std::string_view section) const;

  void DeleteKeys(std::string_view section, const std::function<bool(std::string_view key)>& doomed);
  // Removes the first section of that name whole: its header and every line
  // up to the next section, as the profile functions do for a write with no key.
  void DeleteSection(std::string_view section);

  // True when a write has changed the text since the load or the last commit.
  bool Modified() const { return m_modified; }

  // Writes the text over the file through a temporary file, when it changed.
  // Throws VornelError "Unable to write to %s: REASON" when it cannot; the
  // file on disk then stays as it was.
  void Commit();
  // The same into a file the caller prepared, whose target is Path(): lets
  // tests stop or fail the replacement.
  void Commit(AtomicFile& file);

  // The whole text as Commit() would write it.
  std::string Text() const;
  const std::string& Path() const { return m_path; }

 private:
  enum class LineEnd : std::uint8_t { kNone, kLf, kCr, kCrLf };
  // One line without its line end, or a run of blank lines with the line ends
  // between them: a file of blank lines costs next to nothing. Texts are views
  // into the text read or into m_owned.
  struct Line {
    std::string_view text;
    LineEnd end = LineEnd::kNone;
  };
  // The lines from one header up to the next. Section 0 holds the lines before
  // any header and has no name.
  struct Section {
    std::size_t first = 0;     // its first line in m_lines
    std::size_t insertAt = 0;  // after its last non-blank line: where new keys go
    std::vector<Line> added;   // keys written since the load, shown at insertAt (see Render)
  };
  struct KeyRef {
    bool added;         // in the section's added lines, else in m_lines
    std::size_t index;
  };
  // The first line of each key of each section as read, in open addressing:
  // built in the one pass over the text, a look-up costs a hash and, mostly,
  // one compare. Keys compare and hash without regard to ASCII letter case.
  struct KeySlot {
    std::uint64_t hash = 0;
    std::size_t section = 0;
    std::size_t line = kNoLine;  // kNoLine: empty
  };
  static constexpr std::size_t kNoLine = static_cast<std::size_t>(-1);
  static std::uint64_t KeyHash(std::size_t section, std::string_view key);
  void ReserveKeys(std::size_t count);
  // Adds the key line unless its key has a line already (the first one wins).
  void IndexKey(std::size_t section, std::string_view key, std::size_t line);
  std::optional<std::size_t> FindKeyLine(std::size_t section, std::string_view key) const;

  // The text, less the key lines of one section that doomed accepts (all of
  // its lines with wholeSection); empty, with dropped false, when that
  // section has none of them.
  std::string Render(std::optional<std::size_t> section, const std::function<bool(std::string_view key)>& doomed,
                     bool& dropped, bool wholeSection = false) const;
  void Drop(std::string_view section, const std::function<bool(std::string_view key)>& doomed, bool wholeSection);

  struct NameEntry {
    std::string_view name;
    std::size_t section;
  };

  void Clear();
  // Parse reads a text in one pass (ReadLines): the lines go to m_lines and
  // m_sections, and the first line of each key into the index as it is met.
  // Only the section names, a handful, are sorted afterwards (IndexSectionNames).
  void Parse(std::string_view text);
  void ReadLines(std::string_view text);
  void IndexSectionNames();
  std::size_t SectionEnd(std::size_t section) const;
  std::optional<std::size_t> FindSection(std::string_view name) const;
  std::optional<KeyRef> FindKey(std::size_t section, std::string_view key) const;
  const Line* FindLine(std::string_view section, std::string_view key) const;
  Line& LineAt(std::size_t section, KeyRef ref);
  std::string_view Own(std::string text);
  void EndLastLine();
  void CheckStorable(std::string_view section, std::string_view key, std::string_view value) const;

  std::string m_path;
  std::string m_loadError;
  std::string m_unreadableReason;
  // The text as read, on the heap so that moving the object keeps the views valid.
  std::unique_ptr<const std::string> m_text;
  bool m_bom = false;
  LineEnd m_newLine = LineEnd::kCrLf;
  std::vector<Line> m_lines;
  std::vector<Section> m_sections = std::vector<Section>(1);
  // Sorted by folded name; only the first section of each name.
  std::vector<NameEntry> m_sectionNames;
  // Sections added by writes, by folded name.
  std::unordered_map<std::string, std::size_t> m_addedSections;
  // A power of two in size, at most half full; see KeySlot.
  std::vector<KeySlot> m_keys;
  // Keys added by writes, by AddedKeyName().
  std::unordered_map<std::string, KeyRef> m_addedKeys;
  // Texts of the lines that writes made; a deque never moves them.
  std::deque<std::string> m_owned;
  bool m_modified = false;
};

// The text to write so that ReadString gives value back unchanged: the value
// itself, or the value in double quotes when reading would drop its blank ends
// or one pair of enclosing quotes (Windows reads it back the same way).
std::string ProtectedValue(std::string_view value);

}  // namespace vornel
