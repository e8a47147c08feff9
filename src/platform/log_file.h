#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "platform/fd_stream.h"
#include "platform/files.h"

namespace vornel {

// A log written as it goes (the window's build.log), opened through the same
// checks as every other file the program writes: not through a link, never a
// FIFO or device (which would block the window or write elsewhere), only a
// regular file is truncated.
class LogFile {
 public:
  // Starts the file afresh, or appends to it; false with Error() set.
  bool Open(const std::string& path, bool append);
  bool IsOpen() const { return m_stream != nullptr; }
  void Close();
  const std::string& Error() const { return m_error; }

  template <typename T>
  LogFile& operator<<(const T& value) {
    if (m_stream) *m_stream << value;
    return *this;
  }

 private:
  UniqueFd m_fd;
  std::unique_ptr<FdStreamBuf> m_buffer;
  std::unique_ptr<std::ostream> m_stream;
  std::string m_error;
};

}  // namespace vornel
