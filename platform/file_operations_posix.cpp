#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/file_operations.h"

namespace quillmora {
namespace {

std::string ErrorText(int error) { return std::strerror(error); }

}  // namespace

// Regular files only: O_NONBLOCK opens a FIFO without waiting for a writer, and the check refuses it (and a
// device) before anything is read.
std::string WriteNewFile(const std::string& path, std::string_view bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return ErrorText(errno);
  int error = 0;
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      error = errno;
      break;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  if (close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error == 0) return "";
  unlink(path.c_str());
  return ErrorText(error);
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::string Rename(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0 ? "" : ErrorText(errno);
}

void Remove(const std::string& path) { unlink(path.c_str()); }
std::string CannotRead(const std::string& path) { return access(path.c_str(), R_OK) == 0 ? "" : ErrorText(errno); }
}  // namespace quillmora
