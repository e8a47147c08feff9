/*
 * Drives CreateProcessFile and WriteProcessFile over a Workspace holding a new project "demo",
 * then checks the written bytes field by field with small little-endian helpers. Settings text
 * becomes header fields, export and import entry strings become fixed records, and each object
 * file is copied after a 72-byte descriptor and padded with 0xFF to whole 32-byte units, with slot
 * lengths updated to match. Objects that cannot be opened are left out and reported. Refused
 * projects, failed writes and oversize objects leave the old file and the folder as they were. The
 * kernel copy is swapped through SetKernelCopyForTesting, and write failures are injected through
 * AtomicFile::FailWritesAfter.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "formats/process_file.h"
#include "platform/atomic_file.h"
#include "platform/file_copy.h"
#include "platform/files.h"
#include "project/binary_panel.h"
#include "project/removal.h"
#include "project/workspace.h"
#include "temp_dir.h"
#include "posix_only.h"

namespace vornel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A path that cannot be opened yields an empty vector, not an error.
Bytes Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Little-endian. at() throws on a read past the end, so a short file fails the test instead of
// reading beyond it.
std::uint32_t U32(const Bytes& b, std::size_t at) {
  return static_cast<std::uint32_t>(b.at(at)) | static_cast<std::uint32_t>(b.at(at + 1)) << 8 |
         static_cast<std::uint32_t>(b.at(at + 2)) << 16 | static_cast<std::uint32_t>(b.at(at + 3)) << 24;
}

std::uint16_t U16(const Bytes& b, std::size_t at) {
  return static_cast<std::uint16_t>(b.at(at) | b.at(at + 1) << 8);
}

// Writes little-endian with no bounds check, so the caller must size b first.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Needs at + size to lie within b.
Bytes Slice(const Bytes& b, std::size_t at, std::size_t size) {
  return Bytes(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + size));
}

// Name bytes zero-padded to a field.
Bytes Field(const std::string& text, std::size_t size) {
  // A text of size bytes or more leaves no terminating zero in the field.
  Bytes b(size, 0);
  std::copy_n(text.begin(), std::min(text.size(), size), b.begin());
  return b;
}

std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// A new project "demo" in its own folder inside a temporary folder.
class ProcessFileTest : public ::testing::Test {
 protected:
  // Each test starts from the same new project inside its own temporary folder.
  ProcessFileTest() { ws.CreateProject(dir.Path("demo"), true); }

  std::string Object(const std::string& name, const std::string& bytes) { return dir.Write(name, bytes); }

  // A failing ASSERT here returns only from Add, and the test goes on.
  void Add(const std::vector<std::string>& paths) { ASSERT_TRUE(ws.AddBinaries(paths).empty()); }

  ProcessFileResult Write() { return CreateProcessFile(ws); }

  Bytes Written() { return Slurp(ProcessFilePath(ws)); }

  TempDir dir;
  Workspace ws;
};

TEST_F(ProcessFileTest, HeaderOfANewProject) {
  const auto result = Write();
  ASSERT_TRUE(result.written) << result.reason;
  EXPECT_EQ(result.path, dir.Path("demo/demo.process"));
  EXPECT_EQ(result.size, 128u);

  Bytes expected(128, 0);
  // Magic "PROCESS" with its zero fills 8 bytes, then the project's name starts at offset 8. The
  // 12-byte constructor keeps the embedded zero.
  const std::string magic("PROCESS\0demo", 12);
  std::copy(magic.begin(), magic.end(), expected.begin());
  // All four flags (bits 20-23), task 0, privilege level 0; no entry point selected.
  Put32(expected, 76, 0xFFF00000u);
  // Defaults are 33554432 memory units (1 GiB), 1024 objects, an 8192-byte system stack and timer
  // 5000.
  Put32(expected, 84, 33554432);
  Put32(expected, 88, 1024);
  Put32(expected, 92, 8192);
  Put32(expected, 96, 5000);
  expected[100] = 8;  // queues
  expected[102] = 8;
  for (std::size_t level = 0; level < 4; ++level) expected[104 + 2 * level] = 32;  // 1024 bytes
  // The export and import counts at 112 and 114 stay zero, so the file is the header alone.
  EXPECT_EQ(Written(), expected);
  EXPECT_EQ(ProcessFileStatusText(result),
            "Process file written: " + dir.Path("demo/demo.process") + " (128 bytes); No entry point is selected");
}

TEST_F(ProcessFileTest, HeaderFieldsFromTheSettings) {
  Add({Object("a.BIN", "x"), Object("b.BIN", "y")});
  ProcessSettings& s = ws.Settings();
  s.cpl = "2";
  s.taskId = "1234f";  // low 16 bits
  s.flags = {true, true, false, false};  // "Message processing" is bit 23
  s.entrySelector = 1;
  s.entryOffset = "ABCDEF012";  // low 32 bits
  s.maxMemory = "-32";          // unsigned, then in 32-byte units
  s.maxObjects = "";
  s.systemStack = "$10";
  s.timer = "-1";
  s.systemQueue = "1024";
  s.regularQueue = "9";
  s.stacks = {"1048576", "2048", "abc", "1055"};
  ASSERT_TRUE(Write().written);
  const Bytes b = Written();
  // 0x01C8234F holds selector 1, message processing and process switching in bits 23 and 22,
  // privilege 2 in bits 18-19, and task 0x234F taken from 0x1234F.
  EXPECT_EQ(U32(b, 76), 0x01C8234Fu);
  EXPECT_EQ(U32(b, 80), 0xBCDEF012u);
  // -32 becomes 0xFFFFFFE0, and dividing by 32 gives 0x07FFFFFF units.
  EXPECT_EQ(U32(b, 84), 0x07FFFFFFu);
  EXPECT_EQ(U32(b, 88), 1024u);
  // "$10" is read as hex, giving 16.
  EXPECT_EQ(U32(b, 92), 16u);
  EXPECT_EQ(U32(b, 96), 0xFFFFFFFBu);
  EXPECT_EQ(U16(b, 100), 1024);
  EXPECT_EQ(U16(b, 102), 9);
  // Stacks are written in 32-byte units: 1048576 / 32 = 32768 and 2048 / 32 = 64.
  EXPECT_EQ(U16(b, 104), 32768);
  EXPECT_EQ(U16(b, 106), 64);
  EXPECT_EQ(U16(b, 108), 32);  // not an integer: the minimum
  EXPECT_EQ(U16(b, 110), 32);

  // A privilege level typed out of range does not reach the flag bits.
  s.cpl = "7";
  s.flags = {false, false, false, false};
  s.entrySelector = 300;  // low 8 bits
  ASSERT_TRUE(Write().written);
  // CPL 7 keeps only its low 2 bits, giving 3 in bits 18-19 (0x0C), and selector 300 keeps 0x2C.
  // With no flags set, the word is 0x2C0C234F.
  EXPECT_EQ(U32(Written(), 76), 0x2C0C234Fu);
}

TEST_F(ProcessFileTest, ProcessNamesFillOrAreCut) {
  for (const std::size_t length : {std::size_t{64}, std::size_t{70}}) {
    const std::string name(length, 'n');
    ws.Settings().processName = name;
    ASSERT_TRUE(Write().written);
    // The file name uses the whole name, even past 64 characters; only the header field is cut.
    const Bytes b = Slurp(dir.Path("demo/" + name + ".process"));
    EXPECT_EQ(Slice(b, 8, 64), Field(name, 64));
    EXPECT_EQ(U32(b, 72), 0u) << "the name never runs into the next field";
  }
}

TEST_F(ProcessFileTest, ObjectsArePaddedToWholeUnits) {
  struct Case {
    std::size_t size;
    std::uint32_t units;
  };
  // Units are the 72-byte descriptor plus the content, rounded up to 32 and at least 3: 0 and 24
  // bytes fit in 3 units, 25 need 4, and 1000 need 34.
  const std::vector<Case> cases{{0, 3}, {24, 3}, {25, 4}, {1000, 34}};
  std::vector<std::string> paths;
  std::vector<std::string> contents;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::string bytes(cases[i].size, '\0');
    // The bytes depend on both position and object index, so a misplaced or swapped object would
    // show.
    for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>(k * 7 + i);
    contents.push_back(bytes);
    paths.push_back(Object("obj" + std::to_string(i) + ".BIN", bytes));
  }
  Add(paths);
  // The descriptor is written as the slot holds it, name and configuration included.
  ws.Slots().At(ws.Tree().NodeAt(ws.Tree().FindCategory(nkBinaries))->Child(1)->Tag())->SetName("renamed");
  ws.Slots().At(ws.Tree().NodeAt(ws.Tree().FindCategory(nkBinaries))->Child(2)->Tag())->SetConfigIndex(2);
  // Lengths are zeroed so the check below proves the write stores the new unit count in each slot.
  for (int slot = 0; slot < 4; ++slot) ws.Slots().At(slot)->SetLength(0);

  const auto result = Write();
  ASSERT_TRUE(result.written);
  const Bytes b = Written();
  std::size_t at = 128;  // no entries: the first object follows the header
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].size);
    const std::size_t area = cases[i].units * 32u;
    ASSERT_LE(at + area, b.size());
    EXPECT_EQ(Slice(b, at, 64), Field(i == 1 ? "renamed" : "obj" + std::to_string(i), 64));
    EXPECT_EQ(U32(b, at + 64), cases[i].units);
    EXPECT_EQ(U32(b, at + 68), i == 2 ? 0x02000000u : 0u);
    Bytes body(contents[i].begin(), contents[i].end());
    // Everything after the content up to the end of the area is 0xFF.
    body.resize(area - 72, 0xFF);
    EXPECT_EQ(Slice(b, at + 72, area - 72), body);
    EXPECT_EQ(ws.Slots().At(static_cast<int>(i))->Length(), cases[i].units);
    at += area;
  }
  EXPECT_EQ(b.size(), at);
  EXPECT_EQ(result.size, at);
}

TEST_F(ProcessFileTest, ExportRecords) {
  struct Case {
    std::string entry;
    Bytes record;  // empty: 64 zero bytes
  };
  const auto record = [](const std::string& name, std::uint8_t object, std::uint8_t flags, std::uint32_t offset) {
    Bytes r = Field(name, 64);
    r[58] = object;
    r[59] = flags;
    Put32(r, 60, offset);
    return r;
  };
  const std::string long58(58, 'L');
  // "e:ABCDEF012:3:300" gives offset 0xBCDEF012, object 3 and flags 0x2C, and "e:0:$2:x10" gives
  // object 2 and flags 16. Numbers keep their low bits, so -1 gives 255. An object part that is
  // missing or not a number gives 0, and a flags part of that kind gives 127. An entry with no
  // name, or no colon at all, becomes 64 zero bytes.
  const std::vector<Case> cases{
      {":::", {}},
      {"", {}},
      {"noColon", {}},
      {":10:2:5", {}},  // no name: nothing else counts
      {"main:10::", record("main", 0, 127, 0x10)},
      {"main:1F", record("main", 0, 127, 0)},  // "1F" is the rest of the rest: the flags field
      {"e:ABCDEF012:3:300", record("e", 3, 44, 0xBCDEF012u)},
      {"e:0:$2:x10", record("e", 2, 16, 0)},
      {"e::-1:-1", record("e", 255, 255, 0)},
      {"e::obj:flags", record("e", 0, 127, 0)},
      {"e:1:2:3:4", record("e", 2, 127, 1)},  // flags "3:4" is no number
      {long58 + ":1:1:1", record(long58, 1, 1, 1)},
      {long58 + "cut:1:1:1", record(long58, 1, 1, 1)},
  };
  for (const auto& c : cases) ws.ExportList().push_back(c.entry);
  // One empty import adds 128 zero bytes, so the size below is the header, the exports and that
  // record, with no objects.
  ws.ImportList().push_back(":");
  ASSERT_TRUE(Write().written);
  const Bytes b = Written();
  ASSERT_EQ(b.size(), 128 + cases.size() * 64 + 128);
  // Entries with empty names still count: every entry gets its 64-byte record.
  EXPECT_EQ(U16(b, 112), cases.size());
  EXPECT_EQ(U16(b, 114), 1);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Bytes expected = cases[i].record.empty() ? Bytes(64, 0) : cases[i].record;
    EXPECT_EQ(Slice(b, 128 + i * 64, 64), expected) << '"' << cases[i].entry << '"';
  }
}

TEST_F(ProcessFileTest, ImportRecordsAndObjectsAfterTheTables) {
  const std::string long64(64, 'P');
  // The text before the first colon is the process name, and the rest, colons included, is the
  // entry name, each cut to 64 bytes. With no colon, the whole text is the entry name and the
  // process name is empty.
  const std::vector<std::pair<std::string, Bytes>> cases{
      {":", Bytes(128, 0)},
      {"", Bytes(128, 0)},
      {"proc:entry:with:colons", [] {
         Bytes r = Field("proc", 64);
         const Bytes e = Field("entry:with:colons", 64);
         r.insert(r.end(), e.begin(), e.end());
         return r;
       }()},
      {"noColon", [] {
         Bytes r(64, 0);
         const Bytes e = Field("noColon", 64);
         r.insert(r.end(), e.begin(), e.end());
         return r;
       }()},
      {long64 + "xx:" + long64 + "yy", [&] {
         const Bytes name = Field(long64, 64);
         Bytes r = name;
         r.insert(r.end(), name.begin(), name.end());
         return r;
       }()},
  };
  for (const auto& c : cases) ws.ImportList().push_back(c.first);
  // Two export records push the import table to 128 + 2*64 = 256.
  ws.ExportList() = {"x:1:0:0", ":::"};
  Add({Object("a.BIN", "abc")});
  ASSERT_TRUE(Write().written);
  const Bytes b = Written();
  const std::size_t imports = 128 + 2 * 64;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(Slice(b, imports + i * 128, 128), cases[i].second) << '"' << cases[i].first << '"';
  }
  const std::size_t object = imports + cases.size() * 128;
  ASSERT_EQ(b.size(), object + 3 * 32);
  // The object's name is its file name without .BIN, and its three bytes are followed by 0xFF
  // padding.
  EXPECT_EQ(Slice(b, object, 2), (Bytes{'a', 0}));
  EXPECT_EQ(Slice(b, object + 72, 4), (Bytes{'a', 'b', 'c', 0xFF}));
}

TEST_F(ProcessFileTest, ObjectsThatCannotBeOpenedAreLeftOut) {
  SKIP_ON_WINDOWS("a FIFO");
  const std::string a = Object("a.BIN", std::string(10, 'a'));
  const std::string missing = dir.Path("missing.BIN");
  const std::string folder = dir.Path("folder.BIN");
  const std::string fifo = dir.Path("fifo.BIN");
  const std::string c = Object("c.BIN", std::string(40, 'c'));
  // Only a and c exist when added: missing never does, and the folder and FIFO are made
  // afterwards.
  Add({a, missing, folder, fifo, c});
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  // Made after adding; a FIFO without a writer must not hang the command.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  const auto result = Write();
  ASSERT_TRUE(result.written);
  // Skipped paths are listed in the order they were added.
  EXPECT_EQ(result.skipped, (std::vector<std::string>{missing, folder, fifo}));
  const Bytes b = Written();
  // a's 10+72 bytes fit 3 units and c's 40+72 need 4, which with the header makes 352 bytes.
  ASSERT_EQ(b.size(), 128u + 3 * 32 + 4 * 32);
  EXPECT_EQ(Slice(b, 128, 1), Bytes{'a'});
  EXPECT_EQ(Slice(b, 128 + 96, 1), Bytes{'c'});  // moved up
  EXPECT_EQ(ws.Slots().At(1)->Length(), 0u);      // the skipped one keeps its length
  EXPECT_EQ(ProcessFileStatusText(result), "Process file written: " + result.path + " (352 bytes); left out, cannot be opened: " +
                                               missing + ", " + folder + " (a folder), " + fifo +
                                               " (not a regular file); No entry point is selected");
}

TEST_F(ProcessFileTest, RewritesAreIdenticalAndFollowAGrownObject) {
  const std::string a = Object("a.BIN", std::string(25, 'a'));
  Add({a, Object("b.BIN", "b")});
  ws.ExportList() = {"e:10:1:33"};
  ws.ImportList() = {"p:q"};
  ASSERT_TRUE(Write().written);
  const Bytes first = Written();
  ASSERT_TRUE(Write().written);
  EXPECT_EQ(Written(), first);

  // 125+72 = 197 bytes need 7 units instead of 4.
  std::ofstream(a, std::ios::binary | std::ios::app) << std::string(100, 'A');  // 125 bytes now
  ASSERT_TRUE(Write().written);
  const Bytes grown = Written();
  EXPECT_EQ(ws.Slots().At(0)->Length(), 7u);
  // The header, one 64-byte export and one 128-byte import put object 0 at 320, and its length
  // field is 64 bytes into the descriptor.
  EXPECT_EQ(U32(grown, 128 + 64 + 128 + 64), 7u);
  EXPECT_EQ(grown.size(), first.size() + 3 * 32);
  ws.Tree().Select(ws.Tree().NodeAt(ws.Tree().FindCategory(nkBinaries))->Child(0));
  // 7 units of 32 bytes.
  EXPECT_EQ(ShowBinaryDetails(ws)->lengthText, "224");
}

TEST_F(ProcessFileTest, AFileShorterThanItsSizeReadsAs0xFF) {
  // A sysfs attribute claims 4096 bytes and yields only a few.
  const std::string path = "/sys/kernel/profiling";
  if (!FileExists(path)) GTEST_SKIP() << path << " is not available";
  const Bytes contents = Slurp(path);
  ASSERT_LT(contents.size(), 4096u);
  Add({path});
  ASSERT_TRUE(Write().written);
  const Bytes b = Written();
  // The size comes from the 4096 bytes the file claims, but only the bytes it yields are copied;
  // the rest of the area is 0xFF.
  const std::uint32_t units = ObjectLengthUnits(4096);
  ASSERT_EQ(b.size(), 128 + units * 32u);
  EXPECT_EQ(U32(b, 128 + 64), units);
  Bytes body = contents;
  body.resize(units * 32u - 72, 0xFF);
  EXPECT_EQ(Slice(b, 128 + 72, body.size()), body);
}

// Fails every call with EXDEV, so the writer must copy by itself, and the result must match the
// kernel copy byte for byte.
ssize_t RefusingKernelCopy(int, int, std::size_t) {
  errno = EXDEV;
  return -1;
}

TEST_F(ProcessFileTest, AKernelThatRefusesToCopyGivesTheSameFile) {
  // Three copy buffers and 5 bytes more, so the copy spans several buffers and a short remainder.
  // The values cycle through 251, so blocks at different positions differ.
  std::string big(3 * kProcessCopyBufferSize + 5, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i % 251);
  Add({Object("small.BIN", "s"), Object("big.BIN", big), Object("empty.BIN", "")});
  ASSERT_TRUE(Write().written);
  const Bytes copiedInKernel = Written();
  const KernelCopyFunction real = SetKernelCopyForTesting(&RefusingKernelCopy);
  const auto result = Write();
  // Restored before any ASSERT, which would return early and leave the refusing copy in place.
  SetKernelCopyForTesting(real);
  ASSERT_TRUE(result.written);
  EXPECT_EQ(Written(), copiedInKernel);
  // s takes 3 units, so big's content starts after them and after its own 72-byte descriptor.
  EXPECT_EQ(Slice(copiedInKernel, 128 + 3 * 32 + 72, big.size()), Bytes(big.begin(), big.end()));
}

TEST_F(ProcessFileTest, FailedWritesKeepTheOldFileAndTheSession) {
  const std::string big(3 * kProcessCopyBufferSize + 5, 'x');
  Add({Object("small.BIN", "s"), Object("big.BIN", big)});
  const std::string target = ProcessFilePath(ws);
  std::ofstream(target, std::ios::binary) << "old";
  // A stored length that the write would change, so the checks below can show that a failed write
  // leaves slot lengths alone.
  ws.Slots().At(1)->SetLength(1);
  const auto before = Listing(dir.Path("demo"));

  // In the header, in the middle of the big object, and the very last byte.
  const std::uint64_t total = 128 + 3 * 32 + ObjectLengthUnits(big.size()) * 32u;
  for (const std::uint64_t limit : {std::uint64_t{0}, std::uint64_t{100}, std::uint64_t{2} << 20, total - 1}) {
    SCOPED_TRACE(limit);
    // Each attempt gets its own AtomicFile, whose writes fail with no space left after limit
    // bytes.
    AtomicFile file(target);
    file.FailWritesAfter(limit);
    const auto result = WriteProcessFile(ws, file);
    EXPECT_FALSE(result.written);
    EXPECT_EQ(ProcessFileStatusText(result), "Process file not written: " + target + ": No space left on device");
    EXPECT_EQ(Slurp(target), (Bytes{'o', 'l', 'd'}));
    // No temporary file may be left behind in the project folder.
    EXPECT_EQ(Listing(dir.Path("demo")), before);
    EXPECT_EQ(ws.Slots().At(1)->Length(), 1u);
  }
  AtomicFile file(target);
  // A limit of exactly the file's size is enough: the write succeeds and the file has total bytes.
  file.FailWritesAfter(total);
  EXPECT_TRUE(WriteProcessFile(ws, file).written);
  EXPECT_EQ(Slurp(target).size(), total);
}

TEST_F(ProcessFileTest, AMissingFolderWritesNothing) {
  // The folder does not exist, and the write must fail without creating it.
  ws.SetProjectDir(dir.Path("gone/"));
  const auto result = Write();
  EXPECT_FALSE(result.written);
  EXPECT_EQ(ProcessFileStatusText(result),
            "Process file not written: " + dir.Path("gone/demo.process") + ": No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(dir.Path("gone")));
}

TEST_F(ProcessFileTest, RefusedProjectsWriteNothing) {
  const std::string target = ProcessFilePath(ws);
  std::ofstream(target, std::ios::binary) << "old";
  ASSERT_TRUE(std::filesystem::create_directory(dir.Path("demo/sub")));

  struct Case {
    const char* what;
    std::function<void(Workspace&)> change;
    std::string reason;
  };
  const std::vector<Case> cases{
      {"separator in the name", [](Workspace& w) { w.Settings().processName = "sub/x"; },
       "Name= \"sub/x\" cannot name a file: it holds a path separator"},
      {"parent folder", [](Workspace& w) { w.Settings().processName = "../demo"; },
       "Name= \"../demo\" cannot name a file: it holds a path separator"},
      {"too many exports", [](Workspace& w) { w.ExportList().assign(65536, ":::"); },
       "more than 65535 exported procedure entries"},
      {"too many imports", [](Workspace& w) { w.ImportList().assign(65536, ":"); },
       "more than 65535 imported procedure entries"},
      {"no project", [](Workspace& w) { w.SetProjectDir(""); }, "no project is open"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case uses a fresh Workspace on the same folder, so one change does not carry into the
    // next. The fixture's ws is kept for the final 65535 check.
    Workspace w;
    w.CreateProject(dir.Path("demo"), false);
    w.SetProjectDir(dir.Path("demo/"));
    c.change(w);
    const auto result = CreateProcessFile(w);
    EXPECT_FALSE(result.written);
    EXPECT_EQ(result.reason, c.reason);
  }
  // None of the refused writes may leave a file behind or touch the old one.
  EXPECT_EQ(Listing(dir.Path("demo")), (std::set<std::string>{"demo.process", "sub"}));
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path("demo/sub")));
  EXPECT_EQ(Slurp(target), (Bytes{'o', 'l', 'd'}));

  // 65535 entries are still fine.
  ws.ExportList().assign(65535, ":::");
  const auto result = Write();
  ASSERT_TRUE(result.written);
  // 65535 is the largest count the 16-bit field at 112 can hold.
  EXPECT_EQ(U16(Written(), 112), 65535);
}

// The format gives an export without an object object 0, and a process
// without an entry point all ones: written so, but said.
TEST_F(ProcessFileTest, ExportsWithoutAnObjectAndNoEntryPointAreWarnings) {
  Add({Object("vectors.BIN", "v"), Object("boot.BIN", "b")});
  // The first two exports name object 1, boot. ":0::0" has no name and is written as zeros without
  // a warning.
  ws.ExportList() = {"start:10:1:0", "idle:20:1:0", ":0::0"};
  ws.Settings().entrySelector = 1;
  ProcessFileResult result = Write();
  ASSERT_TRUE(result.written) << result.reason;
  EXPECT_EQ(result.warnings, std::vector<std::string>{});

  // Removing "boot" leaves both exports without their object.
  TreeNode* boot = ws.Tree().NodeAt(ws.Tree().FindCategory(nkBinaries))->Child(1);
  ASSERT_TRUE(RemoveFromProject(ws, boot));
  result = Write();
  ASSERT_TRUE(result.written) << result.reason;
  EXPECT_EQ(result.warnings, (std::vector<std::string>{
                                 "No entry point is selected",
                                 "Export 0 \"start\" has no object; it is written with object 0 \"vectors\"",
                                 "Export 1 \"idle\" has no object; it is written with object 0 \"vectors\"",
                             }));
  // The first export record follows the header, and byte 58 is its object index.
  EXPECT_EQ(Written().at(kProcessHeaderSize + 58), 0);  // as said: object 0
  EXPECT_NE(ProcessFileStatusText(result).find("; Export 1 \"idle\" has no object"), std::string::npos);

  // An empty import entry is written as it stands, and said.
  ws.ExportList().clear();
  // ":" and "" are both empty imports and give one warning each; "kernel:print" gives none.
  ws.ImportList() = {"kernel:print", ":", ""};
  ws.Settings().entrySelector = 0;
  result = Write();
  ASSERT_TRUE(result.written) << result.reason;
  EXPECT_EQ(result.warnings, (std::vector<std::string>{"Import 1 is empty; it is written with empty names",
                                                       "Import 2 is empty; it is written with empty names"}));
}

TEST_F(ProcessFileTest, AnObjectOf2GiBIsRefused) {
  // Sparse, so nothing is really stored; its size does not fit the format.
  const std::string huge = dir.Path("huge.BIN");
  Add({Object("a.BIN", "a"), huge});
  {
    // Creates the file empty so resize_file has a file to extend.
    std::ofstream(huge, std::ios::binary).flush();
  }
  // Exactly 2 GiB, which the expected reason shows is refused.
  std::filesystem::resize_file(huge, std::uintmax_t{1} << 31);
  const std::string target = ProcessFilePath(ws);
  std::ofstream(target, std::ios::binary) << "old";
  const auto result = Write();
  EXPECT_FALSE(result.written);
  EXPECT_EQ(result.reason, "the object file \"" + huge + "\" is 2 GiB or larger");
  EXPECT_EQ(Slurp(target), (Bytes{'o', 'l', 'd'}));
  // Nothing but the old file remains in the project folder: no temporary copy is left.
  EXPECT_EQ(Listing(dir.Path("demo")), (std::set<std::string>{"demo.process"}));
}

}  // namespace
}  // namespace vornel
