/*
 * Checks ProfileFile, a reader and writer for INI-style profile files that follows the rules of
 * the Windows profile functions. Load reads the file and indexes its sections and keys. ReadString
 * and ReadInteger look names up without regard to case. WriteString, DeleteKeys and DeleteSection
 * edit the text in memory, change as few bytes as they can and set Modified. Commit then writes
 * the text through AtomicFile, and only when something changed. The cases also cover files that
 * cannot be read or replaced, values that could not be read back, and writes that fail partway.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/socket.h>
#include <sys/un.h>
#endif
#include <unistd.h>

#include "platform/atomic_file.h"
#include "platform/profile_file.h"
#include "temp_dir.h"
#include "text/error.h"
#include "posix_only.h"

namespace vornel {
namespace {


// Each call rewrites t.ini in the shared folder and loads a new ProfileFile from it, so cases that
// run one after another never see each other's text.
ProfileFile LoadText(const TempDir& dir, const std::string& text) {
  ProfileFile file;
  file.Load(dir.Write("t.ini", text));
  return file;
}

// One lookup case. "DEF" is passed as the default, so an expected "DEF" means that the key or
// section was not found.
struct ReadCase {
  const char* name;
  std::string text;
  const char* section;
  const char* key;
  std::string expected;
};

TEST(ProfileFile, ReadsAsTheWindowsProfileFunctionsDo) {
  // 3000 characters goes beyond the 2047-character limit on a value, so the cases below can show
  // where a value is cut.
  const std::string longValue(3000, 'x');
  const ReadCase cases[] = {
      {"crlf", "[s]\r\nk=v\r\n", "s", "k", "v"},
      {"lf and no final line end", "[s]\nk=v", "s", "k", "v"},
      {"lone cr", "[s]\rk=v\r", "s", "k", "v"},
      {"mixed line ends", "[a]\r\nx=1\n[s]\rk=v", "s", "k", "v"},
      {"blanks trimmed", "  [ S ]  \r\n\t k \t=\t v w \t\r\n", "s", "k", "v w"},
      {"blank lines ignored", "[s]\r\n\r\n \t \r\nk=v", "s", "k", "v"},
      {"name runs to the last bracket", "[E]x]\r\nk=v", "E]x", "k", "v"},
      {"text after the bracket ignored", "[s] note\r\nk=v", "s", "k", "v"},
      {"bracket without close is a line of the section", "[s]\r\n[t\r\nk=v", "s", "k", "v"},
      {"no section for an unclosed bracket", "[s]\r\n[t\r\nk=v", "t", "k", "DEF"},
      {"key before the first header", "k=v\r\n[s]\r\n", "s", "k", "DEF"},
      {"key before the first header, empty name", "k=v\r\n[s]\r\n", "", "k", "DEF"},
      {"split at the first equals sign", "[s]\r\nk=a=b", "s", "k", "a=b"},
      {"blanks inside a key count", "[s]\r\nmy key=v", "s", "mykey", "DEF"},
      {"key with inner blank", "[s]\r\nmy key=v", "s", "my key", "v"},
      {"line without equals sign", "[s]\r\nk\r\n", "s", "k", "DEF"},
      {"line without equals sign hides a later value", "[s]\r\n k \r\nK=v\r\n", "s", "k", "DEF"},
      {"line without equals sign is its own key only", "[s]\r\nk\r\nj=v\r\n", "s", "j", "v"},
      {"semicolon starts a key name", "[s]\r\n;k=v", "s", ";k", "v"},
      {"semicolon line is no comment", "[s]\r\n;k=v", "s", "k", "DEF"},
      {"hash line is ordinary", "[s]\r\n#k=v", "s", "#k", "v"},
      {"semicolon in a value", "[s]\r\nk=v ; note", "s", "k", "v ; note"},
      {"double quotes stripped", "[s]\r\nk=\" a b \"", "s", "k", " a b "},
      {"single quotes stripped", "[s]\r\nk='x'", "s", "k", "x"},
      {"empty quotes", "[s]\r\nk=\"\"", "s", "k", ""},
      {"mismatched quotes stay", "[s]\r\nk=\"x'", "s", "k", "\"x'"},
      {"one-sided quote stays", "[s]\r\nk=\"x", "s", "k", "\"x"},
      {"lone quote stays", "[s]\r\nk=\"", "s", "k", "\""},
      {"first section of a name wins", "[s]\r\nk=1\r\n[S]\r\nk=2\r\nj=3", "s", "k", "1"},
      {"later duplicate section unreachable", "[s]\r\nk=1\r\n[S]\r\nj=3", "s", "j", "DEF"},
      {"first key of a name wins", "[s]\r\nk=1\r\nK=2", "s", "k", "1"},
      {"names ignore case", "[SeCt]\r\nKeY=v", "sECT", "kEy", "v"},
      {"missing section", "[s]\r\nk=v", "t", "k", "DEF"},
      {"missing key", "[s]\r\nk=v", "s", "j", "DEF"},
      {"empty value is not the default", "[s]\r\nk=", "s", "k", ""},
      {"blank value is empty", "[s]\r\nk=  \t", "s", "k", ""},
      {"value cut at 2047", "[s]\r\nk=" + longValue, "s", "k", longValue.substr(0, 2047)},
      {"value of 2047 kept", "[s]\r\nk=" + longValue.substr(0, 2047), "s", "k", longValue.substr(0, 2047)},
      {"quotes stripped before the cut", "[s]\r\nk=\"" + longValue.substr(0, 2047) + "\"", "s", "k",
       longValue.substr(0, 2047)},
      {"utf-8 bom skipped", "\xEF\xBB\xBF[s]\r\nk=v", "s", "k", "v"},
  };
  // A single folder is enough because LoadText overwrites the same file for every case.
  TempDir dir;
  for (const ReadCase& c : cases) {
    const ProfileFile file = LoadText(dir, c.text);
    // The case name is streamed into the failure message, so a failing row can be identified in
    // the table.
    EXPECT_EQ(file.ReadString(c.section, c.key, "DEF"), c.expected) << c.name;
  }
}

// A missing file is not an error: reads give their defaults and the text is empty.
TEST(ProfileFile, MissingFileReadsAsEmpty) {
  TempDir dir;
  ProfileFile file;
  file.Load(dir.Path("none.ini"));
  EXPECT_EQ(file.ReadString("s", "k", "DEF"), "DEF");
  EXPECT_EQ(file.ReadInteger("s", "k", 7), 7);
  EXPECT_EQ(file.Text(), "");
}

// Lines that end with a bare CR are lines too: a file of many of them once
// overfilled the key index, and opening it never ended.
TEST(ProfileFile, ManyLinesEndedByBareCarriageReturnsAreAllIndexed) {
  TempDir dir;
  // Every line, including the header, ends only in CR. If bare CRs were not counted as line ends,
  // all 201 lines would fall into one.
  std::string text = "[s]\r";
  for (int i = 0; i < 200; ++i) text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\r";
  const ProfileFile file = LoadText(dir, text);
  EXPECT_EQ(file.ReadString("s", "k0", "none"), "0");
  EXPECT_EQ(file.ReadString("s", "k199", "none"), "199");
  // k200 was never written, so the index must not report a key past the last line.
  EXPECT_EQ(file.ReadString("s", "k200", "none"), "none");
}

// ReadInteger trims blanks, takes "$" as a hexadecimal prefix ($1F gives 31) and strips quotes
// before it parses. Text that is not a number, an empty value and 2147483648 (one past the largest
// int32) all give the default.
TEST(ProfileFile, ReadsIntegers) {
  TempDir dir;
  const ProfileFile file =
      LoadText(dir, "[p]\r\ndec= 10 \r\nneg=-5\r\nhex=$1F\r\nquoted=\"7\"\r\nword=abc\r\nempty=\r\nbig=2147483648\r\n");
  const struct {
    const char* key;
    std::int32_t expected;
  } cases[] = {{"dec", 10}, {"neg", -5}, {"hex", 31}, {"quoted", 7},
               {"word", -1}, {"empty", -1}, {"big", -1}, {"missing", -1}};
  for (const auto& c : cases) EXPECT_EQ(file.ReadInteger("p", c.key, -1), c.expected) << c.key;
}

// One write case: the text before the write, the section, key and value written, and the exact
// text expected afterwards.
struct WriteCase {
  const char* name;
  std::string before;
  const char* section;
  const char* key;
  const char* value;
  std::string after;
};

TEST(ProfileFile, WritesChangeOnlyWhatTheyMust) {
  // New keys go after the last non-blank line of the first section with that name, ahead of its
  // trailing blank lines. New lines use the file's own line end: LF in an LF file, and CRLF in a
  // CR-only file.
  const WriteCase cases[] = {
      {"new section at the end", "[a]\r\nx=1\r\n", "b", "k", "v", "[a]\r\nx=1\r\n[b]\r\nk=v\r\n"},
      {"new section after a last line without end", "[a]\r\nx=1", "b", "k", "v", "[a]\r\nx=1\r\n[b]\r\nk=v\r\n"},
      {"new section in an empty file", "", "b", "k", "v", "[b]\r\nk=v\r\n"},
      {"new section behind lines before any header", "; note", "b", "k", "v", "; note\r\n[b]\r\nk=v\r\n"},
      {"new key after the last non-blank line", "[a]\r\nx=1\r\n; note\r\n\r\n  \r\n[b]\r\ny=2\r\n", "a", "k", "v",
       "[a]\r\nx=1\r\n; note\r\nk=v\r\n\r\n  \r\n[b]\r\ny=2\r\n"},
      {"new key under a bare header", "[a]\r\n[b]\r\n", "A", "k", "v", "[a]\r\nk=v\r\n[b]\r\n"},
      {"new key after a last line without end", "[a]\r\nx=1", "a", "k", "v", "[a]\r\nx=1\r\nk=v\r\n"},
      {"new key in the first of two sections", "[a]\r\nx=1\r\n[b]\r\n[A]\r\nk=old\r\n", "a", "k", "v",
       "[a]\r\nx=1\r\nk=v\r\n[b]\r\n[A]\r\nk=old\r\n"},
      {"key before the first header is not the section's", "k=1\r\n[a]\r\n", "a", "k", "v", "k=1\r\n[a]\r\nk=v\r\n"},
      {"line without equals sign gets its value", "[a]\r\n k \r\nk=2\r\n", "a", "K", "v", "[a]\r\n k=v\r\nk=2\r\n"},
      {"replace in place keeping case and neighbours", "; top\r\n[A]\r\n  Key = old  \r\nz=1\n", "a", "KEY", "new",
       "; top\r\n[A]\r\n  Key = new\r\nz=1\n"},
      {"replace the first of two keys", "[a]\r\nk=1\r\nK=2\r\n", "a", "k", "v", "[a]\r\nk=v\r\nK=2\r\n"},
      {"replace an empty value", "[a]\r\nk=  \r\n", "a", "k", "v", "[a]\r\nk=v\r\n"},
      {"replace a last line without end", "[a]\r\nk=1", "a", "k", "22", "[a]\r\nk=22"},
      {"write an empty value", "[a]\r\nk=v\r\n", "a", "k", "", "[a]\r\nk=\r\n"},
      {"lf file gets lf lines", "[a]\nx=1\n", "a", "k", "v", "[a]\nx=1\nk=v\n"},
      {"lf file gets an lf section", "[a]\nx=1", "b", "k", "v", "[a]\nx=1\n[b]\nk=v\n"},
      {"cr file gets crlf lines", "[a]\rx=1\r", "a", "k", "v", "[a]\rx=1\rk=v\r\n"},
      {"bom kept", "\xEF\xBB\xBF[a]\r\n", "a", "k", "v", "\xEF\xBB\xBF[a]\r\nk=v\r\n"},
  };
  TempDir dir;
  for (const WriteCase& c : cases) {
    // Each case is checked in four ways: the text in memory, the Modified flag, a read-back
    // through the reader's own rules, and the bytes on disk after Commit.
    ProfileFile file = LoadText(dir, c.before);
    file.WriteString(c.section, c.key, c.value);
    EXPECT_EQ(file.Text(), c.after) << c.name;
    EXPECT_TRUE(file.Modified()) << c.name;
    EXPECT_EQ(file.ReadString(c.section, c.key, "DEF"), c.value) << c.name;
    file.Commit();
    EXPECT_EQ(Slurp(file.Path()), c.after) << c.name;
  }
}

// Each write below asks for the value the key already has, so nothing counts as a change, not even
// the blanks and quotes around it.
TEST(ProfileFile, SameValueLeavesTheFileAlone) {
  TempDir dir;
  const std::string text = "[a]\r\n  k =  v  \r\nx=\n[b]\r\ny=\"q\"";
  const std::string path = dir.Write("t.ini", text);
  // The inode is recorded so that the check after Commit can prove the file was left in place and
  // not swapped for a fresh copy.
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);

  ProfileFile file;
  file.Load(path);
  file.WriteString("A", "K", "v");
  file.WriteString("a", "x", "");
  file.WriteString("b", "y", "\"q\"");
  EXPECT_FALSE(file.Modified());
  EXPECT_EQ(file.Text(), text);
  file.Commit();

  // Not even replaced by an identical copy.
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  // An unchanged inode shows that Commit did not replace the file, which an atomic rewrite through
  // a temporary file would have done.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(Slurp(path), text);
}

TEST(ProfileFile, CommitCreatesAMissingFileOnlyWhenWritten) {
  TempDir dir;
  const std::string path = dir.Path("new.ini");
  ProfileFile file;
  file.Load(path);
  // A commit with nothing written must not create the missing file.
  file.Commit();
  EXPECT_FALSE(std::filesystem::exists(path));

  file.WriteString("Pathes", "CLang", "");
  file.WriteString("Pathes", "Assembler", "/usr/bin/assm");
  file.Commit();
  EXPECT_FALSE(file.Modified());
  // A file created from nothing gets CRLF line ends, and its keys appear in the order they were
  // written.
  EXPECT_EQ(Slurp(path), "[Pathes]\r\nCLang=\r\nAssembler=/usr/bin/assm\r\n");
}

TEST(ProfileFile, WrittenValuesReadBackAfterReload) {
  TempDir dir;
  // The junk key sits before any header, [Two] uses LF line ends, and [one] repeats the name of
  // [One]. The writes must land in the first [One] and must not lose any of these shapes.
  const std::string path =
      dir.Write("t.ini", "junk=1\r\n[One]\r\n;c\r\nA = 1\r\n\r\n[Two]\nB=2\n[one]\r\nC=3\r\n");
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } writes[] = {{"one", "a", "10"},      {"ONE", "c", "30"},     {"two", "b", ""}, {"Three", "d", "'x'"},
                {"two", "e", " pad "},   {"One", "Project 0", "/p/a.project"}};
  ProfileFile file;
  file.Load(path);
  // The write of "Three" adds a new section, and the key "Project 0" has an inner blank, which is
  // allowed.
  for (const auto& w : writes) file.WriteString(w.section, w.key, w.value);
  file.Commit();

  ProfileFile reread;
  reread.Load(path);
  EXPECT_EQ(reread.ReadString("one", "a", "DEF"), "10");
  EXPECT_EQ(reread.ReadString("one", "c", "DEF"), "30");
  EXPECT_EQ(reread.ReadString("two", "b", "DEF"), "");
  EXPECT_EQ(reread.ReadString("three", "d", "DEF"), "x");  // quotes are the reader's rule
  EXPECT_EQ(reread.ReadString("two", "e", "DEF"), "pad");  // and so is trimming
  EXPECT_EQ(reread.ReadString("one", "project 0", "DEF"), "/p/a.project");
  // A key above the first header belongs to no section, so even an empty section name does not
  // reach it.
  EXPECT_EQ(reread.ReadString("", "junk", "DEF"), "DEF");
  // After a reload the text is the same byte for byte, so Commit wrote exactly what was held in
  // memory.
  EXPECT_EQ(reread.Text(), file.Text());
}

// Each of these writes would produce a line that reads back differently, or that breaks into more
// lines, so WriteString throws instead. The text and the Modified flag stay as they were.
TEST(ProfileFile, RefusesWhatCouldNotBeReadBack) {
  const struct {
    const char* name;
    std::string section;
    std::string key;
    std::string value;
  } cases[] = {
      {"value with crlf", "s", "k", "a\r\nb=c"}, {"value with lf", "s", "k", "a\nb"},
      {"value with cr", "s", "k", "a\rb"},       {"key with equals sign", "s", "a=b", "v"},
      {"key with lf", "s", "a\nb", "v"},         {"key with outer blank", "s", " k", "v"},
      {"key like a header", "s", "[k]", "v"},    {"section with lf", "s\nt", "k", "v"},
      {"section with outer blank", "s ", "k", "v"},
  };
  TempDir dir;
  const std::string text = "[s]\r\nk=1\r\n";
  for (const auto& c : cases) {
    ProfileFile file = LoadText(dir, text);
    try {
      file.WriteString(c.section, c.key, c.value);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const VornelError& e) {
      // An rfind starting at 0 checks only that the message begins with the expected prefix,
      // because the reason that follows differs from case to case.
      EXPECT_EQ(std::string(e.what()).rfind("Unable to write to " + file.Path() + ". ", 0), 0u)
          << c.name << ": " << e.what();
    }
    EXPECT_FALSE(file.Modified()) << c.name;
    EXPECT_EQ(file.Text(), text) << c.name;
  }
}

TEST(ProfileFile, FailedCommitLeavesTheOldFile) {
  TempDir dir;
  const std::string old = "[s]\r\nk=1\r\n";
  const std::string path = dir.Write("t.ini", old);
  ProfileFile file;
  file.Load(path);
  file.WriteString("s", "k", "2");
  AtomicFile target(path);
  // The injected failure makes the write fail after 4 bytes, well before the whole text is out,
  // the same as a full disk.
  target.FailWritesAfter(4);
  try {
    file.Commit(target);
    ADD_FAILURE() << "commit succeeded";
  } catch (const VornelError& e) {
    EXPECT_STREQ(e.what(), ("Unable to write to " + path + ": No space left on device").c_str());
  }
  // The old content survives, and Modified stays true, so a later Commit can still try again.
  EXPECT_EQ(Slurp(path), old);
  EXPECT_TRUE(file.Modified());
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Dir())) ++entries;
  // Only t.ini is left, so the failed commit removed its temporary file.
  EXPECT_EQ(entries, 1);

  ProfileFile nowhere;
  // A file in a folder that does not exist loads as empty, but Commit cannot create it there and
  // throws.
  nowhere.Load(dir.Path("missing/t.ini"));
  nowhere.WriteString("s", "k", "v");
  EXPECT_THROW(nowhere.Commit(), VornelError);
}

TEST(ProfileFile, AnExistingFileThatCannotBeReadIsNotReplaced) {
#ifdef _WIN32
  // A file another program holds open without sharing it.
  TempDir dir;
  const std::string path = dir.Write("t.ini", "[s]\r\nk=old\r\n");
  // A share mode of 0 denies every other open, so the ProfileFile below can neither read nor
  // replace the file.
  const HANDLE held = ::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  ProfileFile file;
  file.Load(path);
  // The unreadable file reads as empty, which is why Commit must refuse instead of writing a file
  // that holds only the new key.
  EXPECT_EQ(file.ReadString("s", "k", "DEF"), "DEF");
  file.WriteString("s", "k", "v");
  EXPECT_THROW(file.Commit(), VornelError);
  ::CloseHandle(held);
  EXPECT_EQ(Slurp(path), "[s]\r\nk=old\r\n");
#else
  // A socket exists but cannot be opened as a file, even by root.
  TempDir dir;
  const std::string path = dir.Path("t.ini");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path must hold the path and the NUL after it. The address is zero-initialized, so the copy
  // is terminated already.
  ASSERT_LT(path.size(), sizeof address.sun_path);
  path.copy(address.sun_path, path.size());
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

  ProfileFile file;
  file.Load(path);
  EXPECT_EQ(file.ReadString("s", "k", "DEF"), "DEF");
  file.WriteString("s", "k", "v");
  EXPECT_THROW(file.Commit(), VornelError);
  // lstat shows the socket is still there and was not replaced by a regular file.
  struct stat st {};
  ASSERT_EQ(::lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  ::close(sock);
#endif
}

// A FIFO would block Load until some writer opened it, and /dev/zero would never end. Load has to
// detect both and return at once.
TEST(ProfileFile, AFifoOrADeviceIsNoProfileFile) {
  SKIP_ON_WINDOWS("a FIFO and /dev/zero");
  TempDir dir;
  const std::string fifo = dir.Path("fifo.ini");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  for (const std::string& path : {fifo, std::string("/dev/zero")}) {
    ProfileFile file;
    file.Load(path);  // returns at once: nothing waits for a writer or reads without end
    // LoadError records why the file was not read. RequireReadable turns that record into an
    // exception.
    EXPECT_EQ(file.LoadError(), "Cannot open file \"" + path + "\". Not a regular file");
    EXPECT_THROW(file.RequireReadable(), VornelError);
    EXPECT_EQ(file.ReadString("s", "k", "DEF"), "DEF");
    // The write is accepted in memory, but Commit refuses to put a regular file in place of the
    // special one.
    file.WriteString("s", "k", "v");
    try {
      file.Commit();
      ADD_FAILURE() << path << " replaced";
    } catch (const VornelError& e) {
      EXPECT_EQ(std::string(e.what()), "Unable to write to " + path + ": not a regular file");
    }
  }
  // A missing file is not a load error, even when its folder is missing too.
  ProfileFile missing;
  missing.Load(dir.Path("none/t.ini"));
  EXPECT_EQ(missing.LoadError(), "");
  EXPECT_NO_THROW(missing.RequireReadable());
}

TEST(ProfileFile, DeletedKeysGoWithEveryDuplicateAndTheRestStays) {
  TempDir dir;
  // The first [s] holds k1, an indented " K2 ", x and a duplicate k2. Later, [t] and [S] hold k2
  // as well.
  ProfileFile file = LoadText(dir, "[s]\r\nk1=a\r\n K2 = b\r\nx=c\r\nk2=dup\r\n\r\n[t]\r\nk2=other\r\n[S]\r\nk2=late\r\n");
  // Only the first section whose name matches without regard to case is searched. Every key there
  // that the predicate accepts goes, with its line, and the later [S] is left alone.
  file.DeleteKeys("S", [](std::string_view key) { return key == "K2" || key == "k2"; });
  EXPECT_TRUE(file.Modified());
  EXPECT_EQ(file.Text(), "[s]\r\nk1=a\r\nx=c\r\n\r\n[t]\r\nk2=other\r\n[S]\r\nk2=late\r\n");
  // The section is indexed anew: reads and writes find the lines that are left.
  EXPECT_EQ(file.ReadString("s", "x", "-"), "c");
  EXPECT_EQ(file.ReadString("s", "k2", "-"), "-");
  file.WriteString("s", "x", "C");
  file.WriteString("s", "new", "n");
  EXPECT_EQ(file.Text(), "[s]\r\nk1=a\r\nx=C\r\nnew=n\r\n\r\n[t]\r\nk2=other\r\n[S]\r\nk2=late\r\n");

  ProfileFile untouched = LoadText(dir, "[s]\r\nk=v\r\n");
  // Deleting with a predicate that accepts nothing, or in a section that does not exist, leaves
  // Modified false.
  untouched.DeleteKeys("s", [](std::string_view) { return false; });
  untouched.DeleteKeys("none", [](std::string_view) { return true; });
  EXPECT_FALSE(untouched.Modified());
}

TEST(ProfileFile, ADeletedSectionGoesWholeAndOnlyTheFirstOfItsName) {
  TempDir dir;
  // The first [s] goes with its blank line. [S] later becomes the first section of that name, so
  // the read after the deletion finds its value c.
  ProfileFile file = LoadText(dir, "[s]\r\nk=a\r\n\r\n[t]\r\nk=b\r\n[S]\r\nk=c\r\n");
  file.DeleteSection("S");
  EXPECT_TRUE(file.Modified());
  EXPECT_EQ(file.Text(), "[t]\r\nk=b\r\n[S]\r\nk=c\r\n");
  EXPECT_EQ(file.ReadString("s", "k", "-"), "c");
  // A section added by a write goes as well.
  file.WriteString("new", "x", "1");
  file.DeleteSection("new");
  EXPECT_EQ(file.Text(), "[t]\r\nk=b\r\n[S]\r\nk=c\r\n");
}

TEST(ProfileFile, ManyWritesKeepTheirOrder) {
  // New keys of one section and new sections, in the order written, with the
  // blank tail of the section staying behind the keys.
  TempDir dir;
  // [s] ends in two blank lines. Every new key of [s] must go before them, and every new section
  // after [t].
  ProfileFile file = LoadText(dir, "[s]\r\nfirst=1\r\n\r\n\r\n[t]\r\n");
  constexpr int kCount = 5000;
  std::string keys;
  std::string sections;
  for (int i = 0; i < kCount; ++i) {
    const std::string n = std::to_string(i);
    file.WriteString("s", "k" + n, n);
    file.WriteString("sec" + n, "x", n);
    keys += "k" + n + "=" + n + "\r\n";
    sections += "[sec" + n + "]\r\nx=" + n + "\r\n";
  }
  // A second write of k7 replaces its value in place and does not add a line.
  file.WriteString("s", "k7", "seven");
  keys.replace(keys.find("k7=7\r\n"), 6, "k7=seven\r\n");
  // The expected text is the original keys, then the 5000 new keys in order, then the blank lines
  // and [t], then the 5000 new sections in the order they were written.
  const std::string expected = "[s]\r\nfirst=1\r\n" + keys + "\r\n\r\n[t]\r\n" + sections;
  const std::string text = file.Text();
  // A short report: a full diff of texts this size takes minutes.
  const auto diverge = std::mismatch(text.begin(), text.end(), expected.begin(), expected.end());
  // The byte offset of the first difference, measured within the actual text.
  const auto offset = static_cast<std::size_t>(diverge.first - text.begin());
  EXPECT_TRUE(text == expected) << "first difference at byte " << offset << ": \"" << text.substr(offset, 40)
                                << "\" instead of \"" << expected.substr(offset, 40) << "\"";
}

}  // namespace
}  // namespace vornel
