/*
 * Reads and checks a process file front to back, throwing VornelError on anything that stops it
 * and collecting milder oddities as warnings. BoundedFile fixes the file's length at opening and
 * serves every read against it, sending small reads through a read-ahead window.
 * ProcessFileDecoder then reads the header, the export table, the import table and the chain of
 * objects, each found from the length in the descriptor before it, and last checks the object
 * indices. ReadProcessFile also scans each object's contents for its trailing padding;
 * ReadProcessFileSummary stops at the descriptors.
 */
#include "formats/process_file_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "formats/process_file_layout.h"
#include "platform/files.h"
#include "project/entries.h"
#include "text/error.h"

namespace vornel {

namespace {

namespace L = process_layout;

// Widened to 64 bits so that offset sums and count-times-record products below are computed in
// 64-bit arithmetic.
constexpr std::uint64_t kHeaderSize = L::kHeaderSize;
constexpr std::uint64_t kExportRecordSize = L::kExportRecordSize;
constexpr std::uint64_t kImportRecordSize = L::kImportRecordSize;
constexpr std::uint64_t kDescriptorSize = L::kDescriptorSize;
// The descriptor alone takes three units.
constexpr std::uint32_t kMinObjectUnits = (kDescriptorSize + L::kUnitSize - 1) / L::kUnitSize;
// Object contents are scanned in pieces of this size, so a large object costs
// no more memory than a small one.
constexpr std::size_t kScanPieceSize = 64 * 1024;

using Bytes = std::vector<unsigned char>;

// Little-endian: the bytes 0x34 0x12 give 0x1234.
std::uint16_t Le16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Each byte is cast before shifting so the top byte is never shifted as a signed int.
std::uint32_t Le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// True for a size of zero.
bool AllZero(const unsigned char* p, std::size_t size) {
  return std::all_of(p, p + size, [](unsigned char b) { return b == 0; });
}

std::string Dec(std::uint64_t value) { return std::to_string(value); }

// Upper-case byte pairs separated by spaces: {0x0A, 0xFF} gives "0A FF", and no bytes give "".
std::string HexBytes(const unsigned char* p, std::size_t size) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (std::size_t i = 0; i < size; ++i) {
    if (i > 0) text.push_back(' ');
    text.push_back(kDigits[p[i] >> 4]);
    text.push_back(kDigits[p[i] & 0x0F]);
  }
  return text;
}

// A fixed-size name field: the bytes up to the first zero. The writer
// zero-fills the rest, so anything else after that zero is worth a warning.
struct NameField {
  std::string text;
  bool junkAfterZero = false;
};

// A field with no zero byte becomes text in full, with junkAfterZero false; for the bytes 'A' 'B'
// 0 0 'X' the text is "AB" and junkAfterZero is true.
NameField ReadNameField(const unsigned char* p, std::size_t size) {
  const unsigned char* end = std::find(p, p + size, 0);
  NameField field;
  field.text.assign(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p));
  if (end != p + size) field.junkAfterZero = !AllZero(end, static_cast<std::size_t>(p + size - end));
  return field;
}

[[noreturn]] void ThrowCannotOpen(const std::string& path, const std::string& reason) {
  throw OpenFileError(path, reason);
}

[[noreturn]] void ThrowInvalid(const std::string& path, const std::string& what) {
  throw VornelError(FormatMessage("\"%s\" is not a valid process file: %s", {path, what}));
}

// A regular file opened for reading whose every read is checked against the
// length measured at opening.
class BoundedFile {
 public:
  // The length is taken once here; every later range check uses it, not the file's current length.
  explicit BoundedFile(const std::string& path) : m_path(path), m_file(OpenForReadingSized(path)) {}

  std::uint64_t Size() const { return m_file.size; }

  // Callers check the range against Size() first; a file that shrinks
  // meanwhile still gives an error here, never a short buffer.
  void Read(std::uint64_t offset, unsigned char* dest, std::size_t size) {
    // An empty table has no buffer to copy into.
    if (size == 0) return;
    // Written as a subtraction so offset + size cannot wrap: with a 100-byte file, offset 90 and
    // size 20 fail because 20 > 10, reporting offset 110.
    if (offset > m_file.size || size > m_file.size - offset) ThrowShort(offset + size);
    // A small read (a descriptor) comes from the window read ahead: the
    // descriptors of small objects lie close together, so one read takes many.
    if (size <= kSmallRead && (InWindow(offset, size) || (FillWindow(offset) && InWindow(offset, size)))) {
      // Counts reads served by the current window; FillWindow uses the count to choose the next
      // window's size.
      ++m_windowReads;
      std::memcpy(dest, m_window.data() + (offset - m_windowStart), size);
      return;
    }
    // A read above kSmallRead, or one the window could not serve, goes straight to the file; a
    // short count means the file shrank since it was opened.
    const std::ptrdiff_t n = ReadAt(m_file.fd.Get(), offset, dest, size);
    if (n < 0) ThrowCannotOpen(m_path, std::strerror(errno));
    if (static_cast<std::size_t>(n) != size) ThrowShort(offset + size);
  }

  // The allocating form, used for the header, the tables and the content pieces.
  Bytes Read(std::uint64_t offset, std::size_t size) {
    Bytes bytes(size);
    Read(offset, bytes.data(), size);
    return bytes;
  }

 private:
  [[noreturn]] void ThrowShort(std::uint64_t needed) {
    ThrowInvalid(m_path, "it ends before offset " + Dec(needed) + " (did it change while it was read?)");
  }

  // Reads up to this size use the window; the window ranges from this size to kMaxWindow.
  static constexpr std::size_t kSmallRead = 512;
  static constexpr std::size_t kMaxWindow = 64 * 1024;

  // The second test keeps the last subtraction from wrapping; an empty window holds no read of one
  // byte or more.
  bool InWindow(std::uint64_t offset, std::size_t size) const {
    return offset >= m_windowStart && offset - m_windowStart <= m_window.size() &&
           size <= m_window.size() - (offset - m_windowStart);
  }

  // False when the read fails: the exact read then says why.
  bool FillWindow(std::uint64_t offset) {
    // Grows while windows serve several reads, shrinks while they serve one
    // (large objects between the descriptors), so no read copies much in vain.
    m_windowSize = m_windowReads > 1 ? std::min(kMaxWindow, 2 * m_windowSize) : std::max(kSmallRead, m_windowSize / 2);
    // With the starting count of 2 the first fill doubles 4096 to 8192; a window that then serves
    // one read halves the next, never below 512.
    m_windowReads = 0;
    // Read has already checked that offset lies before the end, so the window is at least one byte
    // and stops at the end of the file.
    m_window.resize(static_cast<std::size_t>(std::min<std::uint64_t>(m_windowSize, m_file.size - offset)));
    const std::ptrdiff_t n = ReadAt(m_file.fd.Get(), offset, m_window.data(), m_window.size());
    // On failure the window is left empty, so InWindow fails and the exact read reports errno; a
    // window cut short just fails InWindow.
    m_window.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    m_windowStart = offset;
    return n >= 0;
  }

  std::string m_path;
  OpenedFile m_file;
  std::vector<unsigned char> m_window;
  std::uint64_t m_windowStart = 0;
  std::size_t m_windowSize = 4096;
  std::size_t m_windowReads = 2;  // the first window grows
};

class ProcessFileDecoder {
 public:
  ProcessFileDecoder(const std::string& path, bool scanContents) : m_file(path) {
    m_info.contentsScanned = scanContents;
    m_info.path = path;
    m_info.fileLength = m_file.Size();
  }

  // The steps must run in this order: ReadImports sets m_objectsOffset for ReadObjects, and
  // CheckObjectIndices needs the objects counted. m_info is moved out, so each decoder decodes
  // once.
  ProcessFileInfo Decode() {
    ReadHeader();
    ReadExports();
    ReadImports();
    ReadObjects();
    CheckObjectIndices();
    return std::move(m_info);
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const { ThrowInvalid(m_info.path, what); }
  void Warn(std::string what) { m_info.warnings.push_back(std::move(what)); }

  // The magic is checked before the length, so a short file with the wrong magic is reported for
  // its magic; a file under 8 bytes gets only the length message.
  void ReadHeader() {
    const std::uint64_t size = m_file.Size();
    if (size >= L::kMagicSize) {
      unsigned char magic[L::kMagicSize];
      m_file.Read(L::kMagicOffset, magic, sizeof magic);
      if (std::memcmp(magic, L::kMagic, L::kMagicSize) != 0)
        Fail("wrong magic " + HexBytes(magic, sizeof magic) + ", expected " + HexBytes(L::kMagic, L::kMagicSize) +
             " (\"PROCESS\")");
    }
    if (size < kHeaderSize)
      Fail("the file has " + Dec(size) + " bytes, fewer than the " + Dec(kHeaderSize) + " of the header");

    const Bytes h = m_file.Read(0, kHeaderSize);
    ProcessFileHeader& header = m_info.header;
    header.magic = ReadNameField(h.data() + L::kMagicOffset, L::kMagicSize).text;
    const NameField name = ReadNameField(h.data() + L::kNameOffset, L::kNameSize);
    header.processName = name.text;
    if (name.junkAfterZero) Warn("the process name field holds bytes after its terminating zero");
    if (!AllZero(h.data() + L::kReservedOffset, L::kReservedSize))
      Warn("the reserved field at offset " + Dec(L::kReservedOffset) +
           " is not zero: " + HexBytes(h.data() + L::kReservedOffset, L::kReservedSize));

    // For the word 0xFF9C1234: task ID 0x1234, reserved bits zero, privilege level 3, message
    // processing and system error set, and a selector of 0xFF, so none.
    const std::uint32_t word = Le32(h.data() + L::kProcessWordOffset);
    header.processWord = word;
    header.taskId = static_cast<std::uint16_t>(word & L::kTaskIdMask);
    if ((word & L::kReservedWordBits) != 0) Warn("the reserved bits 16-17 of the process word are not zero");
    header.privilegeLevel = static_cast<std::uint8_t>((word >> L::kPrivilegeLevelShift) & 3u);
    header.messageProcessing = (word & L::ProcessFlagBit(0)) != 0;
    header.processSwitch = (word & L::ProcessFlagBit(1)) != 0;
    header.interruptEnable = (word & L::ProcessFlagBit(2)) != 0;
    header.systemError = (word & L::ProcessFlagBit(3)) != 0;
    const auto selector = static_cast<std::uint8_t>(word >> L::kSelectorShift);
    if (selector != L::kNoSelector) header.entrySelector = selector;

    header.entryOffset = Le32(h.data() + L::kEntryOffsetOffset);
    header.maxMemoryUnits = Le32(h.data() + L::kMaxMemoryOffset);
    // Computed in 64 bits: 0xFFFFFFFF units times 32 does not fit in 32.
    header.maxMemoryBytes = std::uint64_t{header.maxMemoryUnits} * L::kUnitSize;
    header.maxObjects = Le32(h.data() + L::kMaxObjectsOffset);
    header.systemStackBytes = Le32(h.data() + L::kSystemStackOffset);
    header.timerUnits = Le32(h.data() + L::kTimerOffset);
    header.systemQueueLength = Le16(h.data() + L::kSystemQueueOffset);
    header.regularQueueLength = Le16(h.data() + L::kRegularQueueOffset);
    for (std::size_t level = 0; level < 4; ++level) {
      header.stackUnits[level] = Le16(h.data() + L::kStacksOffset + 2 * level);
      // At most 65535 times 32, which is 2,097,120 bytes and fits in 32 bits.
      header.stackBytes[level] = std::uint32_t{header.stackUnits[level]} * static_cast<std::uint32_t>(L::kUnitSize);
    }
    header.exportCount = Le16(h.data() + L::kExportCountOffset);
    header.importCount = Le16(h.data() + L::kImportCountOffset);
    if (!AllZero(h.data() + L::kTailOffset, L::kTailSize))
      Warn("the reserved field at offset " + Dec(L::kTailOffset) +
           " is not zero: " + HexBytes(h.data() + L::kTailOffset, L::kTailSize));
  }

  // Reads a table of count records after `offset`; fails when it runs past the end.
  Bytes ReadTable(std::uint64_t offset, std::uint64_t count, std::uint64_t recordSize, const char* what) {
    // With 16-bit counts and records of at most 128 bytes the end stays far below 2^64, and after
    // the check the size also fits a size_t.
    const std::uint64_t end = offset + count * recordSize;
    if (end > m_file.Size())
      Fail("the " + std::string(what) + " table of " + Dec(count) + " records of " + Dec(recordSize) +
           " bytes from offset " + Dec(offset) + " runs past the end of the file (" + Dec(m_file.Size()) +
           " bytes)");
    return m_file.Read(offset, static_cast<std::size_t>(end - offset));
  }

  void ReadExports() {
    const std::uint64_t count = m_info.header.exportCount;
    const Bytes table = ReadTable(kHeaderSize, count, kExportRecordSize, "export");
    for (std::size_t i = 0; i < count; ++i) {
      const unsigned char* r = table.data() + i * kExportRecordSize;
      ProcessExportRecord record;
      record.fileOffset = kHeaderSize + i * kExportRecordSize;
      const NameField name = ReadNameField(r, L::kExportNameSize);
      record.name = name.text;
      // Any byte is accepted here; CheckObjectIndices compares it with the number of objects
      // later.
      record.objectIndex = r[L::kExportObjectOffset];
      record.flags = r[L::kExportFlagsOffset];
      const EntryFlags flags = DecodeEntryFlags(record.flags);
      record.privilegeLevel = static_cast<std::uint8_t>(flags.plIndex);
      record.entryType = static_cast<std::uint8_t>(flags.typeIndex);
      record.interruptsEnabled = flags.boxes[0];
      record.processSwitchingEnabled = flags.boxes[1];
      record.messagesEnabled = flags.boxes[2];
      record.useSendersCplAndTaskId = flags.boxes[3];
      record.entryOffset = Le32(r + L::kExportEntryOffset);
      // An entry without a name is written as 64 zero bytes.
      if (record.name.empty() && !AllZero(r, kExportRecordSize))
        Warn("export " + Dec(i) + " has no name but its record is not all zero");
      else if (name.junkAfterZero)
        Warn("export " + Dec(i) + ": the name field holds bytes after its terminating zero");
      m_info.exports.push_back(std::move(record));
    }
  }

  void ReadImports() {
    // The import table starts right after the exports: three exports put it at 128 + 3 × 64 = 320.
    const std::uint64_t offset = kHeaderSize + m_info.header.exportCount * kExportRecordSize;
    const std::uint64_t count = m_info.header.importCount;
    const Bytes table = ReadTable(offset, count, kImportRecordSize, "import");
    for (std::size_t i = 0; i < count; ++i) {
      const unsigned char* r = table.data() + i * kImportRecordSize;
      ProcessImportRecord record;
      record.fileOffset = offset + i * kImportRecordSize;
      const NameField processName = ReadNameField(r, L::kImportNameSize);
      const NameField entryName = ReadNameField(r + L::kImportEntryNameOffset, L::kImportNameSize);
      record.processName = processName.text;
      record.entryName = entryName.text;
      if (processName.junkAfterZero || entryName.junkAfterZero)
        Warn("import " + Dec(i) + ": a name field holds bytes after its terminating zero");
      m_info.imports.push_back(std::move(record));
    }
    // The objects start right after the last import record.
    m_objectsOffset = offset + count * kImportRecordSize;
  }

  void ReadObjects() {
    const std::uint64_t size = m_file.Size();
    std::uint64_t offset = m_objectsOffset;
    // Each pass takes at least one descriptor's worth, so the loop ends.
    while (offset < size) {
      const std::size_t index = m_info.objects.size();
      const std::string where = "object " + Dec(index) + " at offset " + Dec(offset);
      const std::uint64_t left = size - offset;
      if (left < kDescriptorSize)
        Fail(where + ": only " + Dec(left) + " bytes are left, fewer than the " + Dec(kDescriptorSize) +
             " of a descriptor");

      unsigned char d[kDescriptorSize];
      m_file.Read(offset, d, sizeof d);
      ProcessObject object;
      object.fileOffset = offset;
      const NameField name = ReadNameField(d, L::kObjectNameSize);
      object.name = name.text;
      // The length counts the descriptor too: 5 units are 160 bytes, of which the descriptor and
      // the contents with padding share all 160.
      object.lengthUnits = Le32(d + L::kDescriptorLengthOffset);
      object.lengthBytes = std::uint64_t{object.lengthUnits} * L::kUnitSize;
      object.configurationWord = Le32(d + L::kDescriptorConfigOffset);
      object.configurationIndex = static_cast<std::uint8_t>(object.configurationWord >> L::kConfigIndexShift);

      const std::string named = where + " (\"" + object.name + "\")";
      // Besides rejecting a descriptor longer than its object, this keeps every object at least
      // three units long, so the offset always advances.
      if (object.lengthUnits < kMinObjectUnits)
        Fail(named + ": its length of " + Dec(object.lengthUnits) + " units is fewer than the " +
             Dec(kMinObjectUnits) + " that its descriptor takes");
      // Because the length fits in what is left, the offset after adding it never passes the end
      // of the file.
      if (object.lengthBytes > left)
        Fail(named + ": its length of " + Dec(object.lengthUnits) + " units (" + Dec(object.lengthBytes) +
             " bytes) runs past the end of the file, which has " + Dec(left) + " bytes from there");
      if (name.junkAfterZero) Warn(named + ": the name field holds bytes after its terminating zero");
      if ((object.configurationWord & ((1u << L::kConfigIndexShift) - 1)) != 0)
        Warn(named + ": the low 24 bits of the configuration word are not zero");

      object.contentOffset = offset + kDescriptorSize;
      if (m_info.contentsScanned) ScanContents(object);
      m_info.objects.push_back(std::move(object));
      offset += m_info.objects.back().lengthBytes;
    }
  }

  // Finds where the trailing run of 0xFF starts by reading backwards from the
  // end of the object's area; usually that is one piece.
  void ScanContents(ProcessObject& object) {
    // Never negative: the length was checked to cover at least the descriptor's units.
    const std::uint64_t area = object.lengthBytes - kDescriptorSize;
    // Up to 16 bytes from the start of the area, which can include padding bytes when the contents
    // are shorter.
    const auto headSize = static_cast<std::size_t>(std::min<std::uint64_t>(area, kObjectContentHeadSize));
    const Bytes head = m_file.Read(object.contentOffset, headSize);
    object.contentHead.assign(head.begin(), head.end());

    std::uint64_t end = area;
    object.contentLength = 0;
    // Pieces are read from the end toward the start; a 200-byte area whose last byte other than
    // 0xFF is at index 149 gives a contentLength of 150 from the first piece.
    while (end > 0) {
      const auto pieceSize = static_cast<std::size_t>(std::min<std::uint64_t>(end, kScanPieceSize));
      const std::uint64_t start = end - pieceSize;
      m_piece.resize(pieceSize);
      m_file.Read(object.contentOffset + start, m_piece.data(), pieceSize);
      const auto last = std::find_if(m_piece.rbegin(), m_piece.rend(), [](unsigned char b) { return b != L::kPadding; });
      if (last != m_piece.rend()) {
        object.contentLength = start + static_cast<std::uint64_t>(m_piece.rend() - last);
        break;
      }
      end = start;
    }
    // An area of nothing but 0xFF gives a contentLength of 0 and the whole area as padding.
    object.paddingLength = area - object.contentLength;
    // The writer gives a file of S bytes ((S + 71) / 32) + 1 units, so S lies
    // between 32 L - 103 and 32 L - 72, and is never less than the contents seen.
    constexpr std::uint64_t kMostUnused = L::kDescriptorSize + L::kUnitSize - 1;
    // Clamped at zero, since 32 L - 103 would be negative for a length of three units.
    const std::uint64_t shortest = object.lengthBytes > kMostUnused ? object.lengthBytes - kMostUnused : 0;
    object.fileSizeMin = std::max(shortest, object.contentLength);
    // The largest size is the whole area, when the contents filled every byte after the
    // descriptor.
    object.fileSizeMax = area;
  }

  // Indices count the project's objects, a skipped one included, so a value
  // past the objects in the file is possible but worth pointing out.
  void CheckObjectIndices() {
    // Exports without a name are left out of the check; their all-zero record would name object 0.
    const std::size_t count = m_info.objects.size();
    const auto& selector = m_info.header.entrySelector;
    if (selector && *selector >= count)
      Warn("the entry selector names object " + Dec(*selector) + " but the file holds " + Dec(count) + " objects");
    for (std::size_t i = 0; i < m_info.exports.size(); ++i) {
      const ProcessExportRecord& record = m_info.exports[i];
      if (!record.name.empty() && record.objectIndex >= count)
        Warn("export " + Dec(i) + " (\"" + record.name + "\") names object " + Dec(record.objectIndex) +
             " but the file holds " + Dec(count) + " objects");
    }
  }

  BoundedFile m_file;
  ProcessFileInfo m_info;
  std::uint64_t m_objectsOffset = 0;
  // Reused for every piece of every object, so the scan allocates at most one piece.
  Bytes m_piece;
};

}  // namespace

// Only bits 0 and 1 of the value are used, so any byte picks one of the four names.
std::string_view EntryTypeName(std::uint8_t entryType) {
  return process_layout::kEntryTypeNames[entryType & 3u];
}

// A temporary decoder per call; any error opening or reading the file propagates to the caller.
ProcessFileInfo ReadProcessFile(const std::string& path) { return ProcessFileDecoder(path, true).Decode(); }

ProcessFileInfo ReadProcessFileSummary(const std::string& path) { return ProcessFileDecoder(path, false).Decode(); }

}  // namespace vornel
