#pragma once

// Tests of what only POSIX systems have (FIFOs, sockets, devices, symbolic
// links any user may make, fork and signals, permission bits) are skipped on
// Windows with the reason; the declarations below only let their bodies
// compile there and fail if ever reached.

#include <gtest/gtest.h>

#ifdef _WIN32
#include <cerrno>
#include <cstddef>
#include <sys/stat.h>
#include <sys/types.h>
#include <fcntl.h>
#include <io.h>

#define SKIP_ON_WINDOWS(reason) GTEST_SKIP() << "needs " reason ", which Windows lacks"

// Every descriptor a test opens reads and writes bytes, as on Linux.
#ifndef O_CLOEXEC
#define O_CLOEXEC _O_BINARY
#endif
inline int lstat(const char* path, struct stat* st) { return ::stat(path, st); }
inline int mkfifo(const char*, int) { return errno = ENOSYS, -1; }
inline int symlink(const char*, const char*) { return errno = ENOSYS, -1; }
inline ssize_t copy_file_range(int, void*, int, void*, std::size_t, unsigned) { return errno = ENOSYS, -1; }
inline int pipe(int fds[2]) { return ::_pipe(fds, 65536, _O_BINARY); }
#else
#define SKIP_ON_WINDOWS(reason) static_cast<void>(0)
#endif
