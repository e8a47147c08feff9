#include "platform/paths.h"

#include <cstdlib>
#include <vector>

#include "platform/windows_support.h"

namespace vornel {

std::string WorkingDir() {
  // Called with no buffer, this gives the size needed, counting the NUL. The second call gives the
  // length without it, so n >= size means the buffer no longer fits.
  const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return {};
  std::wstring folder(size, L'\0');
  const DWORD n = ::GetCurrentDirectoryW(size, folder.data());
  if (n == 0 || n >= size) return {};
  folder.resize(n);
  std::string text = win::Narrow(folder);
  // Without a trailing separator, a drive's root ("C:\") excepted.
  if (text.size() > 3 && IsPathDelimiter(text.back())) text.pop_back();
  return text;
}

std::string AbsolutePath(const std::string& path) {
  const std::wstring wide = win::Widen(path);
  const DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  const DWORD n = ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (n == 0 || n >= size) return path;
  full.resize(n);
  return win::Narrow(full);
}

SettingsEnvironment SettingsEnvironment::FromProcess() {
  SettingsEnvironment environment;
  if (const wchar_t* appData = ::_wgetenv(L"APPDATA")) environment.appData = win::Narrow(appData);
  return environment;
}

std::string SettingsFolder(const SettingsEnvironment& environment) {
  if (environment.appData.empty() || !IsAbsolutePath(environment.appData)) return {};
  return IncludeTrailingDelimiter(environment.appData) + "vornel" + kPathDelim;
}

std::string ExecutableDir() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    // n equal to the buffer size means the name was cut short. The buffer doubles from MAX_PATH
    // (260, 520, … 33280) and gives up once it passes 32768.
    if (n < path.size()) return ExtractFilePath(win::Narrow(std::wstring_view(path.data(), n)));
    if (path.size() > 32768) return {};
    path.resize(path.size() * 2);
  }
}

}  // namespace vornel
