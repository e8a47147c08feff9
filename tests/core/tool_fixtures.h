#pragma once

#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "temp_dir.h"

// Small stand-ins for the real tools, written into a test's folder.
struct ToolFixtures {
  // Behaves as clang does for "-c SOURCE ... OUTPUT": a source holding
  // "BROKEN" gets an error on its second line and exit code 1, anything else
  // its output written beside and renamed into place. "SILENT" exits 0
  // without writing anything. With "-MF FILE" it lists in FILE the source and
  // every file a line "DEP PATH" of the source names.
  static std::string Compiler(const TempDir& dir) {
#ifdef _WIN32
    return StandIn(dir, "fake-cc");
#endif
    return Script(dir, "fake-cc",
                  "src=$2\n"
                  "dep=; prev=; for out; do [ \"$prev\" = -MF ] && dep=$out; prev=$out; done\n"
                  "if [ -n \"$dep\" ]; then printf '%s: %s' \"$out\" \"$src\" > \"$dep\";"
                  " sed -n 's/^DEP //p' \"$src\" | while read -r h; do printf ' \\\\\\n %s' \"$h\"; done >> \"$dep\";"
                  " echo >> \"$dep\"; fi\n"
                  "if grep -q BROKEN \"$src\"; then echo \"$src:2:3: error: broken here\" >&2;"
                  " echo \"$src:4:1: warning: odd\" >&2; echo '1 error generated.' >&2; exit 1; fi\n"
                  "if grep -q SILENT \"$src\"; then exit 0; fi\n"
                  "echo compiling \"$src\"\n"
                  "printf '; from %s\\n' \"$src\" > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n");
  }
  // For SOURCE.asm: one object SOURCE.BIN, the object list naming it, and the
  // log last.
  static std::string Assembler(const TempDir& dir) {
#ifdef _WIN32
    return StandIn(dir, "fake-as");
#endif
    return Script(dir, "fake-as",
                  "base=${1%.*}\nname=$(basename \"$base\")\n"
                  "cp \"$1\" \"$base.BIN\"\n"
                  "printf '0 %s\\n\\tObject\\nsize\\nConfig=core\\nend\\n' \"$name\" > \"$base.obj\"\n"
                  "echo assembled > \"$base.log\"\n");
  }
  // For "[OPTION...] LLVM -o ASM": the ASSM source holds the text of the C
  // source the LLVM file names (its "; from" line), without its DELAY line;
  // a line "DELAY SECONDS" of that source makes it wait first.
  static std::string Converter(const TempDir& dir) {
#ifdef _WIN32
    return StandIn(dir, "fake-llvm2asm");
#endif
    return Script(dir, "fake-llvm2asm",
                  "eval llvm=\\${$(($# - 2))}\neval asm=\\${$#}\n"
                  "src=$(sed -n 's/^; from //p' \"$llvm\")\n"
                  "delay=$(sed -n 's/^DELAY //p' \"$src\")\n"
                  "[ -n \"$delay\" ] && sleep \"$delay\"\n"
                  "grep -v '^DELAY ' \"$src\" > \"$asm.tmp\"; mv \"$asm.tmp\" \"$asm\"\n");
  }
#ifdef _WIN32
  // The stand-in program copied under the part's name (it acts by its name);
  // the path without ".exe", as a setting would name it.
  static std::string StandIn(const TempDir& dir, const std::string& name) {
    const std::string path = dir.Path(name);
    std::filesystem::copy_file(VORNEL_STANDIN_TOOL, path + ".exe", std::filesystem::copy_options::overwrite_existing);
    return path;
  }
#endif
  static std::string Script(const TempDir& dir, const std::string& name, const std::string& body) {
    const std::string path = dir.Write(name, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
    return path;
  }
};
