#pragma once

// Helpers shared by the Windows side of the platform layer; included by the
// *_windows.cpp files only.

#include <windows.h>
// The program's own FormatMessage, not the system's macro.
#undef FormatMessage

#include <string>
#include <string_view>

namespace vornel::win {

// A path or text as Windows takes it: from UTF-8 where the bytes are valid
// UTF-8, else from the ANSI code page, so that no byte of a name is dropped.
std::wstring Widen(std::string_view text);
// A text from Windows as UTF-8.
std::string Narrow(std::wstring_view text);

// The errno closest to a Windows error, also set in errno.
int SetErrnoFrom(DWORD error);
// SetErrnoFrom(GetLastError()).
int LastErrno();

// The handle behind a descriptor; INVALID_HANDLE_VALUE (errno EBADF) for none.
HANDLE HandleOf(int fd);
// A descriptor owning handle (closed with it); -1 with the handle closed on failure.
int AdoptHandle(HANDLE handle, int flags);

// Opens an existing path with every kind of sharing, so that no other
// program's open file stands in the way; folders open too.
HANDLE OpenExisting(const std::string& path, DWORD access, DWORD flags = 0);

// A path from GetFinalPathNameByHandleW without its "\\?\" prefix.
std::string FinalPathOf(HANDLE handle);

}  // namespace vornel::win
