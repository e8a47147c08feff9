#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornel {

// The header of a process file, with every packed field taken apart.
struct ProcessFileHeader {
  std::string magic;        // the magic field up to its first zero byte
  std::string processName;  // up to the first zero byte, at most 64 bytes
  std::uint32_t processWord = 0;
  std::uint16_t taskId = 0;          // process word bits 0-15
  std::uint8_t privilegeLevel = 0;   // bits 18-19
  bool messageProcessing = false;    // bit 23
  bool processSwitch = false;        // bit 22
  bool interruptEnable = false;      // bit 21
  bool systemError = false;          // bit 20
  std::optional<std::uint8_t> entrySelector;  // bits 24-31; none when all ones
  std::uint32_t entryOffset = 0;
  std::uint32_t maxMemoryUnits = 0;  // 32-byte units
  std::uint64_t maxMemoryBytes = 0;
  std::uint32_t maxObjects = 0;
  std::uint32_t systemStackBytes = 0;
  std::uint32_t timerUnits = 0;      // units of 0.2 microseconds
  std::uint16_t systemQueueLength = 0;
  std::uint16_t regularQueueLength = 0;
  std::array<std::uint16_t, 4> stackUnits{};  // CPL0 to CPL3, 32-byte units
  std::array<std::uint32_t, 4> stackBytes{};
  std::uint16_t exportCount = 0;
  std::uint16_t importCount = 0;
};

struct ProcessExportRecord {
  std::uint64_t fileOffset = 0;
  std::string name;  // empty for an all-zero record
  std::uint8_t objectIndex = 0;
  std::uint8_t flags = 0;
  std::uint8_t privilegeLevel = 0;   // flags bits 0-1
  std::uint8_t entryType = 0;        // flags bits 2-3, see EntryTypeName
  bool interruptsEnabled = false;    // bit 4
  bool processSwitchingEnabled = false;  // bit 5
  bool messagesEnabled = false;      // bit 6
  bool useSendersCplAndTaskId = false;   // bit 7
  std::uint32_t entryOffset = 0;
};

struct ProcessImportRecord {
  std::uint64_t fileOffset = 0;
  std::string processName;
  std::string entryName;
};

struct ProcessObject {
  std::uint64_t fileOffset = 0;  // of the descriptor
  std::string name;
  std::uint32_t lengthUnits = 0;  // descriptor included
  std::uint64_t lengthBytes = 0;
  std::uint32_t configurationWord = 0;
  std::uint8_t configurationIndex = 0;  // top 8 bits of the configuration word
  std::uint64_t contentOffset = 0;
  // The bytes after the descriptor before the trailing run of 0xFF. The size of
  // the object's file is not stored: contents that ended in 0xFF bytes cannot be
  // told from the padding, so only a range for it follows from the length.
  std::uint64_t contentLength = 0;
  std::uint64_t paddingLength = 0;
  std::uint64_t fileSizeMin = 0;
  std::uint64_t fileSizeMax = 0;
  std::string contentHead;  // the first bytes of the contents, for a preview
};

struct ProcessFileInfo {
  std::string path;
  std::uint64_t fileLength = 0;
  ProcessFileHeader header;
  std::vector<ProcessExportRecord> exports;
  std::vector<ProcessImportRecord> imports;
  std::vector<ProcessObject> objects;
  // Oddities that do not stop the file from being read: reserved fields that
  // are not zero, bytes after a name's terminating zero, indices past the objects.
  std::vector<std::string> warnings;
  // False for a summary: the objects' contents were not looked at, so their
  // contentLength, paddingLength, fileSize range and contentHead are unset.
  bool contentsScanned = true;
};

// How many bytes of each object's contents ProcessObject::contentHead keeps.
inline constexpr std::size_t kObjectContentHeadSize = 16;

// "Interrupt", "Procedure", "System message" or "Regular message" for bits 2-3
// of an entry flags byte.
std::string_view EntryTypeName(std::uint8_t entryType);

// Reads and checks a whole process file. Object contents are scanned in pieces
// and never held whole. Throws VornelError naming the file when it cannot be
// read or is not a valid process file.
ProcessFileInfo ReadProcessFile(const std::string& path);

// The same checks of the header, the tables and the descriptors, without
// looking at any object's contents: a few bytes per object, whatever their
// size. What is kept of a process file before a build replaces it.
ProcessFileInfo ReadProcessFileSummary(const std::string& path);

}  // namespace vornel
