#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/error.h"

namespace vornel {

// The error "Cannot open file "%s". %s", with the reason also on its own.
class CannotOpenFile : public VornelError {
 public:
  CannotOpenFile(const std::string& path, std::string_view reason);
  const std::string& Reason() const { return m_reason; }

 private:
  std::string m_reason;
};

// The error "Cannot open file "%s". %s" for path, with the reason given.
CannotOpenFile OpenFileError(const std::string& path, std::string_view reason);

// The error "Unable to write to %s: %s" for a file that could not be written,
// the reason as the system gives it.
VornelError WriteFileError(const std::string& path, std::string_view reason);
// The error "Unable to write to %s. %s" for a write refused before it began
// because its text would be read back as something else; sentence says why.
VornelError WriteRefusedError(const std::string& path, std::string_view sentence);

// An open file descriptor, closed by its owner.
class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : m_fd(fd) {}
  ~UniqueFd();
  UniqueFd(UniqueFd&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  int Get() const { return m_fd; }
  // Gives up ownership.
  int Release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
  }

 private:
  int m_fd;
};

// A regular file opened for reading, with its size at that moment.
struct OpenedFile {
  UniqueFd fd;
  std::uint64_t size = 0;
};

// Opens a regular file to read it. A folder, a FIFO or a device is refused,
// so that no reader can wait forever on one. Throws OpenFileError.
OpenedFile OpenForReadingSized(const std::string& path);
// OpenForReadingSized without the size.
UniqueFd OpenForReading(const std::string& path);

// True for an existing file that is not a folder.
[[nodiscard]] bool FileExists(const std::string& path);

// The size of a file that can be opened for reading; nullopt otherwise.
[[nodiscard]] std::optional<std::uint64_t> FileSize(const std::string& path);

// Removes a file; false, with errno set, when it could not be (a missing one included).
bool RemoveFile(const std::string& path);

// Creates one folder (its parent must exist); false when it could not be made.
[[nodiscard]] bool CreateDir(const std::string& path);
// Removes a folder that is empty; false, with errno set, otherwise.
bool RemoveEmptyDir(const std::string& path);

// A folder that exists.
[[nodiscard]] bool IsDirectory(const std::string& path);

// Nothing is there: the path, or a folder on its way, does not exist.
[[nodiscard]] bool PathIsMissing(const std::string& path);

// False, with errno set, when the folder may not be written into.
[[nodiscard]] bool CanWriteInto(const std::string& folder);

// The path with every symbolic link resolved; nullopt with errno set when it
// cannot be (a part is missing, a link dangles).
std::optional<std::string> RealPath(const std::string& path);

// What a file taken into another turned out to be (CheckFileInside).
struct FileCheck {
  enum class Kind { kMissing, kDanglingLink, kOutside, kFolder, kNotRegular, kUnreadable, kRegular };
  Kind kind = Kind::kMissing;
  bool link = false;        // the path itself is a symbolic link
  std::string target;       // kOutside: where it resolves; kDanglingLink: the link's text
  std::uint64_t size = 0;   // kRegular
  int error = 0;            // kUnreadable: the errno
  UniqueFd fd;              // kRegular: the file, open for reading
};
// Checks that path is a regular file that, with its links followed, lies
// inside realFolder (a resolved folder ending with the separator; empty for
// any place), so that a link cannot carry a file from elsewhere. Never waits on a FIFO or device.
// The file found is kept open, and it is the opened file whose place is
// checked, so a link swapped in between cannot bring in another.
FileCheck CheckFileInside(const std::string& path, const std::string& realFolder);

// Opens path for reading without waiting on a FIFO; none when it cannot be
// opened or is not a regular file.
std::optional<OpenedFile> OpenRegularFile(const std::string& path);
// Tells the system that fd will be read from start to end.
void AdviseSequentialRead(int fd);

// The one read of the program: at most size bytes, asked again when a signal
// cuts it short. The byte count, 0 at the end, or -1 with errno set.
std::ptrdiff_t ReadSome(int fd, void* data, std::size_t size);
// Reads size bytes at offset without moving the file position, asked again
// when a signal or a short read cuts it; the count, less than size only at the
// end of the file, or -1 with errno set.
std::ptrdiff_t ReadAt(int fd, std::uint64_t offset, void* data, std::size_t size);
// The one write loop of the program: writes every byte, asked again when a
// signal or a short write cuts it. 0, or the errno of the failed write.
int WriteAll(int fd, const void* data, std::size_t size);
// Reads fd to its end through buffer, giving each piece read to onPiece,
// which stops the reading by returning false. 0, or the errno of a failed read.
int ReadPieces(int fd, std::span<char> buffer, const std::function<bool(std::string_view)>& onPiece);

// Splits text into lines ending at CR, LF or CR LF (ForEachLine); a NUL ends the text and a
// last line without a line end counts.
std::vector<std::string> SplitLines(std::string_view text);

// Reads a whole file. Throws VornelError "Cannot open file "%s". %s" with the
// system's reason when it cannot be read.
std::string ReadFileText(const std::string& path);

// A small file that is only ever replaced whole (renamed into place), read
// with as few system calls as can be (a build reads thousands of them):
// a read shorter than asked for is taken as its end. False when it cannot
// be read, is no regular file (a FIFO, a device, a link to one) or is larger
// than limit, with why in reason when given: such a file counts as damaged.
inline constexpr std::size_t kReplacedFileLimit = std::size_t{64} << 20;
bool ReadReplacedFile(const std::string& path, std::string& text, std::string* reason = nullptr,
                      std::size_t limit = kReplacedFileLimit);

// ReadFileText, then SplitLines.
std::vector<std::string> ReadTextLines(const std::string& path);

}  // namespace vornel
