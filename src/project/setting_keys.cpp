/*
 * Sets one process setting or build option from a key name and a text value, returning an error
 * message or an empty string. A table maps each process-setting key to its panel label, its form
 * and where the value goes. SetProjectKey matches keys without regard to case, sends table keys to
 * SetProcessSetting and handles the build-option keys itself. Each path checks the whole value
 * before it changes the workspace, so a refused value leaves everything as it was.
 */
#include "project/setting_keys.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/paths.h"
#include "project/workspace.h"
#include "text/error.h"
#include "text/integer_text.h"

namespace vornel {

namespace {

bool SameKey(std::string_view a, std::string_view b) {
  // Equality ignores case: the lengths must match, then each character is compared after tolower,
  // so "task id" matches "Task ID".
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

constexpr std::string_view kCompilerOptions = "Compiler options";
constexpr std::string_view kConverterOptions = "Converter options";

// The project file's key, the panel's label and where the value goes.
enum class Form { kText, kName, kHex, kFlag, kInteger, kSpin, kSelector };
struct SettingKey {
  std::string_view key;
  std::string_view label;
  Form form;
  // The member that receives the value as text. It is null for the flags, the selector and the
  // four stacks, which use index or their own field instead.
  std::string ProcessSettings::*text = nullptr;
  SpinRange range{};
  int index = 0;  // the flag's or the stack's
};

const std::vector<SettingKey>& Keys() {
  // The table is built on the first call. Its order is the order in which SettableKeys lists the
  // keys.
  static const std::vector<SettingKey> kKeys = {
      {"Name", "Process name", Form::kName, &ProcessSettings::processName},
      {"Process CPL", "Privilege level", Form::kSpin, &ProcessSettings::cpl, kCplRange},
      {"Task ID", "TASK ID", Form::kHex, &ProcessSettings::taskId},
      {"Message processing", "Message processing", Form::kFlag, nullptr, {}, 0},
      {"Process switch", "Process switch", Form::kFlag, nullptr, {}, 1},
      {"Interrupt enable", "Interrupt enable", Form::kFlag, nullptr, {}, 2},
      {"System errors", "System error", Form::kFlag, nullptr, {}, 3},
      {"Entry selector", "Entry point selector", Form::kSelector},
      {"Entry offset", "Entry point offset", Form::kHex, &ProcessSettings::entryOffset},
      {"Max memory", "Max allowable memory", Form::kInteger, &ProcessSettings::maxMemory},
      {"Max objects", "Max objects count", Form::kInteger, &ProcessSettings::maxObjects},
      {"System stack", "System stack length", Form::kInteger, &ProcessSettings::systemStack},
      {"Process timer", "Process timer", Form::kInteger, &ProcessSettings::timer},
      {"System queue", "System queue", Form::kSpin, &ProcessSettings::systemQueue, kQueueRange},
      {"Regular queue", "Regular queue", Form::kSpin, &ProcessSettings::regularQueue, kQueueRange},
      {"Stack 0", "CPL0", Form::kSpin, nullptr, kStackRange, 0},
      {"Stack 1", "CPL1", Form::kSpin, nullptr, kStackRange, 1},
      {"Stack 2", "CPL2", Form::kSpin, nullptr, kStackRange, 2},
      {"Stack 3", "CPL3", Form::kSpin, nullptr, kStackRange, 3},
  };
  return kKeys;
}

std::string NotInteger(std::string_view label, std::string_view value) {
  return FormatMessage("%s: '%s' is not a valid integer value", {label, value});
}

std::string OutOfRange(std::string_view label, std::int32_t value, int min, int max) {
  return FormatMessage("%s: %s is out of the range %s to %s",
                       {label, std::to_string(value), std::to_string(min), std::to_string(max)});
}

// The hexadecimal fields take what HexToInt64 reads as digits and nothing else,
// so a typing slip is not saved as some other number.
bool IsHexText(std::string_view value) {
  // Accepts 1 to 16 hex digits with no sign, prefix or spaces, so "0x1F" is refused because x is
  // no hex digit.
  return !value.empty() && value.size() <= 16 &&
         std::all_of(value.begin(), value.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

std::string SetProcessSetting(Workspace& workspace, const SettingKey& key, std::string_view value) {
  std::string refusal;
  std::optional<std::int32_t> number;
  // This switch only validates. It fills number for kSpin and kSelector, the two forms that store
  // the parsed value.
  switch (key.form) {
    case Form::kName:
      refusal = ProcessNameProblem(value);
      break;
    case Form::kHex:
      if (!IsHexText(value))
        refusal = FormatMessage("%s: '%s' is not a hexadecimal number of at most 16 digits", {key.label, value});
      break;
    case Form::kFlag:
      if (value != "0" && value != "1") refusal = FormatMessage("%s: '%s' is neither 1 nor 0", {key.label, value});
      break;
    case Form::kInteger:
      // A kInteger value only has to parse; it is later stored exactly as typed.
      if (!ParseInteger(value)) refusal = NotInteger(key.label, value);
      break;
    case Form::kSpin:
      number = ParseInteger(value);
      if (!number) refusal = NotInteger(key.label, value);
      else if (*number < key.range.min || *number > key.range.max)
        refusal = OutOfRange(key.label, *number, key.range.min, key.range.max);
      break;
    case Form::kSelector: {
      number = ParseInteger(value);
      // The selector runs from -1 (no object) to the index of the last object name: -1 to 2 with
      // three names, and only -1 with none.
      const int last = static_cast<int>(workspace.ObjectNames().size()) - 1;
      if (!number) refusal = NotInteger(key.label, value);
      else if (*number < -1 || *number > last) refusal = OutOfRange(key.label, *number, -1, last);
      break;
    }
    case Form::kText:
      break;
  }
  // A refused value returns before EditSettings, so nothing changes.
  if (!refusal.empty()) return refusal;
  const std::string text(value);
  workspace.EditSettings([&](ProcessSettings& s) {
    switch (key.form) {
      case Form::kFlag: s.flags[static_cast<std::size_t>(key.index)] = value == "1"; break;
      case Form::kSelector: s.entrySelector = *number; break;
      case Form::kSpin:
        // As the spin shows a value put into it: in decimal.
        (key.text ? s.*key.text : s.stacks[static_cast<std::size_t>(key.index)]) = std::to_string(*number);
        break;
      // kName, kHex and kInteger store the checked text unchanged through the key's member
      // pointer.
      default: s.*key.text = text; break;
    }
  });
  return {};
}

// A configuration name must be one of the list when there is a list to name.
std::string UnknownConfig(const Workspace& workspace, std::string_view label, std::string_view name) {
  // When there is no configuration list, any name is accepted.
  if (workspace.CodeConfigList().empty() || workspace.FindConfig(name)) return {};
  std::string names;
  for (const std::string& listed : workspace.CodeConfigList()) names += (names.empty() ? "" : ", ") + listed;
  return FormatMessage("%s: there is no code configuration \"%s\" (there are: %s)", {label, name, names});
}

}  // namespace

std::vector<std::string> SettableKeys() {
  std::vector<std::string> keys;
  for (const SettingKey& key : Keys()) keys.emplace_back(key.key);
  // The two " NAME" keys stand for per-configuration keys: the option prefix, a space, then a
  // configuration name.
  keys.emplace_back(kCompilerOptions);
  keys.push_back(std::string(kCompilerOptions) + " NAME");
  keys.emplace_back("Default configuration");
  keys.emplace_back(kConverterOptions);
  keys.push_back(std::string(kConverterOptions) + " NAME");
  keys.emplace_back("Output folder");
  return keys;
}

std::string ProcessNameProblem(std::string_view name) {
  if (const std::optional<std::string> fault = NotAPlainFileName(name))
    return FormatMessage("Process name: '%s' cannot name a file: %s", {name, *fault});
  return {};
}

std::string SetProjectKey(Workspace& workspace, std::string_view key, std::string_view value) {
  // This check comes before any key lookup, so it holds for every key, known or not.
  if (value.find_first_of("\r\n") != std::string_view::npos)
    return FormatMessage("%s: a value cannot hold a line break", {key});
  // Process-setting keys are tried first and never reach the options.
  for (const SettingKey& known : Keys())
    if (SameKey(known.key, key)) return SetProcessSetting(workspace, known, value);

  // The function edits a copy and writes it back once at the end. Every refusal returns before
  // SetOptions, so the options stay untouched.
  ProjectOptions options = workspace.Options();
  if (SameKey(key, "Default configuration")) {
    if (auto problem = UnknownConfig(workspace, "Default configuration", value); !problem.empty()) return problem;
    options.defaultConfig = std::string(value);
  } else if (SameKey(key, "Output folder")) {
    options.outputFolder = std::string(value);
  } else if (SameKey(key, kConverterOptions)) {
    options.converterOptions = std::string(value);
  } else if (key.size() > kConverterOptions.size() + 1 &&
             SameKey(key.substr(0, kConverterOptions.size()), kConverterOptions) && key[kConverterOptions.size()] == ' ') {
    options.SetConverterForConfig(std::string(key.substr(kConverterOptions.size() + 1)), std::string(value));
  } else if (SameKey(key, kCompilerOptions)) {
    options.compilerOptions = std::string(value);
  } else if (key.size() > kCompilerOptions.size() + 1 && SameKey(key.substr(0, kCompilerOptions.size()), kCompilerOptions) &&
             key[kCompilerOptions.size()] == ' ') {
    options.SetForConfig(std::string(key.substr(kCompilerOptions.size() + 1)), std::string(value));
  } else {
    // Any other key is refused without touching the options.
    return FormatMessage("'%s' is no key of the process settings or build options", {key});
  }
  workspace.SetOptions(std::move(options));
  return {};
}

}  // namespace vornel
