/*
 * Keeps per-configuration option texts in a vector of pairs that is searched without regard to
 * letter case. It also renders a project's options as the lines its panel shows.
 */
#include "project/project_options.h"

#include <algorithm>
#include <cctype>

namespace vornel {

namespace {

// As the project file's keys are: without regard to letter case.
bool SameName(std::string_view a, std::string_view b) {
  // Bytes are cast to unsigned char before tolower, which is undefined for negative char values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

const std::string& OptionsForConfig(const ConfigOptionTexts& texts, std::string_view name) {
  // A static empty string, so the reference returned for a missing name stays valid.
  static const std::string kNone;
  const auto it =
      std::find_if(texts.begin(), texts.end(), [&](const auto& entry) { return SameName(entry.first, name); });
  return it == texts.end() ? kNone : it->second;
}

void SetOptionsForConfig(ConfigOptionTexts& texts, const std::string& name, std::string options) {
  const auto it =
      std::find_if(texts.begin(), texts.end(), [&](const auto& entry) { return SameName(entry.first, name); });
  if (options.empty()) {
    if (it != texts.end()) texts.erase(it);
  } else if (it != texts.end()) {
    // An existing entry keeps its stored name's letter case and its place; only its text changes.
    it->second = std::move(options);
  } else {
    // A new name goes to the end, in the letter case given.
    texts.emplace_back(name, std::move(options));
  }
}

std::vector<std::string> ProjectOptions::Lines() const {
  std::vector<std::string> lines{"Compiler options: " + (compilerOptions.empty() ? std::string("none") : compilerOptions)};
  for (const auto& [config, options] : configOptions) lines.push_back("Compiler options " + config + ": " + options);
  // Unlike the compiler's line, the converter's line appears only when its text is set.
  if (!converterOptions.empty()) lines.push_back("Converter options: " + converterOptions);
  for (const auto& [config, options] : converterConfigOptions)
    lines.push_back("Converter options " + config + ": " + options);
  if (!outputFolder.empty()) lines.push_back("Output folder: " + outputFolder);
  if (!defaultConfig.empty()) lines.push_back("Default configuration: " + defaultConfig);
  return lines;
}

bool ProjectOptions::Empty() const {
  return compilerOptions.empty() && configOptions.empty() && converterOptions.empty() &&
         converterConfigOptions.empty() && outputFolder.empty() && defaultConfig.empty();
}

}  // namespace vornel
