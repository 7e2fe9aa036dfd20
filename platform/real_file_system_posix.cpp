#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/ntfs_order.h"
#include "platform/real_file_system.h"
#include "text/path.h"
#include "text/wildcard.h"

namespace quillmora {
namespace {

std::string Reason(int error) { return std::strerror(error); }

// A missing file or folder, and a file where the path needs a folder, count as not found.
FileResult Failed(int error) {
  if (error == ENOENT || error == ENOTDIR) return {FileResult::Status::NotFound, Reason(error)};
  if (error == EACCES || error == EPERM || error == EROFS) return {FileResult::Status::Denied, Reason(error)};
  return {FileResult::Status::Other, Reason(error)};
}

// A fifo, socket or device where a file was expected: the system has no word of its own for that.

// Creates a new file under a name of its own in `folder` (native, "" for the current folder) and returns its
// descriptor, or -1 with errno set. The name is unique to this process and call, and O_EXCL never opens
// something already there, a planted link included. The leading dot keeps it out of every listing.
int TemporaryFile(const std::string& folder, std::string& path) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = (folder.empty() ? "" : folder + "/") + ".quillmora-" + std::to_string(getpid()) + "-" +
           std::to_string(counter++) + ".tmp";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || (errno != EEXIST && errno != EINTR)) return fd;
  }
  return -1;
}

// Writes every byte; returns 0 or the errno that stopped it.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return 0;
}

// The folder part of a pattern as the system takes it; no folder part means the current folder.
std::string NativeFolder(const std::string& folder) { return folder.empty() ? "." : NativePath(folder); }

class Directory {
 public:
  explicit Directory(const std::string& path) : dir_(opendir(path.c_str())) {}
  ~Directory() {
    if (dir_) closedir(dir_);
  }
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;
  DIR* Get() const { return dir_; }

 private:
  DIR* dir_;
};

// Appends the matching names of the folder in NTFS order; returns 0 or the errno that stopped the listing,
// in which case nothing is appended.
int ListFolder(const PathParts& parts, bool withFolders, bool withHidden, std::vector<std::string>& names) {
  Directory folder(NativeFolder(parts.folder));
  if (!folder.Get()) return errno;

  std::vector<std::string> found;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(folder.Get());
    if (!entry) {
      if (errno != 0) return errno;
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    // A leading dot hides a name on POSIX.
    if ((name.starts_with('.') && !withHidden) || !MatchesWildcard(name, parts.name)) continue;
    // The entry's type where the file system gives it; a link counts as what it points to (a broken one is left
    // out), so it is asked of stat, as is a type the file system does not give.
    bool isFile = entry->d_type == DT_REG;
    bool isFolder = entry->d_type == DT_DIR;
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      struct stat info;
      if (fstatat(dirfd(folder.Get()), entry->d_name, &info, 0) != 0) continue;
      isFile = S_ISREG(info.st_mode);
      isFolder = S_ISDIR(info.st_mode);
    }
    if (isFile || (withFolders && isFolder)) found.emplace_back(name);
  }
  // readdir's order is the file system's hash order; Windows lists by name, and the cap and the pages follow it.
  SortLikeNtfs(found);
  names.insert(names.end(), found.begin(), found.end());
  return 0;
}

}  // namespace

FileResult RealFileSystem::WriteFile(const std::string& path, std::string_view bytes) {
  const std::string target = NativePath(path);
  struct stat before;
  const bool present = lstat(target.c_str(), &before) == 0;
  if (!present && errno != ENOENT) return Failed(errno);
  if (present && S_ISDIR(before.st_mode)) return Failed(EISDIR);
  // A fifo would block the write forever, a device would take the bytes somewhere else.
  if (present && !S_ISREG(before.st_mode) && !S_ISLNK(before.st_mode))
    return {FileResult::Status::NotRegularFile, kNotRegularFile};
  // The new file is renamed over the old one, which the folder's rights allow even for a file the user made
  // read-only: that file has to refuse the write, as it would if written in place.
  if (present && S_ISREG(before.st_mode) && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
    return Failed(errno);
  // A file known by other names too is replaced all the same, which parts it from them, as every write did.
  if (present && S_ISREG(before.st_mode) && before.st_nlink == 1 &&
      before.st_size == static_cast<off_t>(bytes.size()) && Holds(path, bytes)) {
    return {};
  }

  std::string temporary;
  const int fd = TemporaryFile(SplitPath(target).folder, temporary);
  if (fd < 0) return Failed(errno);
  // The replacement keeps the rights the old file had, as writing in place did.
  if (present && S_ISREG(before.st_mode)) fchmod(fd, before.st_mode & 0777);
  int error = WriteAll(fd, bytes);
  // fsync and close can be the first to report a full disk or a lost network share. close is not retried on
  // EINTR: the descriptor is gone either way on Linux. An empty file (a folder's probe) has no bytes to lose.
  if (error == 0 && !bytes.empty() && fsync(fd) != 0 && errno != EINVAL) error = errno;
  if (close(fd) != 0 && errno != EINTR && error == 0) error = errno;
  // Only a whole file takes the old one's place; a link there is replaced, not written through.
  if (error == 0 && rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temporary.c_str());
    return Failed(error);
  }
  return {};
}

FileResult RealFileSystem::ReadFile(const std::string& path, std::string& bytes) {
  return ReadFileHead(path, std::string::npos, bytes);
}

FileResult RealFileSystem::ReadFileHead(const std::string& path, size_t atMost, std::string& bytes) {
  int fd;
  // Non-blocking, so that opening a fifo returns at once and is refused below instead of waiting for a writer.
  do {
    fd = open(NativePath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Failed(errno);
  struct stat info;
  const int statError = fstat(fd, &info) != 0 ? errno : 0;
  if (statError != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    if (statError != 0) return Failed(statError);
    return S_ISDIR(info.st_mode) ? Failed(EISDIR) : FileResult{FileResult::Status::NotRegularFile, kNotRegularFile};
  }

  std::string content;
  char buffer[64 * 1024];
  while (content.size() < atMost) {
    const ssize_t bytesRead = read(fd, buffer, std::min(sizeof buffer, atMost - content.size()));
    if (bytesRead == 0) break;
    if (bytesRead < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      close(fd);
      return Failed(error);
    }
    content.append(buffer, static_cast<size_t>(bytesRead));
  }
  close(fd);
  bytes = std::move(content);
  return {};
}

std::vector<std::string> RealFileSystem::DeleteMatching(const std::string& pattern) {
  const PathParts parts = SplitPath(pattern);
  std::vector<std::string> error;
  std::vector<std::string> names;
  // Listed first, deleted afterwards: unlinking while readdir runs may skip or repeat entries.
  if (const int reason = ListFolder(parts, false, false, names); reason != 0) {
    // A folder that is not there holds nothing to delete; any other refusal is worth passing on.
    if (reason != ENOENT && reason != ENOTDIR) error.push_back(NativeFolder(parts.folder) + ": " + Reason(reason));
    return error;
  }
  const std::string folder = NativeFolder(parts.folder);
  for (const std::string& name : names) {
    // Gone in the meantime is as good as deleted.
    if (unlink((folder + "/" + name).c_str()) != 0 && errno != ENOENT) error.push_back(name + ": " + Reason(errno));
  }
  return error;
}

FileResult RealFileSystem::List(const std::string& pattern, bool withFolders, std::vector<std::string>& names) {
  const int error = ListFolder(SplitPath(pattern), withFolders, hidden_ == Hidden::Listed, names);
  return error == 0 ? FileResult{} : Failed(error);
}

}  // namespace quillmora
