/*
 * Windows helpers for the platform layer. They convert text between UTF-8 and UTF-16, map Win32
 * error codes to errno values, and move between CRT descriptors and HANDLEs. They also open
 * existing paths, folders included, and turn a handle back into a plain path.
 */
#include "platform/windows_support.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <vector>

namespace vornel::win {

std::wstring Widen(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // UTF-8 is tried first with MB_ERR_INVALID_CHARS, so invalid bytes make it fail; then the ANSI
  // code page, which has no such check, takes any bytes.
  for (const UINT codePage : {UINT{CP_UTF8}, UINT{CP_ACP}}) {
    const DWORD flags = codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
    // With a null buffer the call returns the length needed in wide characters; 0 means this code
    // page failed.
    const int n = ::MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
    if (n <= 0) continue;
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(codePage, flags, text.data(), size, wide.data(), n);
    return wide;
  }
  // Both code pages failed: the result is empty, the same as for empty input.
  return {};
}

std::string Narrow(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  // A conversion failure gives an empty string, which callers cannot tell apart from empty input.
  if (n <= 0) return {};
  std::string narrow(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), n, nullptr, nullptr);
  return narrow;
}

int SetErrnoFrom(DWORD error) {
  int value;
  // Any code not listed becomes EIO.
  switch (error) {
    case ERROR_SUCCESS: value = 0; break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME: value = ENOENT; break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_PRIVILEGE_NOT_HELD: value = EACCES; break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: value = EEXIST; break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: value = ENOSPC; break;
    case ERROR_DIRECTORY: value = ENOTDIR; break;
    case ERROR_DIR_NOT_EMPTY: value = ENOTEMPTY; break;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA: value = EPIPE; break;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: value = ENOMEM; break;
    case ERROR_FILENAME_EXCED_RANGE: value = ENAMETOOLONG; break;
    case ERROR_WRITE_PROTECT: value = EROFS; break;
    case ERROR_INVALID_HANDLE: value = EBADF; break;
    case ERROR_NOT_SAME_DEVICE: value = EXDEV; break;
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH: value = ENOEXEC; break;
    case ERROR_CANT_RESOLVE_FILENAME: value = ELOOP; break;
    default: value = EIO; break;
  }
  errno = value;
  return value;
}

int LastErrno() { return SetErrnoFrom(::GetLastError()); }

HANDLE HandleOf(int fd) {
  // _get_osfhandle returns -1 for a descriptor with no handle; a negative fd skips the call and
  // takes the same path.
  const intptr_t handle = fd >= 0 ? ::_get_osfhandle(fd) : -1;
  if (handle == -1) errno = EBADF;
  return reinterpret_cast<HANDLE>(handle);
}

int AdoptHandle(HANDLE handle, int flags) {
  // _O_BINARY is always added, so the descriptor does no CR/LF translation.
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  // On failure the handle is closed here, so the caller never owns it afterwards.
  if (fd < 0) ::CloseHandle(handle);
  return fd;
}

HANDLE OpenExisting(const std::string& path, DWORD access, DWORD flags) {
  // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder.
  return ::CreateFileW(Widen(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, flags | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::string FinalPathOf(HANDLE handle) {
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  for (;;) {
    const DWORD n = ::GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return {};
    // A result below the buffer size is the path length without its terminator; otherwise n is the
    // size needed, terminator included, and the loop grows the buffer and asks again.
    if (n < buffer.size()) {
      std::wstring_view path(buffer.data(), n);
      // For example, "\\?\UNC\host\share\a" becomes "\\host\share\a", and "\\?\C:\a" becomes
      // "C:\a".
      if (path.starts_with(L"\\\\?\\UNC\\")) return "\\\\" + Narrow(path.substr(8));
      if (path.starts_with(L"\\\\?\\")) path.remove_prefix(4);
      return Narrow(path);
    }
    buffer.resize(n + 1);
  }
}

}  // namespace vornel::win
