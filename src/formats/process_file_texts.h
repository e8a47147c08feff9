#pragma once

// The process file's packed fields as text, worded once for `vornel inspect`,
// `vornel diff`, `vornel tree` and the image view. The names themselves are in
// process_file_layout.h.

#include <array>
#include <cstdint>
#include <string>

namespace vornel {

struct ProcessFileHeader;
struct ProcessExportRecord;

// The names of the process flags that are on, flag item 0 first, joined by
// ", "; "none" when none is.
std::string ProcessFlagsText(const std::array<bool, 4>& flags);
std::string ProcessFlagsText(const ProcessFileHeader& header);
// The permissions of an exported entry, worded as ProcessFlagsText words the flags.
std::string PermissionsText(const ProcessExportRecord& record);

// The timer's units of 0.2 microseconds in microseconds: "12", or "12.4" when
// not whole (one decimal is always exact).
std::string TimerMicroseconds(std::uint32_t units);

}  // namespace vornel
