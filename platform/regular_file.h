#pragma once
// A file the runner reads that someone else may have put there: opened without waiting, and only when it is a
// regular file. A FIFO would keep the open (or the first read) waiting for a writer, a device would give endless
// bytes.
#include <cstddef>
#include <cstdint>
#include <string>

namespace quillmora {

class RegularFile {
 public:
  /// Opens the file at `path` (UTF-8) for reading; Reason() says why when it cannot be read. Never waits for a
  /// writer, never throws.
  explicit RegularFile(const std::string& path);
  ~RegularFile();
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  /// Whether the file is open: it was there and is a regular file (or a link to one).
  bool Open() const { return reason_.empty(); }
  /// Empty when open; "not a regular file" for a FIFO, a device, a socket or a folder; else the system's reason.
  const std::string& Reason() const { return reason_; }
  /// Whether it was not opened because it is no regular file.
  bool NotRegular() const { return notRegular_; }

  /// Its size in bytes now; 0 when not open.
  uint64_t Size() const;

  /// Reads up to `n` bytes from `place`; returns how many were read: fewer only at the end or on an error.
  size_t ReadAt(uint64_t place, void* target, size_t n);

  /// What changes whenever the file's content may have changed: the file itself (device and inode; volume and
  /// index on Windows), its size, its modification and status change times. Empty when not open.
  std::string Identity() const;

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
  std::string reason_;
  bool notRegular_ = false;
};

/// RegularFile(path).Identity() with a status call alone: the file's content is not opened for reading. Empty when
/// there is no regular file at `path`.
std::string FileIdentity(const std::string& path);

/// The message for a file that is there but is no regular file.
inline constexpr const char* kNoRegularFile = "not a regular file";

}  // namespace quillmora
