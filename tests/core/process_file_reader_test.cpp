/*
 * Exercises ReadProcessFile and ReadProcessFileSummary against images that ProcessImage builds in
 * memory and TempDir writes to disk. The tests fix the layout the reader expects: a 128-byte
 * header, 64-byte export records, 128-byte import records, then objects made of 32-byte units
 * whose first 72 bytes are a descriptor, with content padded by 0xFF. Hard faults in the layout
 * must throw VornelError naming the file, while oddities the writer never makes only add warnings
 * and the read goes on. Message turns a thrown VornelError into its text, so tables of cases can
 * compare messages.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <map>

#include "core/process_image.h"
#include "core/temp_dir.h"
#include "formats/process_file_reader.h"
#include "text/error.h"
#include "posix_only.h"

namespace vornel {
namespace {

// Two exports (one of them empty), one import and three objects.
ProcessImage SampleImage() {
  ProcessImage image;
  // The arguments are name, object index, flags and entry offset, as the checks on exports[0]
  // below show.
  image.AddExport("main", 1, 0x54, 0x1A0);
  // Read back as a record of zeros, flags included, even though 7s are passed here.
  image.AddExport("", 7, 7, 7);
  image.AddImport("sys", "open:ex");
  image.AddObject("empty", "");
  // 25 content bytes plus the 72-byte descriptor make 97 bytes, rounded up to 4 units. The last
  // argument is the configuration index, kept in the top byte of the configuration word.
  image.AddObject("code", std::string(25, 'A'), 2);
  // 1000+72 bytes need 34 units (1088 bytes), so the sample ends at 608+1088 = 1696.
  image.AddObject("big", std::string(1000, 'B'), 255);
  return image;
}

// Only VornelError is caught, so any other exception propagates and fails the test. An action that
// returns normally yields the marker text, so a missing error shows up in the comparison.
std::string Message(const std::function<void()>& action) {
  try {
    action();
  } catch (const VornelError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(ProcessFileReader, DecodesHeaderTablesAndObjects) {
  TempDir dir;
  const std::string path = dir.Write("demo.process", SampleImage().Bytes());
  const ProcessFileInfo info = ReadProcessFile(path);

  EXPECT_EQ(info.path, path);
  // 128 header + two 64-byte exports + one 128-byte import + 3, 4 and 34 units of 32 bytes for the
  // objects gives 1696 bytes.
  EXPECT_EQ(info.fileLength, 128u + 2 * 64 + 128 + 96 + 128 + 34 * 32);
  const ProcessFileHeader& h = info.header;
  EXPECT_EQ(h.magic, "PROCESS");
  EXPECT_EQ(h.processName, "demo");
  // 0x01F81234 splits into entry selector 1 in the top byte, the four flags in bits 20-23,
  // privilege 2 in bits 18-19 (0xF8 sets bit 19 but not bit 18) and task 0x1234 in the low 16
  // bits.
  EXPECT_EQ(h.processWord, 0x01F81234u);
  EXPECT_EQ(h.taskId, 0x1234);
  EXPECT_EQ(h.privilegeLevel, 2);
  EXPECT_TRUE(h.messageProcessing && h.processSwitch && h.interruptEnable && h.systemError);
  EXPECT_EQ(h.entrySelector, std::optional<std::uint8_t>(1));
  EXPECT_EQ(h.entryOffset, 0x10u);
  // Memory and stack sizes are stored in 32-byte units: 33554432*32 = 1073741824, and 32768 stack
  // units are 1048576 bytes.
  EXPECT_EQ(h.maxMemoryUnits, 33554432u);
  EXPECT_EQ(h.maxMemoryBytes, 1073741824u);
  EXPECT_EQ(h.maxObjects, 1024u);
  EXPECT_EQ(h.systemStackBytes, 8192u);
  EXPECT_EQ(h.timerUnits, 5000u);
  EXPECT_EQ(h.systemQueueLength, 8);
  EXPECT_EQ(h.regularQueueLength, 16);
  EXPECT_EQ(h.stackUnits, (std::array<std::uint16_t, 4>{32, 64, 128, 32768}));
  EXPECT_EQ(h.stackBytes, (std::array<std::uint32_t, 4>{1024, 2048, 4096, 1048576}));
  EXPECT_EQ(h.exportCount, 2);
  EXPECT_EQ(h.importCount, 1);

  ASSERT_EQ(info.exports.size(), 2u);
  const ProcessExportRecord& main = info.exports[0];
  // Records follow the 128-byte header back to back: exports at 128 and 192, the import at 256,
  // and objects from 256+128 = 384.
  EXPECT_EQ(main.fileOffset, 128u);
  EXPECT_EQ(main.name, "main");
  EXPECT_EQ(main.objectIndex, 1);
  EXPECT_EQ(main.flags, 0x54);
  EXPECT_EQ(main.entryOffset, 0x1A0u);
  EXPECT_EQ(info.exports[1].fileOffset, 192u);
  EXPECT_EQ(info.exports[1].name, "");  // an empty entry is a zero record
  EXPECT_EQ(info.exports[1].flags, 0);

  ASSERT_EQ(info.imports.size(), 1u);
  EXPECT_EQ(info.imports[0].fileOffset, 256u);
  EXPECT_EQ(info.imports[0].processName, "sys");
  EXPECT_EQ(info.imports[0].entryName, "open:ex");

  ASSERT_EQ(info.objects.size(), 3u);
  const ProcessObject& empty = info.objects[0];
  // With no content, the whole 24-byte area after the 72-byte descriptor is 0xFF padding. Content
  // therefore starts at 384+72 = 456, and its 16-byte head is all 0xFF.
  EXPECT_EQ(empty.fileOffset, 384u);
  EXPECT_EQ(empty.name, "empty");
  EXPECT_EQ(empty.lengthUnits, 3u);
  EXPECT_EQ(empty.contentOffset, 456u);
  EXPECT_EQ(empty.contentHead, std::string(16, '\xFF'));
  const ProcessObject& code = info.objects[1];
  // The empty object took 3 units (96 bytes), so code starts at 480, and big follows code's 4
  // units at 608.
  EXPECT_EQ(code.fileOffset, 480u);
  EXPECT_EQ(code.lengthUnits, 4u);
  EXPECT_EQ(code.lengthBytes, 128u);
  // Configuration index 2 sits in the top byte of the word, and the low 24 bits stay zero.
  EXPECT_EQ(code.configurationWord, 0x02000000u);
  EXPECT_EQ(code.configurationIndex, 2);
  EXPECT_EQ(code.contentLength, 25u);
  EXPECT_EQ(code.contentHead, std::string(16, 'A'));
  EXPECT_EQ(info.objects[2].fileOffset, 608u);
  EXPECT_EQ(info.objects[2].configurationIndex, 255);
  EXPECT_TRUE(info.warnings.empty());
}

TEST(ProcessFileReader, LongestNamesFillTheirFields) {
  ProcessImage image;
  // The process name field is 64 bytes at offset 8. A 64-character name fills it with no
  // terminating zero and must still read back whole.
  ProcessImage::PutName(image.header, 8, std::string(64, 'p'), 64);
  // Export names have a 58-byte field, so the trailing "cut" is dropped. Import and object names
  // have 64-byte fields, so the 70-character entry name loses 6 characters.
  image.AddExport(std::string(58, 'e') + "cut", 0, 0, 0);
  image.AddImport(std::string(64, 'i'), std::string(70, 'n'));
  image.AddObject(std::string(64, 'o'), "x");
  // The default header selects object 1 in the top byte of its process word. Without a second
  // object that would be a warning, and warnings.empty() would fail.
  image.AddObject("second", "");  // the entry selector is 1
  TempDir dir;
  const ProcessFileInfo info = ReadProcessFile(dir.Write("n.process", image.Bytes()));
  EXPECT_EQ(info.header.processName, std::string(64, 'p'));
  EXPECT_EQ(info.exports[0].name, std::string(58, 'e'));
  EXPECT_EQ(info.imports[0].processName, std::string(64, 'i'));
  EXPECT_EQ(info.imports[0].entryName, std::string(64, 'n'));
  EXPECT_EQ(info.objects[0].name, std::string(64, 'o'));
  EXPECT_TRUE(info.warnings.empty());
}

TEST(ProcessFileReader, ContentEndsBeforeThePaddingAndTheFileSizeIsOnlyBounded) {
  struct Row {
    const char* name;
    std::string content;
    std::uint32_t units;
    std::uint64_t contentLength, padding, sizeMin, sizeMax;
  };
  // The area after the descriptor is units*32-72 bytes. Content ends at the last byte that is not
  // 0xFF, and the rest counts as padding. File sizes are only bounded: 25 bytes need a fourth
  // unit, so a 4-unit object held 25 to 56 bytes. In the last row the 39 bytes of 0xFF read as
  // padding, leaving a content length of 1, yet 4 units still prove the file had at least 25
  // bytes.
  const Row rows[] = {
      {"empty file", "", 3, 0, 24, 0, 24},
      {"24 bytes fill three units", std::string(24, 'a'), 3, 24, 0, 24, 24},
      {"25 bytes need a fourth", std::string(25, 'a'), 4, 25, 31, 25, 56},
      {"1000 bytes", std::string(1000, 'a'), 34, 1000, 16, 1000, 1016},
      // Contents that end in 0xFF cannot be told from the padding.
      {"ends in 0xFF", "ab\xFF\xFF", 3, 2, 22, 2, 24},
      {"40 bytes mostly 0xFF", "x" + std::string(39, '\xFF'), 4, 1, 55, 25, 56},
  };
  TempDir dir;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ProcessImage image;
    // AddObject returns the unit count it wrote; it is asserted first so the later checks rest on
    // the expected layout.
    ASSERT_EQ(image.AddObject("o", row.content), row.units);
    const ProcessFileInfo info = ReadProcessFile(dir.Write("c.process", image.Bytes()));
    ASSERT_EQ(info.objects.size(), 1u);
    const ProcessObject& object = info.objects[0];
    EXPECT_EQ(object.lengthUnits, row.units);
    EXPECT_EQ(object.lengthBytes, row.units * 32u);
    EXPECT_EQ(object.contentLength, row.contentLength);
    EXPECT_EQ(object.paddingLength, row.padding);
    EXPECT_EQ(object.fileSizeMin, row.sizeMin);
    EXPECT_EQ(object.fileSizeMax, row.sizeMax);
    // The head is up to 16 content bytes, filled out with 0xFF to the smaller of 16 and the area.
    // For the empty file, the 24-byte area gives 16 bytes of 0xFF.
    EXPECT_EQ(object.contentHead, row.content.substr(0, 16) +
                                      std::string(std::min<std::size_t>(16, row.units * 32 - 72) -
                                                      std::min<std::size_t>(16, row.content.size()),
                                                  '\xFF'));
  }
}

TEST(ProcessFileReader, LongPaddingRunsAreScannedAcrossPieces) {
  // The scan reads backwards in pieces of 64 KiB; runs of 0xFF around that
  // size check that no piece boundary loses or repeats a byte.
  TempDir dir;
  // A run of 0 gives content with no trailing 0xFF. The other lengths sit just under, at, just
  // over and well beyond one piece.
  for (const std::size_t run : {std::size_t{0}, std::size_t{65535}, std::size_t{65536}, std::size_t{65537},
                                std::size_t{200000}}) {
    SCOPED_TRACE(run);
    ProcessImage image;
    image.AddObject("short", std::string(1000, 'A') + std::string(run, '\xFF'));
    // Contents longer than a piece, so their end lies in a later piece than their start.
    image.AddObject("long", std::string(70000, 'B') + std::string(run, '\xFF'));
    // An object that is nothing but 0xFF must read as content length 0, with the scan crossing its
    // whole area without finding another byte.
    image.AddObject("all padding", std::string(run, '\xFF'));
    // A last object with real content follows, so the all-0xFF run is not at the end of the file.
    image.AddObject("z", "tail");
    const ProcessFileInfo info = ReadProcessFile(dir.Write("l.process", image.Bytes()));
    ASSERT_EQ(info.objects.size(), 4u);
    EXPECT_EQ(info.objects[0].contentLength, 1000u);
    // The trailing run belongs to the padding, not the content: it is everything after the 1000
    // 'A' bytes up to the end of the area.
    EXPECT_EQ(info.objects[0].paddingLength, info.objects[0].lengthBytes - 72 - 1000);
    EXPECT_EQ(info.objects[1].contentLength, 70000u);
    EXPECT_EQ(info.objects[2].contentLength, 0u);
    EXPECT_EQ(info.objects[3].contentLength, 4u);
  }
}

TEST(ProcessFileReader, ProcessWordAndEntryFlagsAreTakenApart) {
  struct WordRow {
    std::uint32_t word;
    std::uint16_t task;
    std::uint8_t level;
    bool message, processSwitch, interrupt, error;
    std::optional<std::uint8_t> selector;
  };
  // The process word sits at header offset 76. Its top byte is the entry selector (0xFF reads as
  // none), bits 23 to 20 are message processing, process switch, interrupt enable and system
  // error, bits 18-19 are the privilege level, and the low 16 bits are the task. For example,
  // 0xFE080001 gives selector 254, level 2 from bit 19, and task 1.
  const WordRow words[] = {
      {0xFF000000u, 0, 0, false, false, false, false, std::nullopt},
      {0x00FCFFFFu, 0xFFFF, 3, true, true, true, true, 0},
      {0xFE080001u, 1, 2, false, false, false, false, 254},
      {0x07040000u, 0, 1, false, false, false, false, 7},
      {0x00800000u, 0, 0, true, false, false, false, 0},
      {0x00400000u, 0, 0, false, true, false, false, 0},
      {0x00200000u, 0, 0, false, false, true, false, 0},
      {0x00100000u, 0, 0, false, false, false, true, 0},
  };
  TempDir dir;
  for (const WordRow& row : words) {
    SCOPED_TRACE(row.word);
    ProcessImage image;
    ProcessImage::Put32(image.header, 76, row.word);
    const ProcessFileHeader h = ReadProcessFile(dir.Write("w.process", image.Bytes())).header;
    EXPECT_EQ(h.processWord, row.word);
    EXPECT_EQ(h.taskId, row.task);
    EXPECT_EQ(h.privilegeLevel, row.level);
    EXPECT_EQ(h.messageProcessing, row.message);
    EXPECT_EQ(h.processSwitch, row.processSwitch);
    EXPECT_EQ(h.interruptEnable, row.interrupt);
    EXPECT_EQ(h.systemError, row.error);
    EXPECT_EQ(h.entrySelector, row.selector);
  }

  struct FlagsRow {
    std::uint8_t flags;
    std::uint8_t level;
    const char* type;
    bool interrupts, processSwitching, messages, senders;
  };
  // In an export's flags byte, bits 0-1 give the privilege level and bits 2-3 the entry type (00
  // Interrupt, 01 Procedure, 10 System message, 11 Regular message). Bits 4 to 7 are interrupts,
  // process switching, messages and use of the sender's CPL and task id. For example, 0x89 is
  // level 1, System message, senders only; 300 & 0xFF is 0x2C, which is type 11 with bit 5.
  const FlagsRow flags[] = {
      {0x00, 0, "Interrupt", false, false, false, false},
      {0x7F, 3, "Regular message", true, true, true, false},  // what an empty flags field gives
      {300 & 0xFF, 0, "Regular message", false, true, false, false},
      {0xFF, 3, "Regular message", true, true, true, true},
      {0x06, 2, "Procedure", false, false, false, false},
      {0x89, 1, "System message", false, false, false, true},
  };
  for (const FlagsRow& row : flags) {
    SCOPED_TRACE(int{row.flags});
    ProcessImage image;
    image.AddExport("e", 0, row.flags, 0);
    image.AddObject("o", "");
    // at() fails the test rather than reading from an empty export list.
    const ProcessExportRecord record = ReadProcessFile(dir.Write("f.process", image.Bytes())).exports.at(0);
    EXPECT_EQ(record.flags, row.flags);
    EXPECT_EQ(record.privilegeLevel, row.level);
    EXPECT_EQ(EntryTypeName(record.entryType), row.type);
    EXPECT_EQ(record.interruptsEnabled, row.interrupts);
    EXPECT_EQ(record.processSwitchingEnabled, row.processSwitching);
    EXPECT_EQ(record.messagesEnabled, row.messages);
    EXPECT_EQ(record.useSendersCplAndTaskId, row.senders);
  }
}

TEST(ProcessFileReader, InvalidFilesNameTheFileAndTheFault) {
  // The sample's objects start at 384: "empty" (96 bytes), "code" at 480
  // (128 bytes), "big" at 608 (1088 bytes), ending at 1696.
  struct Row {
    const char* name;
    std::function<void(std::string&)> change;
    const char* expected;
  };
  // The length field is 32 bits, 64 bytes into an object's descriptor, right after its 64-byte
  // name.
  const auto setLength = [](std::size_t objectOffset, std::uint32_t units) {
    return [=](std::string& b) { ProcessImage::Put32(b, objectOffset + 64, units); };
  };
  // Expected texts are matched as substrings, so some rows give only the start of a longer
  // message. Offsets 112 and 114 hold the export and import counts. 480 with 100 units needs 3200
  // bytes, but only 1696-480 = 1216 remain. Cutting 5 bytes leaves big 1083 of its 1088. Ten extra
  // bytes after 1696 are too few for another 72-byte descriptor.
  const Row rows[] = {
      {"empty file", [](std::string& b) { b.clear(); }, "the file has 0 bytes, fewer than the 128 of the header"},
      {"a few bytes", [](std::string& b) { b = "hello"; }, "the file has 5 bytes, fewer than the 128 of the header"},
      {"truncated header", [](std::string& b) { b.resize(100); },
       "the file has 100 bytes, fewer than the 128 of the header"},
      {"wrong magic", [](std::string& b) { b[0] = 'X'; },
       "wrong magic 58 52 4F 43 45 53 53 00, expected 50 52 4F 43 45 53 53 00 (\"PROCESS\")"},
      {"magic without its zero", [](std::string& b) { b[7] = '!'; }, "wrong magic 50 52 4F 43 45 53 53 21"},
      {"export count past the end", [](std::string& b) { ProcessImage::Put16(b, 112, 1000); },
       "the export table of 1000 records of 64 bytes from offset 128 runs past the end of the file (1696 bytes)"},
      {"import count past the end", [](std::string& b) { ProcessImage::Put16(b, 114, 0xFFFF); },
       "the import table of 65535 records of 128 bytes from offset 256 runs past the end of the file (1696 bytes)"},
      {"tables without objects cut short", [](std::string& b) { b.resize(300); },
       "the import table of 1 records of 128 bytes from offset 256 runs past the end of the file (300 bytes)"},
      {"object length 0", setLength(384, 0),
       "object 0 at offset 384 (\"empty\"): its length of 0 units is fewer than the 3 that its descriptor takes"},
      {"object length 2", setLength(480, 2),
       "object 1 at offset 480 (\"code\"): its length of 2 units is fewer than the 3"},
      {"object past the end", setLength(480, 100),
       "object 1 at offset 480 (\"code\"): its length of 100 units (3200 bytes) runs past the end of the file, "
       "which has 1216 bytes from there"},
      {"largest object length", setLength(608, 0xFFFFFFFFu),
       "object 2 at offset 608 (\"big\"): its length of 4294967295 units (137438953440 bytes) runs past the end"},
      {"last object cut short", [](std::string& b) { b.resize(b.size() - 5); },
       "object 2 at offset 608 (\"big\"): its length of 34 units (1088 bytes) runs past the end of the file, "
       "which has 1083 bytes from there"},
      {"bytes after the last object", [](std::string& b) { b += "0123456789"; },
       "object 3 at offset 1696: only 10 bytes are left, fewer than the 72 of a descriptor"},
  };
  TempDir dir;
  const std::string sample = SampleImage().Bytes();
  // The offsets in the rows assume exactly this size.
  ASSERT_EQ(sample.size(), 1696u);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string bytes = sample;
    row.change(bytes);
    const std::string path = dir.Write("bad.process", bytes);
    const std::string message = Message([&] { (void)ReadProcessFile(path); });
    // rfind with position 0 can only match at the start, so this checks that the message begins
    // with the quoted path and the common prefix.
    EXPECT_EQ(message.rfind("\"" + path + "\" is not a valid process file: ", 0), 0u) << message;
    EXPECT_NE(message.find(row.expected), std::string::npos) << message;
  }
}

TEST(ProcessFileReader, EveryTruncationIsCaughtAndOnlyObjectBoundariesAreValid) {
  // Cut the sample at every length: the reader either fails with its error or,
  // exactly at the end of the tables or of an object, reads the objects so far.
  ProcessImage image;
  image.AddExport("main", 0, 0, 0);
  image.AddImport("p", "e");
  image.AddObject("a", "");
  image.AddObject("b", std::string(25, 'b'));
  const std::string sample = image.Bytes();
  // Header 128 + export 64 + import 128 = 320 with no objects. Object a adds 96 (416), and b,
  // 25+72 rounded up to 128, ends at 544.
  const std::map<std::size_t, std::size_t> objectsAtBoundary = {{320, 0}, {416, 1}, {544, 2}};
  ASSERT_EQ(sample.size(), 544u);
  TempDir dir;
  // Every length from 0 to the full size inclusive is tried. Any length off the three boundaries
  // must throw.
  for (std::size_t length = 0; length <= sample.size(); ++length) {
    const std::string path = dir.Write("cut.process", sample.substr(0, length));
    const auto boundary = objectsAtBoundary.find(length);
    if (boundary == objectsAtBoundary.end()) {
      EXPECT_THROW((void)ReadProcessFile(path), VornelError) << length;
    } else {
      EXPECT_EQ(ReadProcessFile(path).objects.size(), boundary->second) << length;
    }
  }
}

TEST(ProcessFileReader, UnreadablePathsAreReportedWithTheReason) {
  // On Windows mkfifo is a stub that fails, so the test is skipped there.
  SKIP_ON_WINDOWS("a FIFO");
  TempDir dir;
  const std::string missing = dir.Path("missing.process");
  // The message is the quoted path followed by the system's text for the error.
  EXPECT_EQ(Message([&] { (void)ReadProcessFile(missing); }),
            "Cannot open file \"" + missing + "\". No such file or directory");
  EXPECT_EQ(Message([&] { (void)ReadProcessFile(dir.Dir()); }),
            "Cannot open file \"" + dir.Dir() + "\". Is a directory");
  // A pipe would block the reader.
  const std::string fifo = dir.Path("pipe.process");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(Message([&] { (void)ReadProcessFile(fifo); }),
            "Cannot open file \"" + fifo + "\". Not a regular file");
}

TEST(ProcessFileReader, OdditiesThatTheWriterNeverMakesAreWarnings) {
  struct Row {
    const char* name;
    std::function<void(ProcessImage&)> change;
    const char* expected;
  };
  // Each change touches one byte. Header 73 is in the reserved word at 72, 78 is bit 16 of the
  // process word at 76, 127 is the last of the 12 reserved bytes from 116, and 60 lies in the name
  // field after "demo" and its zero. Export byte 58 is the object index and 60 starts the entry
  // offset. Import byte 100 is in the entry name field, object byte 68 is the low byte of the
  // little-endian configuration word, and header 79 is the selector.
  const Row rows[] = {
      {"reserved word at 72", [](ProcessImage& i) { i.header[73] = 1; },
       "the reserved field at offset 72 is not zero: 00 01 00 00"},
      {"process word bit 16", [](ProcessImage& i) { i.header[78] = 1; },
       "the reserved bits 16-17 of the process word are not zero"},
      {"reserved bytes at 116", [](ProcessImage& i) { i.header[127] = '\x80'; },
       "the reserved field at offset 116 is not zero: 00 00 00 00 00 00 00 00 00 00 00 80"},
      {"bytes after the process name", [](ProcessImage& i) { i.header[60] = 'x'; },
       "the process name field holds bytes after its terminating zero"},
      {"empty export with data", [](ProcessImage& i) { i.exports[1 * 64 + 60] = 5; },
       "export 1 has no name but its record is not all zero"},
      {"bytes after an export name", [](ProcessImage& i) { i.exports[10] = 'x'; },
       "export 0: the name field holds bytes after its terminating zero"},
      {"bytes after an import name", [](ProcessImage& i) { i.imports[100] = 'x'; },
       "import 0: a name field holds bytes after its terminating zero"},
      {"low bits of the configuration word", [](ProcessImage& i) { i.objects[68] = 1; },
       "object 0 at offset 384 (\"o\"): the low 24 bits of the configuration word are not zero"},
      {"entry selector past the objects", [](ProcessImage& i) { i.header[79] = 3; },
       "the entry selector names object 3 but the file holds 1 objects"},
      {"export object past the objects", [](ProcessImage& i) { i.exports[58] = 1; },
       "export 0 (\"main\") names object 1 but the file holds 1 objects"},
  };
  TempDir dir;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ProcessImage image;
    // The selector goes to 0 because the default selector 1 would warn with only one object; task,
    // level and flags become zero as well.
    ProcessImage::Put32(image.header, 76, 0);  // entry selector 0
    image.AddExport("main", 0, 0, 0);
    image.AddExport("", 0, 0, 0);
    image.AddImport("p", "e");
    image.AddObject("o", "x");
    // The unchanged image must read without warnings, so the single warning each row expects comes
    // from its change alone.
    ASSERT_TRUE(ReadProcessFile(dir.Write("ok.process", image.Bytes())).warnings.empty());
    row.change(image);
    const ProcessFileInfo info = ReadProcessFile(dir.Write("odd.process", image.Bytes()));
    EXPECT_EQ(info.warnings, std::vector<std::string>{row.expected});
    // A warning does not stop the read: the object is still decoded.
    EXPECT_EQ(info.objects.size(), 1u);
  }
}

// A summary looks at the descriptors only, yet checks the layout like a full read.
TEST(ProcessFileSummary, KeepsNamesAndSizesWithoutContents) {
  TempDir dir;
  const std::string path = dir.Write("a.process", BaseImage().Bytes());
  const ProcessFileInfo full = ReadProcessFile(path);
  const ProcessFileInfo summary = ReadProcessFileSummary(path);
  // The summary reports that contents were not scanned.
  EXPECT_FALSE(summary.contentsScanned);
  ASSERT_EQ(summary.objects.size(), full.objects.size());
  for (std::size_t i = 0; i < full.objects.size(); ++i) {
    EXPECT_EQ(summary.objects[i].name, full.objects[i].name);
    EXPECT_EQ(summary.objects[i].lengthBytes, full.objects[i].lengthBytes);
    EXPECT_EQ(summary.objects[i].contentOffset, full.objects[i].contentOffset);
  }
  // BaseImage has one export.
  EXPECT_EQ(summary.exports.size(), 1u);
  std::string cut = BaseImage().Bytes();
  // Cutting 32 bytes leaves the last object short of its stated length, and the summary must catch
  // this without reading contents.
  cut.resize(cut.size() - 32);
  EXPECT_THROW(ReadProcessFileSummary(dir.Write("cut.process", cut)), VornelError);
}

}  // namespace
}  // namespace vornel
