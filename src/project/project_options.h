#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vornel {

// The compiler options a project carries with it: one text for every C
// source, and one per code configuration for the sources built for it. They
// come before the options of the manager settings, so a project's -I and -D
// reach the compiler on every machine that builds it.
struct ProjectOptions {
  std::string compilerOptions;
  // By configuration name (compared without regard to letter case, as the
  // project file's keys are), in the order read or set; an
  // empty text counts as none.
  std::vector<std::pair<std::string, std::string>> configOptions;
  // The configuration a source or object added without one gets; empty:
  // none, as before there was this setting.
  std::string defaultConfig;

  // The options of the configuration of that name; empty when it has none.
  const std::string& ForConfig(std::string_view name) const;
  // Sets or, with an empty text, removes the options of a configuration.
  void SetForConfig(const std::string& name, std::string options);
  bool Empty() const;
  // One line for each text set, as the project's panel shows them:
  // "Compiler options: -Wall", "Compiler options CORE_A: -DCORE_A"; the first
  // line always, with "none" when it is empty; "Default configuration: CORE_A"
  // when one is set.
  std::vector<std::string> Lines() const;

  friend bool operator==(const ProjectOptions&, const ProjectOptions&) = default;
};

}  // namespace vornel
