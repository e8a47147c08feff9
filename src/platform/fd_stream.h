#pragma once

#include <array>
#include <ostream>
#include <streambuf>

namespace vornel {

// An output stream buffer over a file descriptor that keeps the system's
// reason for its first failed write, which std::cout loses: a full disk or a
// closed pipe can then be named.
class FdStreamBuf : public std::streambuf {
 public:
  explicit FdStreamBuf(int fd) : m_fd(fd) { setp(m_buffer.data(), m_buffer.data() + m_buffer.size()); }
  FdStreamBuf(const FdStreamBuf&) = delete;
  FdStreamBuf& operator=(const FdStreamBuf&) = delete;

  // The errno of the first failed write; 0 while every write succeeded.
  int Error() const { return m_error; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;
  std::streamsize xsputn(const char* data, std::streamsize size) override;

 private:
  bool Drain();
  bool WriteAll(const char* data, std::size_t size);

  int m_fd;
  int m_error = 0;
  std::array<char, 8192> m_buffer{};
};

}  // namespace vornel
