#include "runner/folder_lock.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "runner/lock_name.h"

namespace quillmora {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kNachTerm = std::chrono::seconds(10);  // a convert ends on SIGTERM within a moment
constexpr auto kNachKill = std::chrono::seconds(5);

// Two bytes of the file are locked with POSIX record locks, whose holder the kernel names (F_GETLK): byte 0
// while a runner converts, byte 1 while a runner waits for byte 0. Record locks are not inherited by children
// and vanish with the process, however it ends.
constexpr off_t kLaeuft = 0;
constexpr off_t kWartet = 1;

std::string ErrorText(int fehler) { return std::strerror(fehler); }

bool IsAbsolute(const char* wert) { return wert != nullptr && wert[0] == '/'; }

// Returns 0 or the errno.
int MakeFolders(const std::string& ordner) {
  // Each level in turn, owner-only: the names of the galleries a user converts are nobody else's business.
  for (size_t ende = ordner.find('/', 1);; ende = ordner.find('/', ende + 1)) {
    const std::string teil = ordner.substr(0, ende);
    if (mkdir(teil.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    if (ende == std::string::npos) break;
  }
  struct stat info {};
  if (stat(ordner.c_str(), &info) != 0) return errno;
  return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

struct flock LockRange(short art, off_t byte) {
  struct flock bereich {};
  bereich.l_type = art;
  bereich.l_whence = SEEK_SET;
  bereich.l_start = byte;
  bereich.l_len = 1;
  return bereich;
}

// A runner that leads its own process group (the detached one, or a job of an interactive shell) is stopped
// with its convert processes; any other only by itself, as its group may hold whoever started it.
void SendStop(pid_t pid, int signal) {
  if (pid <= 0 || pid == getpid()) return;
  if (getpgid(pid) == pid) {
    kill(-pid, signal);
  } else {
    kill(pid, signal);
  }
}

// The lock files this process holds: POSIX record locks belong to the process, so a second hold of the same file
// would succeed at once, and closing its descriptor would give up the first.
std::mutex gGehaltenMutex;
std::set<std::string> gGehalten;

enum class Warten { Ok, Failures, Cancelled, NotEnded };

// Locks `byte`, stopping every process that holds it meanwhile. `haelt` gets the last holder.
Warten TryLock(int fd, off_t byte, const std::function<bool()>& abgebrochen, pid_t uebergeber, pid_t& haelt,
               std::string& grund) {
  pid_t gestoppt = 0;
  bool getoetet = false;
  Clock::time_point seit{};
  while (true) {
    struct flock bereich = LockRange(F_WRLCK, byte);
    if (fcntl(fd, F_SETLK, &bereich) == 0) return Warten::Ok;
    if (errno != EACCES && errno != EAGAIN && errno != EINTR) {
      grund = "cannot lock: " + ErrorText(errno);
      return Warten::Failures;
    }
    bereich = LockRange(F_WRLCK, byte);
    if (fcntl(fd, F_GETLK, &bereich) == 0 && bereich.l_type != F_UNLCK) {
      haelt = bereich.l_pid;
      const auto jetzt = Clock::now();
      if (haelt == uebergeber) {
        // The gallery run that started this runner finishes its pages; then the folder is this runner's.
      } else if (haelt != gestoppt) {
        SendStop(haelt, SIGTERM);
        gestoppt = haelt;
        getoetet = false;
        seit = jetzt;
      } else if (!getoetet && jetzt - seit > kNachTerm) {
        SendStop(haelt, SIGKILL);
        getoetet = true;
        seit = jetzt;
      } else if (getoetet && jetzt - seit > kNachKill) {
        grund = "the earlier conversion in this folder (process " + std::to_string(haelt) + ") does not end";
        return Warten::NotEnded;
      }
    }
    if (abgebrochen && abgebrochen()) return Warten::Cancelled;
    poll(nullptr, 0, 20);
  }
}

}  // namespace

std::string FolderLock::DefaultFolder() {
  if (const char* laufzeit = std::getenv("XDG_RUNTIME_DIR"); IsAbsolute(laufzeit)) {
    return std::string(laufzeit) + "/quillmora";
  }
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); IsAbsolute(cache)) return std::string(cache) + "/quillmora";
  const char* heim = std::getenv("HOME");
  if (!IsAbsolute(heim)) {
    const passwd* eintrag = getpwuid(getuid());
    heim = eintrag ? eintrag->pw_dir : nullptr;
  }
  return IsAbsolute(heim) ? std::string(heim) + "/.cache/quillmora" : "";
}

std::string FolderLock::Datei(const std::string& sperrOrdner, const std::string& ordner) {
  return sperrOrdner + "/" + LockFileName(LockHash(std::string_view(ordner)));
}

FolderLock FolderLock::Acquire(const std::string& ordner, const std::string& sperrOrdner,
                                      const std::function<bool()>& abgebrochen, pid_t uebergeber) {
  const std::string wo = sperrOrdner.empty() ? DefaultFolder() : sperrOrdner;
  if (wo.empty()) return {State::NoLock, "no folder for the lock (HOME is not set)", -1, ""};
  if (const int fehler = MakeFolders(wo)) return {State::NoLock, wo + ": " + ErrorText(fehler), -1, ""};
  const std::string datei = Datei(wo, ordner);
  {
    const std::lock_guard<std::mutex> schutz(gGehaltenMutex);
    if (gGehalten.count(datei)) return {State::Held, "", -1, ""};
  }
  while (true) {
    const int fd = open(datei.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return {State::NoLock, datei + ": " + ErrorText(errno), -1, ""};

    // First the place in the queue (whoever waited there gives way to the newer runner), then the folder itself.
    pid_t haelt = 0;
    std::string grund;
    Warten stand = TryLock(fd, kWartet, abgebrochen, uebergeber, haelt, grund);
    if (stand == Warten::Ok) stand = TryLock(fd, kLaeuft, abgebrochen, uebergeber, haelt, grund);
    if (stand != Warten::Ok) {
      close(fd);
      if (stand == Warten::Failures) return {State::NoLock, datei + ": " + grund, -1, ""};
      return {stand == Warten::Cancelled ? State::Cancelled : State::NotEnded, grund, -1, ""};
    }
    // The runner before may have removed the file meanwhile; a lock on a removed file guards nothing.
    struct stat offen {
    }, genannt{};
    if (fstat(fd, &offen) != 0 || stat(datei.c_str(), &genannt) != 0 || offen.st_dev != genannt.st_dev ||
        offen.st_ino != genannt.st_ino) {
      close(fd);
      continue;
    }
    struct flock frei = LockRange(F_UNLCK, kWartet);
    fcntl(fd, F_SETLK, &frei);

    // For whoever looks: who converts which folder.
    const std::string inhalt = std::to_string(getpid()) + " " + ordner + "\n";
    if (ftruncate(fd, 0) == 0) (void)!pwrite(fd, inhalt.data(), inhalt.size(), 0);
    const std::lock_guard<std::mutex> schutz(gGehaltenMutex);
    gGehalten.insert(datei);
    return {State::Held, "", fd, datei};
  }
}

FolderLock::FolderLock(FolderLock&& andere) noexcept
    : stand_(andere.stand_), grund_(std::move(andere.grund_)), fd_(andere.fd_), datei_(std::move(andere.datei_)) {
  andere.fd_ = -1;
}

// Asked through the held descriptor: closing any other descriptor of the file would give up this process's locks.
bool FolderLock::OtherWaits() const {
  if (fd_ < 0) return false;
  struct flock bereich = LockRange(F_WRLCK, kWartet);
  return fcntl(fd_, F_GETLK, &bereich) == 0 && bereich.l_type != F_UNLCK;
}

FolderLock::~FolderLock() {
  if (fd_ < 0) return;
  {
    const std::lock_guard<std::mutex> schutz(gGehaltenMutex);
    gGehalten.erase(datei_);
  }
  // Nobody waits: the file goes, so that the lock folder does not fill up with every folder ever converted.
  struct flock warteplatz = LockRange(F_WRLCK, kWartet);
  if (fcntl(fd_, F_SETLK, &warteplatz) == 0) unlink(datei_.c_str());
  close(fd_);
}

}  // namespace quillmora
