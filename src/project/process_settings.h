#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vornel {

// Range and step of a spin field.
struct SpinRange {
  int min;
  int max;
  int step;
};

inline constexpr SpinRange kCplRange{0, 3, 1};
inline constexpr SpinRange kQueueRange{8, 1024, 1};
inline constexpr SpinRange kStackRange{1024, 1048576, 32};

// A spin field's value: its text as an integer, the minimum when it is not
// one. Not clamped: a value typed out of range reads as typed.
int SpinValue(const std::string& text, SpinRange range);
// The text of a value put into a spin field by the program: clamped.
std::string SpinText(long long value, SpinRange range);
// The text after the user leaves a spin field: clamped if it is an integer.
std::string SpinFixup(const std::string& text, SpinRange range);
// The text after one step up (+1) or down (-1), kept within the range.
std::string SpinStep(const std::string& text, SpinRange range, int steps);

inline constexpr int kFlagCount = 4;

// The sixteen process settings as the settings panel holds them: texts, spin
// texts, the flags and the entry point selector's position.
struct ProcessSettings {
  std::string processName = "0";
  std::string cpl = "0";
  std::string taskId;
  // "Message processing", "Process switch", "Interrupt enable", "System error".
  std::array<bool, kFlagCount> flags{};
  int entrySelector = -1;
  std::string entryOffset;
  std::string maxMemory;
  std::string maxObjects;
  std::string systemStack;
  std::string timer;
  std::string systemQueue = "8";
  std::string regularQueue = "8";
  std::array<std::string, 4> stacks{"1024", "1024", "1024", "1024"};

  bool operator==(const ProcessSettings&) const = default;

  // Fallbacks of the decimal fields, equal to their new-project values.
  static constexpr std::int32_t kMaxMemoryDefault = 1073741824;
  static constexpr std::int32_t kMaxObjectsDefault = 1024;
  static constexpr std::int32_t kSystemStackDefault = 8192;
  static constexpr std::int32_t kTimerDefault = 1000;

  int CplValue() const { return SpinValue(cpl, kCplRange); }
  int SystemQueueValue() const { return SpinValue(systemQueue, kQueueRange); }
  int RegularQueueValue() const { return SpinValue(regularQueue, kQueueRange); }
  int StackValue(int level) const { return SpinValue(stacks[static_cast<std::size_t>(level)], kStackRange); }
  std::uint64_t TaskIdValue() const;
  std::uint64_t EntryOffsetValue() const;

  // Lenient readings (process file).
  std::int32_t MaxMemoryOr() const;
  std::int32_t MaxObjectsOr() const;
  std::int32_t SystemStackOr() const;
  std::int32_t TimerOr() const;
};

// The new-project values for the name N; privilege level, queues and stack
// sizes keep their values.
void ResetProcessSettings(ProcessSettings& settings, const std::string& name);

}  // namespace vornel
