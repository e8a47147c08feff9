/*
 * Builds the program's file errors and reads whole files: ReadFileText opens through
 * OpenForReadingSized, reserves the reported size, and feeds pieces of up to 64 KiB from
 * ReadPieces into one string; SplitLines and ReadTextLines cut that text into lines.
 */
#include "platform/files.h"

#include <cerrno>
#include <cstring>

#include "text/error.h"
#include "text/lines.h"

namespace vornel {

// The reason is also stored alone, as Reason returns it.
CannotOpenFile::CannotOpenFile(const std::string& path, std::string_view reason)
    : VornelError(FormatMessage("Cannot open file \"%s\". %s", {path, reason})), m_reason(reason) {}

CannotOpenFile OpenFileError(const std::string& path, std::string_view reason) { return CannotOpenFile(path, reason); }

VornelError WriteFileError(const std::string& path, std::string_view reason) {
  return VornelError(FormatMessage("Unable to write to %s: %s", {path, reason}));
}

VornelError WriteRefusedError(const std::string& path, std::string_view sentence) {
  return VornelError(FormatMessage("Unable to write to %s. %s", {path, sentence}));
}

UniqueFd OpenForReading(const std::string& path) { return OpenForReadingSized(path).fd; }

// Returns 0 both at the end of input and when onPiece returns false; a failed read returns its
// errno, which ReadSome leaves set.
int ReadPieces(int fd, std::span<char> buffer, const std::function<bool(std::string_view)>& onPiece) {
  for (;;) {
    const std::ptrdiff_t n = ReadSome(fd, buffer.data(), buffer.size());
    if (n < 0) return errno;
    if (n == 0 || !onPiece(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return 0;
  }
}

std::vector<std::string> SplitLines(std::string_view text) {
  // Anything after the first NUL is dropped: a, LF, b, NUL, c yields the lines a and b.
  const auto nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  std::vector<std::string> lines;
  ForEachLine(text, [&lines](std::string_view line, std::string_view) { lines.emplace_back(line); });
  return lines;
}

std::string ReadFileText(const std::string& path) {
  const OpenedFile file = OpenForReadingSized(path);
  std::string text;
  // Taken whole at once: growing by doubling would need up to three times the size.
  text.reserve(static_cast<std::size_t>(file.size));
  char buffer[65536];
  const int error = ReadPieces(file.fd.Get(), buffer, [&text](std::string_view piece) {
    text.append(piece);
    return true;
  });
  // A failed read throws the same Cannot open file error as a failed open.
  if (error != 0) throw OpenFileError(path, std::strerror(error));
  return text;
}

std::vector<std::string> ReadTextLines(const std::string& path) { return SplitLines(ReadFileText(path)); }

}  // namespace vornel
