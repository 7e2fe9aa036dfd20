#include "platform/real_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/ntfs_order.h"
#include "text/path.h"
#include "text/wildcard.h"

namespace quillmora {
namespace {

std::string Reason(int fehler) { return std::strerror(fehler); }

// A missing file or folder, and a file where the path needs a folder, count as not found.
FileResult Failed(int error) {
  if (error == ENOENT || error == ENOTDIR) return {FileResult::Status::NotFound, Reason(error)};
  if (error == EACCES || error == EPERM || error == EROFS) return {FileResult::Status::Denied, Reason(error)};
  return {FileResult::Status::Other, Reason(error)};
}

// A fifo, socket or device where a file was expected: the system has no word of its own for that.
constexpr const char* kKeineDatei = "Not a regular file";

// Creates a new file under a name of its own in `ordner` (native, "" for the current folder) and returns its
// descriptor, or -1 with errno set. The name is unique to this process and call, and O_EXCL never opens
// something already there, a planted link included. The leading dot keeps it out of every listing.
int TemporaryFile(const std::string& ordner, std::string& pfad) {
  static std::atomic<unsigned> zaehler{0};
  for (int versuch = 0; versuch < 100; ++versuch) {
    pfad = (ordner.empty() ? "" : ordner + "/") + ".quillmora-" + std::to_string(getpid()) + "-" +
           std::to_string(zaehler++) + ".tmp";
    const int fd = open(pfad.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || (errno != EEXIST && errno != EINTR)) return fd;
  }
  return -1;
}

// Writes every byte; returns 0 or the errno that stopped it.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t geschrieben = write(fd, bytes.data(), bytes.size());
    if (geschrieben < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<size_t>(geschrieben));
  }
  return 0;
}

// The folder part of a pattern as the system takes it; no folder part means the current folder.
std::string NativeFolder(const std::string& ordner) { return ordner.empty() ? "." : NativePath(ordner); }

class Ordner {
 public:
  explicit Ordner(const std::string& pfad) : dir_(opendir(pfad.c_str())) {}
  ~Ordner() {
    if (dir_) closedir(dir_);
  }
  Ordner(const Ordner&) = delete;
  Ordner& operator=(const Ordner&) = delete;
  DIR* Get() const { return dir_; }

 private:
  DIR* dir_;
};

// Appends the matching names of the folder in NTFS order; returns 0 or the errno that stopped the listing,
// in which case nothing is appended.
int ListFolder(const PathParts& teile, bool mitOrdnern, std::vector<std::string>& namen) {
  Ordner ordner(NativeFolder(teile.folder));
  if (!ordner.Get()) return errno;

  std::vector<std::string> gefunden;
  for (;;) {
    errno = 0;
    const dirent* eintrag = readdir(ordner.Get());
    if (!eintrag) {
      if (errno != 0) return errno;
      break;
    }
    const std::string_view name = eintrag->d_name;
    // A leading dot hides a name on POSIX; this also drops "." and "..".
    if (name.starts_with('.') || !MatchesWildcard(name, teile.name)) continue;
    // stat, not the entry's type: a link counts as what it points to, and a broken one is left out.
    struct stat info;
    if (fstatat(dirfd(ordner.Get()), eintrag->d_name, &info, 0) != 0) continue;
    if (S_ISREG(info.st_mode) || (mitOrdnern && S_ISDIR(info.st_mode))) gefunden.emplace_back(name);
  }
  // readdir's order is the file system's hash order; Windows lists by name, and the cap and the pages follow it.
  SortLikeNtfs(gefunden);
  namen.insert(namen.end(), gefunden.begin(), gefunden.end());
  return 0;
}

}  // namespace

FileResult RealFileSystem::WriteFile(const std::string& pfad, std::string_view bytes) {
  const std::string ziel = NativePath(pfad);
  struct stat vorher;
  const bool da = lstat(ziel.c_str(), &vorher) == 0;
  if (!da && errno != ENOENT) return Failed(errno);
  if (da && S_ISDIR(vorher.st_mode)) return Failed(EISDIR);
  // A fifo would block the write forever, a device would take the bytes somewhere else.
  if (da && !S_ISREG(vorher.st_mode) && !S_ISLNK(vorher.st_mode)) return {FileResult::Status::Other, kKeineDatei};
  // The new file is renamed over the old one, which the folder's rights allow even for a file the user made
  // read-only: that file has to refuse the write, as it would if written in place.
  if (da && S_ISREG(vorher.st_mode) && faccessat(AT_FDCWD, ziel.c_str(), W_OK, AT_EACCESS) != 0) return Failed(errno);

  std::string temporaer;
  const int fd = TemporaryFile(SplitPath(ziel).folder, temporaer);
  if (fd < 0) return Failed(errno);
  // The replacement keeps the rights the old file had, as writing in place did.
  if (da && S_ISREG(vorher.st_mode)) fchmod(fd, vorher.st_mode & 0777);
  int fehler = WriteAll(fd, bytes);
  // fsync and close can be the first to report a full disk or a lost network share. close is not retried on
  // EINTR: the descriptor is gone either way on Linux.
  if (fehler == 0 && fsync(fd) != 0 && errno != EINVAL) fehler = errno;
  if (close(fd) != 0 && errno != EINTR && fehler == 0) fehler = errno;
  // Only a whole file takes the old one's place; a link there is replaced, not written through.
  if (fehler == 0 && rename(temporaer.c_str(), ziel.c_str()) != 0) fehler = errno;
  if (fehler != 0) {
    unlink(temporaer.c_str());
    return Failed(fehler);
  }
  return {};
}

FileResult RealFileSystem::ReadFile(const std::string& pfad, std::string& bytes) {
  int fd;
  // Non-blocking, so that opening a fifo returns at once and is refused below instead of waiting for a writer.
  do {
    fd = open(NativePath(pfad).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Failed(errno);
  struct stat info;
  const int statFehler = fstat(fd, &info) != 0 ? errno : 0;
  if (statFehler != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    if (statFehler != 0) return Failed(statFehler);
    return S_ISDIR(info.st_mode) ? Failed(EISDIR) : FileResult{FileResult::Status::Other, kKeineDatei};
  }

  std::string inhalt;
  char puffer[64 * 1024];
  for (;;) {
    const ssize_t gelesen = read(fd, puffer, sizeof puffer);
    if (gelesen == 0) break;
    if (gelesen < 0) {
      if (errno == EINTR) continue;
      const int fehler = errno;
      close(fd);
      return Failed(fehler);
    }
    inhalt.append(puffer, static_cast<size_t>(gelesen));
  }
  close(fd);
  bytes = std::move(inhalt);
  return {};
}

std::vector<std::string> RealFileSystem::DeleteMatching(const std::string& muster) {
  const PathParts teile = SplitPath(muster);
  std::vector<std::string> fehler;
  std::vector<std::string> namen;
  // Listed first, deleted afterwards: unlinking while readdir runs may skip or repeat entries.
  if (const int grund = ListFolder(teile, false, namen); grund != 0) {
    // A folder that is not there holds nothing to delete; any other refusal is worth passing on.
    if (grund != ENOENT && grund != ENOTDIR) fehler.push_back(NativeFolder(teile.folder) + ": " + Reason(grund));
    return fehler;
  }
  const std::string ordner = NativeFolder(teile.folder);
  for (const std::string& name : namen) {
    // Gone in the meantime is as good as deleted.
    if (unlink((ordner + "/" + name).c_str()) != 0 && errno != ENOENT) fehler.push_back(name + ": " + Reason(errno));
  }
  return fehler;
}

FileResult RealFileSystem::List(const std::string& muster, bool mitOrdnern, std::vector<std::string>& namen) {
  const int fehler = ListFolder(SplitPath(muster), mitOrdnern, namen);
  return fehler == 0 ? FileResult{} : Failed(fehler);
}

}  // namespace quillmora
