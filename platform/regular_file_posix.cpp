#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/regular_file.h"

namespace quillmora {

RegularFile::RegularFile(const std::string& path) {
  // Non-blocking, so that a FIFO without a writer is opened at once (and refused below) instead of waited for.
  do {
    fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) {
    reason_ = std::strerror(errno);
    return;
  }
  struct stat info {};
  if (fstat(fd_, &info) != 0) {
    reason_ = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    reason_ = kNoRegularFile;
    notRegular_ = true;
  } else if (const int flags = fcntl(fd_, F_GETFL); flags < 0 || fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    reason_ = std::strerror(errno);
  }
  if (!reason_.empty()) {
    close(fd_);
    fd_ = -1;
  }
}

RegularFile::~RegularFile() {
  if (fd_ >= 0) close(fd_);
}

uint64_t RegularFile::Size() const {
  struct stat info {};
  return fd_ >= 0 && fstat(fd_, &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
}

size_t RegularFile::ReadAt(uint64_t place, void* target, size_t n) {
  size_t done = 0;
  while (fd_ >= 0 && done < n) {
    const ssize_t got = pread(fd_, static_cast<char*>(target) + done, n - done, static_cast<off_t>(place + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

namespace {

// A write sets the change time, which no program can set back; a file put in its place is another inode.
std::string IdentityOf(const struct stat& info) {
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + ":" + std::to_string(info.st_size) + ":" +
         std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) + ":" +
         std::to_string(info.st_ctim.tv_sec) + "." + std::to_string(info.st_ctim.tv_nsec);
}

}  // namespace

std::string RegularFile::Identity() const {
  struct stat info {};
  if (fd_ < 0 || fstat(fd_, &info) != 0) return "";
  return IdentityOf(info);
}

std::string FileIdentity(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return "";
  return IdentityOf(info);
}

}  // namespace quillmora
