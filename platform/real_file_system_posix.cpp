#include "platform/real_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/ntfs_order.h"
#include "platform/pfad.h"
#include "platform/wildcard.h"

namespace quillmora {
namespace {

std::string Grund(int fehler) { return std::strerror(fehler); }

// A fifo, socket or device where a file was expected: the system has no word of its own for that.
constexpr const char* kKeineDatei = "Not a regular file";

// The folder part of a pattern as the system takes it; no folder part means the current folder.
std::string NativerOrdner(const std::string& ordner) { return ordner.empty() ? "." : NativerPfad(ordner); }

class Ordner {
 public:
  explicit Ordner(const std::string& pfad) : dir_(opendir(pfad.c_str())) {}
  ~Ordner() {
    if (dir_) closedir(dir_);
  }
  Ordner(const Ordner&) = delete;
  Ordner& operator=(const Ordner&) = delete;
  DIR* dir() const { return dir_; }

 private:
  DIR* dir_;
};

// Appends the matching names of the folder in NTFS order; returns 0 or the errno that stopped the listing,
// in which case nothing is appended.
int Auflisten(const PfadTeile& teile, bool mitOrdnern, std::vector<std::string>& namen) {
  Ordner ordner(NativerOrdner(teile.ordner));
  if (!ordner.dir()) return errno;

  std::vector<std::string> gefunden;
  for (;;) {
    errno = 0;
    const dirent* eintrag = readdir(ordner.dir());
    if (!eintrag) {
      if (errno != 0) return errno;
      break;
    }
    const std::string_view name = eintrag->d_name;
    // A leading dot hides a name on POSIX; this also drops "." and "..".
    if (name.starts_with('.') || !PasstZuMuster(name, teile.name)) continue;
    // stat, not the entry's type: a link counts as what it points to, and a broken one is left out.
    struct stat info;
    if (fstatat(dirfd(ordner.dir()), eintrag->d_name, &info, 0) != 0) continue;
    if (S_ISREG(info.st_mode) || (mitOrdnern && S_ISDIR(info.st_mode))) gefunden.emplace_back(name);
  }
  // readdir's order is the file system's hash order; Windows lists by name, and the cap and the pages follow it.
  SortLikeNtfs(gefunden);
  namen.insert(namen.end(), gefunden.begin(), gefunden.end());
  return 0;
}

}  // namespace

std::string RealFileSystem::WriteFile(const std::string& pfad, std::string_view bytes) {
  // No temp file and rename: a file the user made read-only has to refuse the write, not be replaced.
  int fd;
  do {
    fd = open(NativerPfad(pfad).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Grund(errno);

  const char* rest = bytes.data();
  size_t uebrig = bytes.size();
  while (uebrig > 0) {
    const ssize_t geschrieben = write(fd, rest, uebrig);
    if (geschrieben < 0) {
      if (errno == EINTR) continue;
      const int fehler = errno;
      close(fd);
      return Grund(fehler);
    }
    rest += geschrieben;
    uebrig -= static_cast<size_t>(geschrieben);
  }
  // close() can be the first to report a full disk or a lost network share. Not retried on EINTR: the
  // descriptor is gone either way on Linux.
  if (close(fd) != 0 && errno != EINTR) return Grund(errno);
  return "";
}

std::string RealFileSystem::ReadFile(const std::string& pfad, std::string& bytes) {
  int fd;
  // Non-blocking, so that opening a fifo returns at once and is refused below instead of waiting for a writer.
  do {
    fd = open(NativerPfad(pfad).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Grund(errno);
  struct stat info;
  const int statFehler = fstat(fd, &info) != 0 ? errno : 0;
  if (statFehler != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    if (statFehler != 0) return Grund(statFehler);
    return S_ISDIR(info.st_mode) ? Grund(EISDIR) : kKeineDatei;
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
      return Grund(fehler);
    }
    inhalt.append(puffer, static_cast<size_t>(gelesen));
  }
  close(fd);
  bytes = std::move(inhalt);
  return "";
}

std::vector<std::string> RealFileSystem::DeleteMatching(const std::string& muster) {
  const PfadTeile teile = Teilen(muster);
  std::vector<std::string> fehler;
  std::vector<std::string> namen;
  // Listed first, deleted afterwards: unlinking while readdir runs may skip or repeat entries.
  if (const int grund = Auflisten(teile, false, namen); grund != 0) {
    // A folder that is not there holds nothing to delete; any other refusal is worth passing on.
    if (grund != ENOENT && grund != ENOTDIR) fehler.push_back(NativerOrdner(teile.ordner) + ": " + Grund(grund));
    return fehler;
  }
  const std::string ordner = NativerOrdner(teile.ordner);
  for (const std::string& name : namen) {
    // Gone in the meantime is as good as deleted.
    if (unlink((ordner + "/" + name).c_str()) != 0 && errno != ENOENT) fehler.push_back(name + ": " + Grund(errno));
  }
  return fehler;
}

std::string RealFileSystem::List(const std::string& muster, bool mitOrdnern, std::vector<std::string>& namen) {
  const int fehler = Auflisten(Teilen(muster), mitOrdnern, namen);
  return fehler == 0 ? "" : Grund(fehler);
}

}  // namespace quillmora
