// The tests' stand-in tools as one Windows program, taking its part from its
// own name as the shell scripts of the Linux tests do:
//   fake-cc   "-c SOURCE ... OUTPUT": as clang for the engine's tests (see
//             ToolFixtures::Compiler); "BROKEN" fails, "SILENT" writes nothing.
//   fake-as   SOURCE.asm: SOURCE.BIN, the object list and the log last.
//   demo-cc   "-c SOURCE ... -o OUTPUT": an LLVM text file naming the source
//             and the options, so the same inputs give the same bytes.
//   demo-llvm2asm  as the sample's demo-llvm2asm.sh.
//   demo-as   as the sample's demo-assembler.sh: for SOURCE.asm, each
//             object and its label list, the object list, and the log last.
//   fixture-as  as the tests' fixture_assembler.sh.
//   sleeper   starts a copy of itself as "sleeper-child" and both sleep long.
//   slow-writer  writes argv[1] slowly, then exits with argv[2].
//   echo-args    prints each argument as "[ARG]", a line on stderr, exits 3.
//   flood        300000 bytes "x" on stdout, then "done" on stderr.
//   vornel-fixture-tool  prints "ran".
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

std::string Base(const std::string& path) {
  const auto dot = path.rfind('.');
  const auto slash = path.find_last_of("/\\");
  return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? path : path.substr(0, dot);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

int FakeCompiler(const std::vector<std::string>& args) {
  if (args.size() < 2) return 2;
  const std::string& src = args[1];
  const std::string& out = args.back();
  std::string dep;
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "-MF") dep = args[i + 1];
  }
  const std::string text = Read(src);
  if (!dep.empty()) {
    std::string list = out + ": " + src;
    for (const std::string& line : Lines(text)) {
      if (line.rfind("DEP ", 0) == 0) list += " \\\n " + line.substr(4);
    }
    Write(dep, list + "\n");
  }
  if (text.find("BROKEN") != std::string::npos) {
    std::cerr << src << ":2:3: error: broken here\n" << src << ":4:1: warning: odd\n1 error generated.\n";
    return 1;
  }
  if (text.find("SILENT") != std::string::npos) return 0;
  std::cout << "compiling " << src << "\n";
  if (!Write(out + ".tmp", "; from " + src + "\n")) return 1;
  std::error_code error;
  std::filesystem::rename(out + ".tmp", out, error);
  return error ? 1 : 0;
}

// "[OPTION...] LLVM -o ASM": the C source the LLVM file names ("; from"),
// without its DELAY line, after waiting that many seconds.
int FakeConverter(const std::vector<std::string>& args) {
  if (args.size() < 3) return 2;
  const std::string& llvm = args[args.size() - 3];
  const std::string& out = args.back();
  std::string src;
  for (const std::string& line : Lines(Read(llvm))) {
    if (line.rfind("; from ", 0) == 0) src = line.substr(7);
  }
  std::string text;
  for (const std::string& line : Lines(Read(src))) {
    if (line.rfind("DELAY ", 0) == 0) {
      ::Sleep(static_cast<DWORD>(std::stod(line.substr(6)) * 1000));
      continue;
    }
    text += line + "\n";
  }
  if (!Write(out + ".tmp", text)) return 1;
  std::error_code error;
  std::filesystem::rename(out + ".tmp", out, error);
  return error ? 1 : 0;
}

int FakeAssembler(const std::vector<std::string>& args) {
  if (args.empty()) return 2;
  const std::string base = Base(args[0]);
  Write(base + ".BIN", Read(args[0]));
  Write(base + ".obj", "0 " + NameOf(base) + "\n\tObject\nsize\nConfig=core\nend\n");
  Write(base + ".log", "assembled\n");
  return 0;
}

int DemoCompiler(const std::vector<std::string>& args) {
  std::string src;
  std::string out;
  std::string dep;
  std::string options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-c" && i + 1 < args.size()) {
      src = args[++i];
    } else if (args[i] == "-o" && i + 1 < args.size()) {
      out = args[++i];
    } else if (args[i] == "-MF" && i + 1 < args.size()) {
      dep = args[++i];
    } else {
      options += " " + args[i];
    }
  }
  if (src.empty() || out.empty()) return 2;
  // The dependency file as clang's -MMD writes it: the source alone.
  if (!dep.empty() && !Write(dep, out + ": " + src + "\n")) return 1;
  // The source's bytes, so that an edit shows; no path, so that the folder does not.
  return Write(out, "; ModuleID = '" + NameOf(src) + "'\n;" + options + "\n" + Read(src)) ? 0 : 1;
}

// The demo's assembler script, line for line: ".object NAME CONFIG" starts
// an object, "label:" marks an entry in its label list, any other line is code.
// As the sample's demo-llvm2asm.sh: "--core NAME [OPTION...] LLVMFILE -o ASSMFILE";
// each function's label, then its instruction lines, written whole by a rename.
int DemoConverter(const std::vector<std::string>& args) {
  std::string core, input, output;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if ((arg == "--core" || arg == "-o") && i + 1 < args.size()) {
      (arg == "-o" ? output : core) = args[++i];
    } else if (arg.starts_with("--core=")) {
      core = arg.substr(7);
    } else if (!arg.empty() && arg[0] == '-') {
      continue;  // the real converter's options: taken, not used
    } else if (input.empty()) {
      input = arg;
    } else {
      input.clear();
      break;
    }
  }
  if (core.empty() || input.empty() || output.empty()) {
    std::cerr << "usage: demo-llvm2asm --core NAME [OPTION...] LLVMFILE -o ASSMFILE\n";
    return 2;
  }
  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::cerr << "demo-llvm2asm: cannot read " << input << "\n";
    return 1;
  }
  std::string text = "; made by demo-llvm2asm from " + input + "\n.object " + NameOf(Base(input)) + " " + core + "\n";
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("define ")) {
      std::string name = line.substr(line.find('@') == std::string::npos ? 0 : line.find('@') + 1);
      name = name.substr(0, name.find('('));
      std::erase(name, '"');
      text += name + ":\n";
      inside = true;
      continue;
    }
    if (!inside) continue;
    if (line.starts_with("}")) {
      inside = false;
      continue;
    }
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == ';') continue;
    text += "    " + line.substr(first) + "\n";
  }
  const std::string temporary = output + ".tmp";
  if (!Write(temporary, text) || !::MoveFileExA(temporary.c_str(), output.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    std::cerr << "demo-llvm2asm: cannot write " << output << "\n";
    return 1;
  }
  return 0;
}

int DemoAssembler(const std::vector<std::string>& args) {
  if (args.size() != 1) return 2;
  const std::string& source = args[0];
  const std::string base = Base(source);
  const std::string folder = source.substr(0, source.size() - NameOf(source).size());
  std::string list;
  std::string name;
  std::string config;
  std::string bin;
  std::string lst;
  int count = 0;
  std::size_t offset = 0;
  const auto finish = [&] {
    if (name.empty()) return;
    Write(folder + name + ".BIN", bin);
    Write(folder + name + ".LST", lst);
    list += std::to_string(count) + " " + name + "\n\tObject\nsize=" + std::to_string(offset) + "\nConfig=" + config +
            "\nend\n";
    ++count;
  };
  std::istringstream in(Read(source));
  for (std::string line; std::getline(in, line);) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == ';') continue;
    std::istringstream fields(line);
    std::string field;
    fields >> field;
    if (field == ".object") {
      finish();
      name.clear();
      config.clear();
      fields >> name >> config;
      bin.clear();
      lst.clear();
      offset = 0;
      continue;
    }
    if (name.empty()) {
      std::cerr << source << ": code before the first .object: " << line << "\n";
      return 1;
    }
    const bool label = line.size() > 1 && line.back() == ':' &&
                       (std::isalpha(static_cast<unsigned char>(line[0])) || line[0] == '_') &&
                       line.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") ==
                           line.size() - 1;
    if (label) {
      char at[16];
      std::snprintf(at, sizeof at, "%04X", static_cast<unsigned>(offset));
      lst += line + "\r\n" + at + "/ " + name + "\r\n";
      continue;
    }
    const std::string code = line.substr(first);
    bin += code + "\n";
    offset += code.size() + 1;
  }
  finish();
  Write(base + ".obj", list);
  Write(base + ".log", "demo assembler: " + source + ": " + std::to_string(count) + " object(s)\n");
  return 0;
}

// The Linux tests' fixture_assembler.sh: the object is the source's bytes,
// its configuration the source's "ISET" line.
int FixtureAssembler(const std::vector<std::string>& args) {
  if (args.empty()) return 2;
  const std::string& source = args[0];
  const std::string base = Base(source);
  const std::string name = NameOf(base);
  const std::string folder = source.substr(0, source.size() - NameOf(source).size());
  std::string config;
  for (const std::string& line : Lines(Read(source))) {
    if (line.rfind("ISET", 0) == 0) {
      config = line.substr(line.find_first_not_of(' ', 4) == std::string::npos ? line.size() : line.find_first_not_of(' ', 4));
      break;
    }
  }
  Write(folder + name + ".BIN", Read(source));
  Write(folder + name + ".LST", "main:\r\n0010/ entry point\r\nhelper:\r\n0040/\r\n; end\r\n");
  Write(base + ".obj", "0 " + name + "\n\tObject\nsize\nConfig=" + config + "\nend\n");
  Write(base + ".log", "assembled " + source + "\n");
  return 0;
}

int Sleeper(bool child) {
  if (!child) {
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring childPath = std::filesystem::path(self).parent_path() / L"sleeper-child.exe";
    std::error_code ignored;
    std::filesystem::copy_file(self, childPath, std::filesystem::copy_options::overwrite_existing, ignored);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    std::wstring line = L"\"" + childPath + L"\"";
    if (!::CreateProcessW(childPath.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
      return 3;
    std::cout << "child " << info.dwProcessId << std::endl;
    ::CloseHandle(info.hThread);
    ::CloseHandle(info.hProcess);
  }
  ::Sleep(60000);
  return 0;
}

int SlowWriter(const std::vector<std::string>& args) {
  const std::string text = args.empty() ? "" : args[0];
  for (const char c : text) {
    std::cout << c << std::flush;
    ::Sleep(5);
  }
  std::cerr << "done\n";
  return args.size() > 1 ? std::stoi(args[1]) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Bytes out, as a Linux tool writes them.
  ::_setmode(1, _O_BINARY);
  ::_setmode(2, _O_BINARY);
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string self = Base(NameOf(argv[0]));
  for (char& c : self) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (self == "fake-cc") return FakeCompiler(args);
  if (self == "fake-as") return FakeAssembler(args);
  if (self == "fake-llvm2asm") return FakeConverter(args);
  if (self == "demo-cc") return DemoCompiler(args);
  if (self == "demo-as") return DemoAssembler(args);
  if (self == "demo-llvm2asm") return DemoConverter(args);
  if (self == "fixture-as") return FixtureAssembler(args);
  if (self == "sleeper") return Sleeper(false);
  if (self == "sleeper-child") return Sleeper(true);
  if (self == "slow-writer") return SlowWriter(args);
  if (self == "echo-args") {
    ::Sleep(300);
    for (const std::string& arg : args) std::cout << "[" << arg << "]\n";
    std::cerr << "x.c:3:1: error: bad\n";
    return 3;
  }
  if (self == "flood") {
    std::cout << std::string(300000, 'x') << std::flush;
    std::cerr << "done\n";
    return 0;
  }
  if (self == "print-cwd") {
    std::cout << std::filesystem::current_path().string() << "\n";
    return 0;
  }
  if (self == "vornel-fixture-tool") {
    std::cout << "ran\n";
    return 0;
  }
  std::cerr << "standin_tool: unknown part " << self << "\n";
  return 2;
}
