#include <fcntl.h>
#include <poll.h>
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

#include "runner/folder_lock.h"
#include "runner/lock_name.h"

namespace quillmora {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kAfterTerm = std::chrono::seconds(10);  // a convert ends on SIGTERM within a moment
constexpr auto kAfterKill = std::chrono::seconds(5);

// Two bytes of the file are locked with POSIX record locks, whose holder the kernel names (F_GETLK): byte 0
// while a runner converts, byte 1 while a runner waits for byte 0. Record locks are not inherited by children
// and vanish with the process, however it ends.
constexpr off_t kRunning = 0;
constexpr off_t kWaiting = 1;

std::string ErrorText(int error) { return std::strerror(error); }

// Returns 0 or the errno.
int MakeFolders(const std::string& folder) {
  // Each level in turn, owner-only: the names of the galleries a user converts are nobody else's business.
  for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
    const std::string part = folder.substr(0, end);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    if (end == std::string::npos) break;
  }
  return 0;
}

// Why the lock folder is unsafe, empty when it is this user's own folder that nobody else may enter. In a folder
// shared by all (/tmp) another user could have made it first, to read or plant the lock files.
std::string UnsafeFolder(const std::string& folder) {
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0) return ErrorText(errno);
  if (!S_ISDIR(info.st_mode)) return ErrorText(ENOTDIR);
  if (info.st_uid != getuid()) return "the folder belongs to another user";
  // Made by this user with other rights (an older version, a umask of 0): it is the owner's to close.
  if ((info.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) return "open to other users: " + ErrorText(errno);
  return "";
}

struct flock LockRange(short event, off_t byte) {
  struct flock range {};
  range.l_type = event;
  range.l_whence = SEEK_SET;
  range.l_start = byte;
  range.l_len = 1;
  return range;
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
std::mutex gHeldMutex;
std::set<std::string> gHeld;

enum class WaitFor { Ok, Failures, Cancelled, NotEnded };

// Locks `byte`, stopping every process that holds it meanwhile. `holds` gets the last holder.
WaitFor TryLock(int fd, off_t byte, const std::function<bool()>& cancelled, pid_t handOver, pid_t& holds,
                std::string& reason) {
  pid_t stopped = 0;
  bool killed = false;
  Clock::time_point since{};
  while (true) {
    struct flock range = LockRange(F_WRLCK, byte);
    if (fcntl(fd, F_SETLK, &range) == 0) return WaitFor::Ok;
    if (errno != EACCES && errno != EAGAIN && errno != EINTR) {
      reason = "cannot lock: " + ErrorText(errno);
      return WaitFor::Failures;
    }
    range = LockRange(F_WRLCK, byte);
    if (fcntl(fd, F_GETLK, &range) == 0 && range.l_type != F_UNLCK) {
      holds = range.l_pid;
      const auto now = Clock::now();
      if (holds == handOver) {
        // The gallery run that started this runner finishes its pages; then the folder is this runner's.
      } else if (holds != stopped) {
        SendStop(holds, SIGTERM);
        stopped = holds;
        killed = false;
        since = now;
      } else if (!killed && now - since > kAfterTerm) {
        SendStop(holds, SIGKILL);
        killed = true;
        since = now;
      } else if (killed && now - since > kAfterKill) {
        reason = "the earlier conversion in this folder (process " + std::to_string(holds) + ") does not end";
        return WaitFor::NotEnded;
      }
    }
    if (cancelled && cancelled()) return WaitFor::Cancelled;
    poll(nullptr, 0, 20);
  }
}

}  // namespace

std::string FolderLock::DefaultFolder() { return "/tmp/quillmora-" + std::to_string(getuid()); }

std::string FolderLock::File(const std::string& lockFolder, const std::string& folder) {
  struct stat info {};
  const std::string key = stat(folder.c_str(), &info) == 0
                              ? std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino)
                              : folder;  // gone already: no runner can write into it either
  return lockFolder + "/" + LockFileName(LockHash(std::string_view(key)));
}

FolderLock FolderLock::Acquire(const std::string& folder, const std::string& lockFolder,
                               const std::function<bool()>& cancelled, pid_t handOver) {
  const std::string where = lockFolder.empty() ? DefaultFolder() : lockFolder;
  if (const int error = MakeFolders(where)) return {State::NoLock, where + ": " + ErrorText(error), -1, ""};
  if (const std::string unsafe = UnsafeFolder(where); !unsafe.empty()) {
    return {State::NoLock, where + ": " + unsafe, -1, ""};
  }
  const std::string file = File(where, folder);
  {
    const std::lock_guard<std::mutex> guard(gHeldMutex);
    if (gHeld.count(file)) return {State::Held, "", -1, ""};
  }
  while (true) {
    const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return {State::NoLock, file + ": " + ErrorText(errno), -1, ""};

    // First the place in the queue (whoever waited there gives way to the newer runner), then the folder itself.
    pid_t holds = 0;
    std::string reason;
    WaitFor state = TryLock(fd, kWaiting, cancelled, handOver, holds, reason);
    if (state == WaitFor::Ok) state = TryLock(fd, kRunning, cancelled, handOver, holds, reason);
    if (state != WaitFor::Ok) {
      close(fd);
      if (state == WaitFor::Failures) return {State::NoLock, file + ": " + reason, -1, ""};
      return {state == WaitFor::Cancelled ? State::Cancelled : State::NotEnded, reason, -1, ""};
    }
    // The runner before may have removed the file meanwhile; a lock on a removed file guards nothing.
    struct stat opened {
    }, named{};
    if (fstat(fd, &opened) != 0 || stat(file.c_str(), &named) != 0 || opened.st_dev != named.st_dev ||
        opened.st_ino != named.st_ino) {
      close(fd);
      continue;
    }
    struct flock available = LockRange(F_UNLCK, kWaiting);
    fcntl(fd, F_SETLK, &available);

    // For whoever looks: who converts which folder.
    const std::string content = std::to_string(getpid()) + " " + folder + "\n";
    if (ftruncate(fd, 0) == 0) (void)!pwrite(fd, content.data(), content.size(), 0);
    const std::lock_guard<std::mutex> guard(gHeldMutex);
    gHeld.insert(file);
    return {State::Held, "", fd, file};
  }
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : state_(other.state_), reason_(std::move(other.reason_)), fd_(other.fd_), file_(std::move(other.file_)) {
  other.fd_ = -1;
}

// Asked through the held descriptor: closing any other descriptor of the file would give up this process's locks.
bool FolderLock::OtherWaits() const {
  if (fd_ < 0) return false;
  struct flock range = LockRange(F_WRLCK, kWaiting);
  return fcntl(fd_, F_GETLK, &range) == 0 && range.l_type != F_UNLCK;
}

FolderLock::~FolderLock() {
  if (fd_ < 0) return;
  {
    const std::lock_guard<std::mutex> guard(gHeldMutex);
    gHeld.erase(file_);
  }
  // Nobody waits: the file goes, so that the lock folder does not fill up with every folder ever converted.
  struct flock waitSlot = LockRange(F_WRLCK, kWaiting);
  if (fcntl(fd_, F_SETLK, &waitSlot) == 0) unlink(file_.c_str());
  close(fd_);
}

}  // namespace quillmora
