#pragma once

// Where everything stands in a process file: the one description of the
// format that the writer, the reader and the panels share. All numbers are
// little-endian; names are zero-padded and have no terminating zero when they
// fill their field.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "project/object_slots.h"

namespace vornel::process_layout {

// Lengths of objects and memory sizes are counted in units of 32 bytes; the
// unit is declared beside ObjectDescriptor, where the session uses it too.
using vornel::kUnitShift;
using vornel::kUnitSize;

// The header, at offset 0.
inline constexpr std::size_t kHeaderSize = 128;
inline constexpr std::size_t kMagicOffset = 0;
inline constexpr std::size_t kMagicSize = 8;
inline constexpr unsigned char kMagic[kMagicSize] = {'P', 'R', 'O', 'C', 'E', 'S', 'S', 0};
inline constexpr std::size_t kNameOffset = 8;
inline constexpr std::size_t kNameSize = 64;
inline constexpr std::size_t kReservedOffset = 72;  // 4 zero bytes
inline constexpr std::size_t kReservedSize = 4;
inline constexpr std::size_t kProcessWordOffset = 76;
inline constexpr std::size_t kEntryOffsetOffset = 80;
inline constexpr std::size_t kMaxMemoryOffset = 84;  // in units
inline constexpr std::size_t kMaxObjectsOffset = 88;
inline constexpr std::size_t kSystemStackOffset = 92;  // in bytes
inline constexpr std::size_t kTimerOffset = 96;  // in units of 0.2 microseconds
inline constexpr std::size_t kSystemQueueOffset = 100;  // 16 bits
inline constexpr std::size_t kRegularQueueOffset = 102;  // 16 bits
inline constexpr std::size_t kStacksOffset = 104;  // four 16-bit sizes in units, CPL0 to CPL3
inline constexpr std::size_t kExportCountOffset = 112;  // 16 bits
inline constexpr std::size_t kImportCountOffset = 114;  // 16 bits
inline constexpr std::size_t kTailOffset = 116;  // zero bytes up to the end of the header
inline constexpr std::size_t kTailSize = kHeaderSize - kTailOffset;

// The process word: task ID in bits 0-15, bits 16-17 reserved, the privilege
// level in bits 18-19, the four process flags in bits 20-23 (flag item 0,
// "Message processing", the highest), the entry selector in bits 24-31 (all
// ones: none).
inline constexpr std::uint32_t kTaskIdMask = 0xFFFFu;
inline constexpr std::uint32_t kReservedWordBits = 0x30000u;
inline constexpr unsigned kPrivilegeLevelShift = 18;
inline constexpr unsigned kSelectorShift = 24;
inline constexpr std::uint8_t kNoSelector = 0xFF;
constexpr std::uint32_t ProcessFlagBit(std::size_t flagItem) { return 1u << (23 - flagItem); }

// The export table follows the header: one record per entry, all zero for an
// entry without a name. Its flags byte is taken apart by DecodeEntryFlags.
inline constexpr std::size_t kExportRecordSize = 64;
inline constexpr std::size_t kExportNameSize = 58;
inline constexpr std::size_t kExportObjectOffset = 58;
inline constexpr std::size_t kExportFlagsOffset = 59;
inline constexpr std::size_t kExportEntryOffset = 60;

// The import table follows the export table: process name, then entry name.
inline constexpr std::size_t kImportRecordSize = 128;
inline constexpr std::size_t kImportNameSize = 64;
inline constexpr std::size_t kImportEntryNameOffset = 64;

// The objects follow the import table, each a descriptor (ObjectDescriptor:
// name, length in units with the descriptor, configuration word with its
// index in the top 8 bits), its contents and 0xFF padding to a whole unit.
inline constexpr std::size_t kDescriptorSize = ObjectDescriptor::kSize;
inline constexpr std::size_t kObjectNameSize = ObjectDescriptor::kNameSize;
inline constexpr std::size_t kDescriptorLengthOffset = ObjectDescriptor::kLengthOffset;
inline constexpr std::size_t kDescriptorConfigOffset = ObjectDescriptor::kConfigOffset;
inline constexpr unsigned kConfigIndexShift = ObjectDescriptor::kConfigIndexShift;
inline constexpr unsigned char kPadding = 0xFF;

// The names of the entry types, bits 2-3 of an entry flags byte.
inline constexpr std::string_view kEntryTypeNames[4] = {"Interrupt", "Procedure", "System message",
                                                        "Regular message"};

// The names of the process flags, flag item 0 (bit 23) first: the settings
// panel's items and every text that shows a process word.
inline constexpr std::string_view kProcessFlagNames[4] = {"Message processing", "Process switch",
                                                          "Interrupt enable", "System error"};

// The names of the permissions of an exported entry, flags bits 4 to 7.
inline constexpr std::string_view kPermissionNames[4] = {"Interrupts enabled", "Process switching enabled",
                                                         "Messages enabled", "Use senders CPL & TaskID"};

}  // namespace vornel::process_layout
