#include "platform/paths.h"

#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace vornel {

namespace {

std::size_t NameStart(std::string_view path) {
  const auto slash = path.rfind(kPathDelim);
  return slash == std::string_view::npos ? 0 : slash + 1;
}

// Position of the extension's '.' in path, or npos.
std::size_t ExtStart(std::string_view path) {
  const auto dot = path.rfind('.');
  if (dot == std::string_view::npos || dot < NameStart(path)) return std::string_view::npos;
  return dot;
}

}  // namespace

std::string ExtractFileName(std::string_view path) { return std::string(path.substr(NameStart(path))); }

std::string ExtractFilePath(std::string_view path) { return std::string(path.substr(0, NameStart(path))); }

std::string ExtractFileExt(std::string_view path) {
  const auto dot = ExtStart(path);
  return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot));
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
  const auto dot = ExtStart(path);
  std::string out(path.substr(0, dot == std::string_view::npos ? path.size() : dot));
  out.append(ext);
  return out;
}

std::string FileNameWithoutExt(std::string_view path) { return ChangeFileExt(ExtractFileName(path), ""); }

std::string IncludeTrailingDelimiter(std::string_view folder) {
  std::string out(folder);
  if (out.empty() || out.back() != kPathDelim) out.push_back(kPathDelim);
  return out;
}

std::string AbsolutePath(const std::string& path) {
  std::error_code ignored;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
  return absolute.empty() ? path : absolute.string();
}

std::string ExecutableDir() {
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(n));
  return ExtractFilePath(path);
}

}  // namespace vornel
