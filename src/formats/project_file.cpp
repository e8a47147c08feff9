#include "formats/project_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "platform/atomic_file.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/profile_file.h"
#include "platform/stat_cache.h"
#include "project/entries.h"
#include "project/workspace.h"
#include "text/error.h"
#include "text/integer_text.h"

namespace vornel {

namespace {

constexpr const char* kGlobal = "Global Settings";
constexpr const char* kCSources = "C-sources";
constexpr const char* kLlvmFiles = "LLVM files";
constexpr const char* kAssmFiles = "ASSM files";
constexpr const char* kBinary = "Binary";
constexpr const char* kExports = "Exported procedures";
constexpr const char* kImports = "Imported procedures";
constexpr const char* kBuildOptions = "Build options";
// Which listed files a build made, and from which source: "File0=out/x.llvm|x.c".
constexpr const char* kGenerated = "Generated files";
constexpr std::string_view kCompilerOptions = "Compiler options";
constexpr std::string_view kConverterOptions = "Converter options";
constexpr const char* kOutputFolder = "Output folder";
constexpr const char* kDefaultConfig = "Default configuration";
// Its own section, so a reader that knows only the file sections still reads
// every source, excluded or not.
constexpr const char* kExcluded = "Excluded from build";

bool EqualFolded(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// "Compiler options" for every C source, "Compiler options NAME" for those of
// configuration NAME (and the same of "Converter options"); nullopt for a key
// of neither form.
std::optional<std::string> OptionsKeyConfig(std::string_view key, std::string_view word) {
  if (key.size() < word.size() || !EqualFolded(key.substr(0, word.size()), word)) return std::nullopt;
  const std::string_view rest = key.substr(word.size());
  if (rest.empty()) return std::string();
  if (rest.front() != ' ' || rest.size() == 1) return std::nullopt;
  return std::string(rest.substr(1));
}

// In the order of the flags of the settings panel.
constexpr std::array<const char*, kFlagCount> kFlagKeys = {"Message processing", "Process switch",
                                                           "Interrupt enable", "System errors"};

std::string FileKey(std::size_t n) { return "File" + std::to_string(n); }
std::string ObjectKey(std::size_t n) { return "Object" + std::to_string(n); }
std::string NumberedKey(const char* word, std::size_t n) { return std::string(word) + " " + std::to_string(n); }

// The low 32 bits of a hexadecimal field, as the signed number the file stores.
std::int32_t Low32(std::uint64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

std::string UpperHex(std::int32_t value, int minDigits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", minDigits, static_cast<unsigned>(static_cast<std::uint32_t>(value)));
  return text;
}

// The writes of one save, each checked so that what is written reads back the same.
class ProjectWriter {
 public:
  ProjectWriter(ProfileFile& file, const Workspace& workspace) : m_file(file), m_workspace(workspace) {}

  void Write() {
    WriteSettings();
    WriteOptions();
    WriteFiles();
    WriteEntries(kExports, "Export", m_workspace.ExportList());
    WriteEntries(kImports, "Import", m_workspace.ImportList());
    WriteExcluded();
  }

 private:
  void Put(const char* section, const std::string& key, std::string_view value) {
    if (value.size() > ProfileFile::kMaxValueLength) {
      Refuse(FormatMessage("The value of \"%s\" in section \"%s\" is longer than %s characters",
                           {key, section, std::to_string(ProfileFile::kMaxValueLength)}));
    }
    m_file.WriteString(section, key, ProtectedValue(value));
  }

  void PutInteger(const char* key, std::int32_t value) { Put(kGlobal, key, std::to_string(value)); }

  // Opening takes the path up to the first "|".
  void PutPath(const char* section, const std::string& key, const std::string& path, std::string_view rest) {
    if (path.find('|') != std::string::npos)
      Refuse(FormatMessage("The path \"%s\" in section \"%s\" holds \"|\"", {path, section}));
    Put(section, key, path + "|" + std::string(rest));
  }

  [[noreturn]] void Refuse(const std::string& reason) const {
    throw WriteRefusedError(m_file.Path(), reason);
  }

  void WriteSettings() {
    const ProcessSettings& s = m_workspace.Settings();
    Put(kGlobal, "Name", s.processName);
    PutInteger("Process CPL", s.CplValue());
    PutInteger("Task ID", Low32(s.TaskIdValue()));
    for (std::size_t i = 0; i < kFlagKeys.size(); ++i) Put(kGlobal, kFlagKeys[i], s.flags[i] ? "1" : "0");
    PutInteger("Entry selector", s.entrySelector);
    PutInteger("Entry offset", Low32(s.EntryOffsetValue()));
    // Strict: the save stops at the first of these that is not an integer.
    // The message names the field as the settings panel labels it.
    PutInteger("Max memory", StrToInt(s.maxMemory, "Max allowable memory"));
    PutInteger("Max objects", StrToInt(s.maxObjects, "Max objects count"));
    PutInteger("System stack", StrToInt(s.systemStack, "System stack length"));
    PutInteger("Process timer", StrToInt(s.timer, "Process timer"));
    PutInteger("System queue", s.SystemQueueValue());
    PutInteger("Regular queue", s.RegularQueueValue());
    for (int level = 0; level < 4; ++level)
      PutInteger(NumberedKey("Stack", static_cast<std::size_t>(level)).c_str(), s.StackValue(level));
  }

  // Empty options are no keys: a project without any has no such section.
  void WriteOptions() {
    const ProjectOptions& options = m_workspace.Options();
    std::vector<std::string> written;
    const auto put = [&](const std::string& key, const std::string& value) {
      if (value.empty()) return;
      Put(kBuildOptions, key, value);
      written.push_back(key);
    };
    put(std::string(kCompilerOptions), options.compilerOptions);
    for (const auto& [config, value] : options.configOptions) put(std::string(kCompilerOptions) + " " + config, value);
    put(std::string(kConverterOptions), options.converterOptions);
    for (const auto& [config, value] : options.converterConfigOptions)
      put(std::string(kConverterOptions) + " " + config, value);
    put(kOutputFolder, options.outputFolder);
    put(kDefaultConfig, options.defaultConfig);
    m_file.DeleteKeys(kBuildOptions, [&](std::string_view key) {
      return (OptionsKeyConfig(key, kCompilerOptions) || OptionsKeyConfig(key, kConverterOptions) ||
              EqualFolded(key, kOutputFolder) || EqualFolded(key, kDefaultConfig)) &&
             std::none_of(written.begin(), written.end(), [&](const std::string& w) { return EqualFolded(w, key); });
    });
    // Options cleared in this session leave no empty section behind.
    if (written.empty() && m_file.HasSection(kBuildOptions) && m_file.KeyNames(kBuildOptions).empty())
      m_file.DeleteSection(kBuildOptions);
  }

  std::string ConfigName(const TreeNode& node, int index) const {
    // A name this machine's instruction sets lack goes back as it was read.
    if (!node.UnlistedConfig().empty()) return node.UnlistedConfig();
    const auto& list = m_workspace.CodeConfigList();
    return index >= 0 && static_cast<std::size_t>(index) < list.size() ? list[static_cast<std::size_t>(index)]
                                                                          : std::string();
  }

  // Keys numbered from count on are left from a longer save; opening would
  // take them back as entries, so they go.
  void DeleteKeysFrom(const char* section, std::string_view prefix, std::size_t count) {
    m_file.DeleteKeys(section, [&](std::string_view key) {
      if (key.size() <= prefix.size() || !std::equal(prefix.begin(), prefix.end(), key.begin(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
          })) {
        return false;
      }
      const std::string_view number = key.substr(prefix.size());
      if (number.find_first_not_of("0123456789") != std::string_view::npos) return false;
      // A number with leading zeros names no key that opening reads.
      if (number.size() > 1 && number.front() == '0') return false;
      return number.size() > 10 || std::stoull(std::string(number)) >= count;
    });
  }

  void WriteFiles() {
    // One walk of the tree; the sections still come out in their fixed order.
    std::array<std::vector<const TreeNode*>, 4> nodes;
    m_workspace.Tree().ForEachNode([&nodes](const TreeNode* node) {
      switch (node->Kind()) {
        case nkCSource: nodes[0].push_back(node); break;
        case nkLlvmFile: nodes[1].push_back(node); break;
        case nkAssmSource: nodes[2].push_back(node); break;
        case nkBinary: nodes[3].push_back(node); break;
        default: break;
      }
    });
    for (std::size_t n = 0; n < nodes[0].size(); ++n)
      PutPath(kCSources, FileKey(n), nodes[0][n]->Text(), ConfigName(*nodes[0][n], nodes[0][n]->Tag()));
    DeleteKeysFrom(kCSources, "File", PutKept(kCSources, nodes[0].size(), FileKey));
    for (std::size_t n = 0; n < nodes[1].size(); ++n)
      PutPath(kLlvmFiles, FileKey(n), nodes[1][n]->Text(), ConfigName(*nodes[1][n], nodes[1][n]->Tag()));
    DeleteKeysFrom(kLlvmFiles, "File", PutKept(kLlvmFiles, nodes[1].size(), FileKey));
    // The whole value is the path here, so a "|" in it does no harm.
    for (std::size_t n = 0; n < nodes[2].size(); ++n) Put(kAssmFiles, FileKey(n), nodes[2][n]->Text());
    DeleteKeysFrom(kAssmFiles, "File", PutKept(kAssmFiles, nodes[2].size(), FileKey));
    for (std::size_t n = 0; n < nodes[3].size(); ++n) {
      const TreeNode& node = *nodes[3][n];
      const ObjectDescriptor* descriptor = m_workspace.Slots().At(node.Tag());
      const std::string name = descriptor ? descriptor->Name() : std::string();
      const std::string config = descriptor ? ConfigName(node, descriptor->ConfigIndex()) : std::string();
      PutPath(kBinary, ObjectKey(n), node.Text(), name + "|" + config);
    }
    DeleteKeysFrom(kBinary, "Object", PutKept(kBinary, nodes[3].size(), ObjectKey));
    std::size_t generated = 0;
    for (const auto* list : {&nodes[1], &nodes[2], &nodes[3]}) {
      for (const TreeNode* node : *list) {
        if (node->Generated()) PutPath(kGenerated, FileKey(generated++), node->Text(), node->MadeFrom());
      }
    }
    DeleteKeysFrom(kGenerated, "File", generated);
    if (generated == 0 && m_file.HasSection(kGenerated) && m_file.KeyNames(kGenerated).empty())
      m_file.DeleteSection(kGenerated);
  }

  // The path of each excluded source once, in tree order.
  void WriteExcluded() {
    std::vector<std::string> paths;
    std::unordered_set<std::string_view> seen;
    m_workspace.Tree().ForEachNode([&](const TreeNode* node) {
      if (node->Excluded() && IsExcludableKind(node->Kind()) && seen.insert(node->Text()).second)
        paths.push_back(node->Text());
    });
    for (std::size_t n = 0; n < paths.size(); ++n) Put(kExcluded, FileKey(n), paths[n]);
    DeleteKeysFrom(kExcluded, "File", paths.size());
    if (paths.empty() && m_file.HasSection(kExcluded) && m_file.KeyNames(kExcluded).empty())
      m_file.DeleteSection(kExcluded);
  }

  // The entries opening kept without a node go back after the nodes' keys;
  // returns the number of keys the section now has.
  std::size_t PutKept(const char* section, std::size_t next, std::string (*key)(std::size_t)) {
    for (const Workspace::KeptEntry& kept : m_workspace.KeptEntries())
      if (kept.section == section) Put(section, key(next++), kept.value);
    return next;
  }

  void WriteEntries(const char* section, const char* word, const std::vector<std::string>& entries) {
    for (std::size_t n = 0; n < entries.size(); ++n) Put(section, NumberedKey(word, n), entries[n]);
    DeleteKeysFrom(section, std::string(word) + " ", entries.size());
  }

  ProfileFile& m_file;
  const Workspace& m_workspace;
};

// The position of the last equal name, -1 for an empty name or none equal.
int ConfigIndexOrNone(const Workspace& workspace, std::string_view name) {
  if (name.empty()) return -1;
  return workspace.FindConfig(name).value_or(-1);
}

class ProjectReader {
 public:
  ProjectReader(const ProfileFile& file, Workspace& workspace, StatCache* files)
      : m_file(file), m_workspace(workspace), m_files(files) {}

  void ReadSettings(const std::string& base) {
    ProcessSettings& s = m_workspace.Settings();
    s.processName = m_file.ReadString(kGlobal, "Name", base);
    s.cpl = SpinText(Integer("Process CPL", 0), kCplRange);
    s.taskId = UpperHex(Integer("Task ID", 0), 4);
    for (std::size_t i = 0; i < kFlagKeys.size(); ++i) s.flags[i] = Integer(kFlagKeys[i], 1) != 0;
    s.entryOffset = UpperHex(Integer("Entry offset", 0), 10);
    s.maxMemory = std::to_string(Integer("Max memory", ProcessSettings::kMaxMemoryDefault));
    s.maxObjects = std::to_string(Integer("Max objects", ProcessSettings::kMaxObjectsDefault));
    s.systemStack = std::to_string(Integer("System stack", ProcessSettings::kSystemStackDefault));
    s.timer = std::to_string(Integer("Process timer", ProcessSettings::kTimerDefault));
    s.systemQueue = SpinText(Integer("System queue", kQueueRange.min), kQueueRange);
    s.regularQueue = SpinText(Integer("Regular queue", kQueueRange.min), kQueueRange);
    for (std::size_t level = 0; level < s.stacks.size(); ++level)
      s.stacks[level] = SpinText(Integer(NumberedKey("Stack", level).c_str(), kStackRange.min), kStackRange);
  }

  void ReadTree(const std::string& base) {
    ProjectTree& tree = m_workspace.Tree();
    TreeNode* root = tree.AddChild(nullptr, base);
    root->SetKind(nkRoot);
    // Every listed file is looked at in one go before the nodes are made.
    std::vector<FileValue> sources = ReadFileValues(kCSources, FileKey, true);
    std::vector<FileValue> llvm = ReadFileValues(kLlvmFiles, FileKey, true);
    std::vector<FileValue> assm = ReadFileValues(kAssmFiles, FileKey, false);
    std::vector<FileValue> binaries = ReadFileValues(kBinary, ObjectKey, true);
    std::vector<std::string> resolved;
    resolved.reserve(sources.size() + llvm.size() + assm.size() + binaries.size());
    for (auto* list : {&sources, &llvm, &assm, &binaries}) {
      for (FileValue& file : *list) resolved.push_back(m_workspace.ResolvedPath(file.path));
    }
    // Kept in the caller's cache when there is one (the build's plan looks at them next).
    const std::vector<PathState> states = m_files ? m_files->LookAtAll(resolved) : LookAtPaths(resolved);
    std::size_t next = 0;
    AddSources(Category(root, nkCSources), nkCSource, sources, true, states, next);
    AddSources(Category(root, nkLlvmFiles), nkLlvmFile, llvm, true, states, next);
    AddSources(Category(root, nkAssmSources), nkAssmSource, assm, false, states, next);
    AddBinaries(Category(root, nkBinaries), binaries, states, next);
    ReadEntries(Category(root, nkExports), kExports, "Export", nkExport, m_workspace.ExportList());
    ReadEntries(Category(root, nkImports), kImports, "Import", nkImport, m_workspace.ImportList());
  }

  void ReadOptions() {
    ProjectOptions options;
    for (const std::string& key : m_file.KeyNames(kBuildOptions)) {
      if (EqualFolded(key, kOutputFolder)) {
        options.outputFolder = m_file.ReadString(kBuildOptions, key, "");
        continue;
      }
      if (EqualFolded(key, kDefaultConfig)) {
        options.defaultConfig = m_file.ReadString(kBuildOptions, key, "");
        continue;
      }
      const bool compiler = OptionsKeyConfig(key, kCompilerOptions).has_value();
      const auto config = compiler ? OptionsKeyConfig(key, kCompilerOptions) : OptionsKeyConfig(key, kConverterOptions);
      if (!config) continue;
      std::string value = m_file.ReadString(kBuildOptions, key, "");
      if (config->empty())
        (compiler ? options.compilerOptions : options.converterOptions) = std::move(value);
      else
        SetOptionsForConfig(compiler ? options.configOptions : options.converterConfigOptions, *config,
                            std::move(value));
    }
    // Keys come in no order; one fixed order keeps the panel and the file steady.
    std::sort(options.configOptions.begin(), options.configOptions.end());
    std::sort(options.converterConfigOptions.begin(), options.converterConfigOptions.end());
    m_workspace.SetOptions(std::move(options));
  }

  // Marks the files a build made with the source each was made from.
  void ReadGenerated() {
    std::unordered_map<std::string, std::string> madeFrom;
    for (std::size_t n = 0;; ++n) {
      const std::string value = m_file.ReadString(kGenerated, FileKey(n), "");
      const auto bar = value.find('|');
      if (bar == std::string::npos || bar == 0) break;
      const std::string path = value.substr(0, bar);
      std::string source = value.substr(bar + 1);
      if (!source.empty()) madeFrom.emplace(path, std::move(source));
    }
    if (madeFrom.empty()) return;
    m_workspace.Tree().ForEachNode([&](TreeNode* node) {
      const NodeKind kind = node->Kind();
      if (kind != nkLlvmFile && kind != nkAssmSource && kind != nkBinary) return;
      if (const auto it = madeFrom.find(node->Text()); it != madeFrom.end()) node->SetMadeFrom(it->second);
    });
  }

  // Every source whose path the section names is out of the build.
  void ReadExcluded() {
    std::unordered_set<std::string> paths;
    for (std::size_t n = 0;; ++n) {
      std::string path = m_file.ReadString(kExcluded, FileKey(n), "");
      if (path.empty()) break;
      paths.insert(std::move(path));
    }
    if (paths.empty()) return;
    m_workspace.Tree().ForEachNode([&](TreeNode* node) {
      if (IsExcludableKind(node->Kind()) && paths.contains(node->Text())) node->SetExcluded(true);
    });
  }

  void ReadEntrySelector() {
    const std::int32_t position = Integer("Entry selector", -1);
    const bool exists = position >= 0 && static_cast<std::size_t>(position) < m_workspace.ObjectNames().size();
    m_workspace.Settings().entrySelector = exists ? position : -1;
  }

 private:
  std::int32_t Integer(const char* key, std::int32_t fallback) const {
    return m_file.ReadInteger(kGlobal, key, fallback);
  }

  TreeNode* Category(TreeNode* root, NodeKind kind) {
    TreeNode* category = m_workspace.Tree().AddChild(root, CategoryTitle(kind));
    category->SetKind(kind);
    return category;
  }

  // A key's value; none when the key is not there, which alone ends a list.
  std::optional<std::string> Value(const char* section, const std::string& key) const {
    static constexpr std::string_view kAbsent = "\n";  // no value read can hold a line break
    std::string value = m_file.ReadString(section, key, kAbsent);
    if (value == kAbsent) return std::nullopt;
    return value;
  }

  void Warn(const char* section, const std::string& key, const std::string& value, std::string_view what) const {
    m_workspace.OpenWarnings().push_back("[" + std::string(section) + "] " + key + "=" + value + ": " + std::string(what));
  }

  // A name the configuration list lacks stays with its node, to be saved back.
  void KeepUnlisted(TreeNode* node, std::string config) const {
    if (!config.empty() && ConfigIndexOrNone(m_workspace, config) < 0) node->SetUnlistedConfig(std::move(config));
  }

  // One numbered key of a file section: its whole value and its path.
  struct FileValue {
    std::string value;
    std::string path;
    bool noBar = false;  // a section whose values hold "|" met one without: no configuration
  };

  // The numbered keys of a section up to the first key that is not there. A
  // value without its "|" is taken as a path without configuration, one
  // without a path is kept as it is for the save; both are named.
  std::vector<FileValue> ReadFileValues(const char* section, std::string (*key)(std::size_t), bool barred) const {
    std::vector<FileValue> files;
    for (std::size_t n = 0;; ++n) {
      std::optional<std::string> value = Value(section, key(n));
      if (!value) break;
      const auto bar = barred ? value->find('|') : std::string::npos;
      std::string path = value->substr(0, bar);
      if (path.empty()) {
        Warn(section, key(n), *value, "no file; kept as it is");
        m_workspace.KeptEntries().push_back({section, std::move(*value)});
        continue;
      }
      const bool noBar = barred && bar == std::string::npos;
      if (noBar)
        Warn(section, key(n), *value,
             section == std::string_view(kBinary) ? "no configuration; taken with the first" : "no configuration; taken with none");
      files.push_back({std::move(*value), std::move(path), noBar});
    }
    return files;
  }

  void AddSources(TreeNode* category, NodeKind itemKind, std::vector<FileValue>& files, bool configured,
                  const std::vector<PathState>& states, std::size_t& next) {
    ProjectTree& tree = m_workspace.Tree();
    for (FileValue& file : files) {
      // A file gone since the save stays in the project, marked; reading goes on.
      const bool present = states[next++].present;
      std::string config = configured && !file.noBar ? file.value.substr(file.path.size() + 1) : std::string();
      TreeNode* node = tree.AddChild(category, std::move(file.path));
      node->SetKind(itemKind);
      node->SetMissing(!present);
      if (!configured) continue;
      node->SetTag(ConfigIndexOrNone(m_workspace, config));
      KeepUnlisted(node, std::move(config));
    }
    tree.AddPlaceholderIfEmpty(category);
  }

  void AddBinaries(TreeNode* category, const std::vector<FileValue>& files, const std::vector<PathState>& states,
                   std::size_t& next) {
    for (const FileValue& file : files) {
      const std::string& value = file.value;
      const std::string& path = file.path;
      // path|object name|configuration; with one "|" the configuration follows it.
      const std::size_t firstBar = path.size();
      const std::size_t secondBar = file.noBar ? std::string::npos : value.find('|', firstBar + 1);
      std::string config =
          file.noBar ? std::string() : value.substr((secondBar == std::string::npos ? firstBar : secondBar) + 1);
      // The one look gives the length too (0 for a FIFO or a device); a
      // missing file is left to AddBinaryObject, which finds no length.
      const PathState& state = states[next++];
      std::optional<std::uint64_t> size;
      if (state.present) size = state.stamp.exists ? static_cast<std::uint64_t>(state.stamp.size) : 0;
      TreeNode* node = m_workspace.AddBinaryObject(category, path, m_workspace.ConfigIndexByName(config), size);
      node->SetMissing(!state.present);
      KeepUnlisted(node, std::move(config));
      // The name the user gave the object in its panel comes back with it;
      // the selectors keep the file's name, as after a rename in the panel.
      // The name's field ends at a NUL byte, so the name is read only up to one: a name
      // that would end before its first byte keeps the file's name, as saving it again does.
      if (secondBar != std::string::npos) {
        std::string_view saved(value.data() + firstBar + 1, secondBar - firstBar - 1);
        saved = saved.substr(0, saved.find('\0'));
        ObjectDescriptor* descriptor = m_workspace.Slots().At(node->Tag());
        if (!saved.empty() && descriptor) descriptor->SetName(saved);
      }
    }
    m_workspace.Tree().AddPlaceholderIfEmpty(category);
  }

  void ReadEntries(TreeNode* category, const char* section, const char* word, NodeKind itemKind,
                   std::vector<std::string>& entries) {
    ProjectTree& tree = m_workspace.Tree();
    entries.clear();
    for (std::size_t n = 0;; ++n) {
      // An empty value is a nameless entry; only a missing key ends the list.
      std::optional<std::string> value = Value(section, NumberedKey(word, n));
      if (!value) break;
      tree.AddChild(category, EntryNodeText(itemKind, static_cast<int>(n)))->SetKind(itemKind);
      entries.push_back(std::move(*value));
    }
    m_workspace.Tree().AddPlaceholderIfEmpty(category);
  }

  const ProfileFile& m_file;
  Workspace& m_workspace;
  StatCache* m_files;
};

}  // namespace

std::string ProjectFilePath(const Workspace& workspace) {
  return ProjectOutputPath(workspace, ProjectOutput::kSavedProject);
}

bool SaveProject(Workspace& workspace) {
  AtomicFile file(ProjectFilePath(workspace));
  return SaveProject(workspace, file);
}

bool SaveProject(Workspace& workspace, AtomicFile& file) {
  ProfileFile profile;
  profile.Load(file.Target());
  try {
    ProjectWriter(profile, workspace).Write();
  } catch (const VornelError&) {
    // As with one profile write after another: the keys before the failure are in the file.
    profile.Commit(file);
    throw;
  }
  const bool changed = profile.Modified();
  profile.Commit(file);
  // From now on the lock and the state are those of the file just written.
  workspace.SetProjectFile(ResolvePath({}, file.Target()));
  workspace.ClearModified();
  return changed;
}

bool HoldsProject(const ProfileFile& file) {
  for (const char* section : {kGlobal, kCSources, kLlvmFiles, kAssmFiles, kBinary, kExports, kImports})
    if (file.HasSection(section)) return true;
  return false;
}

std::string HoldsNoProjectText(const std::string& path) { return path + " holds no project"; }

bool OpenProject(Workspace& workspace, const std::string& path, StatCache* files) {
  auto& recent = workspace.RecentList();
  if (std::find(recent.begin(), recent.end(), path) == recent.end()) recent.push_back(path);

  ProfileFile file;
  file.Load(path);
  // A file that is there but cannot be read (a FIFO, a device) changes nothing but the recent list.
  file.RequireReadable();

  // Relative paths in the file are taken from its folder, so that folder is
  // kept as a whole path whatever the working folder is.
  workspace.SetProjectDir(ExtractFilePath(ResolvePath({}, path)));
  workspace.SetProjectFile(ResolvePath({}, path));
  const std::string base = FileNameWithoutExt(path);
  ProjectReader reader(file, workspace, files);
  reader.ReadSettings(base);
  workspace.ClearProject();
  reader.ReadTree(base);
  reader.ReadOptions();
  reader.ReadGenerated();
  reader.ReadExcluded();
  // Only now do the object names exist that the position refers to.
  reader.ReadEntrySelector();
  workspace.ClearModified();
  // A missing file is a new project, not a wrong one.
  return !FileExists(path) || HoldsProject(file);
}

std::string MissingFilesText(int count) {
  return count == 1 ? std::string("1 file of the project was not found; it is marked in the tree")
                    : std::to_string(count) + " files of the project were not found; they are marked in the tree";
}

}  // namespace vornel
