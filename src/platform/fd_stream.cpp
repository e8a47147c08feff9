#include "platform/fd_stream.h"

#include "platform/files.h"

namespace vornel {

bool FdStreamBuf::WriteAll(const char* data, std::size_t size) {
  // After a failure nothing more is written: the output already has a hole.
  if (m_error != 0) return false;
  m_error = vornel::WriteAll(m_fd, data, size);
  return m_error == 0;
}

bool FdStreamBuf::Drain() {
  const auto used = static_cast<std::size_t>(pptr() - pbase());
  setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
  return WriteAll(m_buffer.data(), used);
}

FdStreamBuf::int_type FdStreamBuf::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int FdStreamBuf::sync() { return Drain() ? 0 : -1; }

std::streamsize FdStreamBuf::xsputn(const char* data, std::streamsize size) {
  const auto count = static_cast<std::size_t>(size);
  if (count <= static_cast<std::size_t>(epptr() - pptr())) {
    traits_type::copy(pptr(), data, count);
    pbump(static_cast<int>(count));
    return size;
  }
  // Too much for the room left: what is gathered goes first, then the rest at once.
  if (!Drain() || !WriteAll(data, count)) return 0;
  return size;
}

}  // namespace vornel
