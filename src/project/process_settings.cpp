/*
 * Turns spin-field texts into values and clamped texts, and reads or resets the texts of the
 * process settings with their fallbacks.
 */
#include "project/process_settings.h"

#include <algorithm>

#include "text/integer_text.h"

namespace vornel {

int SpinValue(const std::string& text, SpinRange range) { return StrToIntDef(text, range.min); }

std::string SpinText(long long value, SpinRange range) {
  return std::to_string(std::clamp<long long>(value, range.min, range.max));
}

std::string SpinFixup(const std::string& text, SpinRange range) {
  const auto value = ParseInteger(text);
  // Text that is not an integer is left as typed.
  return value ? SpinText(*value, range) : text;
}

std::string SpinStep(const std::string& text, SpinRange range, int steps) {
  // Summed as long long, so the step cannot overflow int before the clamp: stack text "1048570"
  // one step up gives 1048602, which is shown as 1048576.
  return SpinText(static_cast<long long>(SpinValue(text, range)) + static_cast<long long>(steps) * range.step, range);
}

std::uint64_t ProcessSettings::TaskIdValue() const { return HexToInt64(taskId); }
std::uint64_t ProcessSettings::EntryOffsetValue() const { return HexToInt64(entryOffset); }

std::int32_t ProcessSettings::MaxMemoryOr() const { return StrToIntDef(maxMemory, kMaxMemoryDefault); }
std::int32_t ProcessSettings::MaxObjectsOr() const { return StrToIntDef(maxObjects, kMaxObjectsDefault); }
std::int32_t ProcessSettings::SystemStackOr() const { return StrToIntDef(systemStack, kSystemStackDefault); }
std::int32_t ProcessSettings::TimerOr() const { return StrToIntDef(timer, kTimerDefault); }

void ResetProcessSettings(ProcessSettings& settings, const std::string& name) {
  // Sets all four flags. The privilege level, the queues, the stacks and the entry point selector
  // keep their values.
  settings.flags.fill(true);
  settings.processName = name;
  settings.taskId = "0";
  settings.entryOffset = "0";
  settings.maxMemory = std::to_string(ProcessSettings::kMaxMemoryDefault);
  settings.maxObjects = std::to_string(ProcessSettings::kMaxObjectsDefault);
  settings.systemStack = std::to_string(ProcessSettings::kSystemStackDefault);
  settings.timer = std::to_string(ProcessSettings::kTimerDefault);
}

}  // namespace vornel
