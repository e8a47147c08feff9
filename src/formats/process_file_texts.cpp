/*
 * Turns the packed boolean fields of a process file into short text: both flag forms and the
 * export permissions share one joiner over four names, and timer units become decimal
 * microseconds.
 */
#include "formats/process_file_texts.h"

#include <string_view>

#include "formats/process_file_layout.h"
#include "formats/process_file_reader.h"
#include "project/process_settings.h"

namespace vornel {

namespace {

static_assert(std::size(process_layout::kProcessFlagNames) == kFlagCount);

std::string JoinedNames(const std::array<bool, 4>& on, const std::string_view (&names)[4]) {
  std::string text;
  // Only the set items are joined, in item order, so {false, true, false, true} gives the second
  // and fourth names.
  for (std::size_t i = 0; i < on.size(); ++i) {
    if (!on[i]) continue;
    if (!text.empty()) text += ", ";
    text += names[i];
  }
  return text.empty() ? "none" : text;
}

}  // namespace

std::string ProcessFlagsText(const std::array<bool, 4>& flags) {
  return JoinedNames(flags, process_layout::kProcessFlagNames);
}

std::string ProcessFlagsText(const ProcessFileHeader& h) {
  return ProcessFlagsText({h.messageProcessing, h.processSwitch, h.interruptEnable, h.systemError});
}

std::string PermissionsText(const ProcessExportRecord& r) {
  return JoinedNames({r.interruptsEnabled, r.processSwitchingEnabled, r.messagesEnabled, r.useSendersCplAndTaskId},
                     process_layout::kPermissionNames);
}

std::string TimerMicroseconds(std::uint32_t units) {
  std::string text = std::to_string(units / 5);
  // A unit is a fifth of a microsecond, so the remainder 0 to 4 doubled is the one exact tenths
  // digit: 62 units give "12.4".
  if (units % 5 != 0) text += "." + std::to_string((units % 5) * 2);
  return text;
}

}  // namespace vornel
