#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vornel {

// Options by configuration name (compared without regard to letter case, as
// the project file's keys are), in the order read or set; an empty text
// counts as none.
using ConfigOptionTexts = std::vector<std::pair<std::string, std::string>>;

// The options of the configuration of that name in texts; empty when it has none.
const std::string& OptionsForConfig(const ConfigOptionTexts& texts, std::string_view name);
// Sets or, with an empty text, removes the options of a configuration.
void SetOptionsForConfig(ConfigOptionTexts& texts, const std::string& name, std::string options);

// The build options a project carries with it: the compiler's and the LLVM to
// ASSM converter's, one text for every source and one per code configuration
// for the sources built for it, and the folder its builds write into. They
// come after the options of the manager settings, so a project's -I and -D
// reach the tools on every machine that builds it.
struct ProjectOptions {
  static constexpr const char* kNewProjectOutputFolder = "out";

  std::string compilerOptions;
  ConfigOptionTexts configOptions;
  std::string converterOptions;
  ConfigOptionTexts converterConfigOptions;
  // Relative to the project folder; empty: the project folder itself, every
  // output beside the project file under its source's file name.
  std::string outputFolder;
  // The configuration a source or object added without one gets; empty:
  // none, as before there was this setting.
  std::string defaultConfig;

  // The compiler options of the configuration of that name; empty when it has none.
  const std::string& ForConfig(std::string_view name) const { return OptionsForConfig(configOptions, name); }
  void SetForConfig(const std::string& name, std::string options) {
    SetOptionsForConfig(configOptions, name, std::move(options));
  }
  // The same for the converter.
  const std::string& ConverterForConfig(std::string_view name) const {
    return OptionsForConfig(converterConfigOptions, name);
  }
  void SetConverterForConfig(const std::string& name, std::string options) {
    SetOptionsForConfig(converterConfigOptions, name, std::move(options));
  }
  bool Empty() const;
  // One line for each text set, as the project's panel shows them:
  // "Compiler options: -Wall", "Compiler options CORE_A: -DCORE_A",
  // "Converter options: -g", "Output folder: out"; the first line always,
  // with "none" when it is empty; "Default configuration: CORE_A" when one is set.
  std::vector<std::string> Lines() const;

  friend bool operator==(const ProjectOptions&, const ProjectOptions&) = default;
};

}  // namespace vornel
