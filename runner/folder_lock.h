#pragma once
// One conversion per gallery folder at a time. A runner holds its folder's lock while it converts; a new runner
// for the same folder stops the one before it and waits until it has ended, so two never write the same files.
// The lock files live in one folder per user, never in the gallery, and are named by the gallery folder itself (its
// device and inode), so that runs meet there whatever path or environment each one was started with.
#include <sys/types.h>

#include <functional>
#include <string>

namespace quillmora {

class FolderLock {
 public:
  enum class State {
    Held,       ///< this process holds the folder's lock until the object goes
    NoLock,     ///< no lock file could be used (`Reason` says why); nothing was stopped
    Cancelled,  ///< `cancelled` answered true while an earlier runner was still ending
    NotEnded,   ///< an earlier runner did not end even after SIGKILL; `Reason` names it
  };

  /// Takes the lock of the folder `folder` (an absolute path) in `lockFolder` (made if missing, refused unless it is
  /// the user's own and closed to others; empty: the DefaultFolder). A runner that holds it, or waits for it, gets
  /// SIGTERM (its whole process group when it leads one, so its convert processes too) and, when it has not ended 10 s
  /// later, SIGKILL; of several that wait, the newest goes on. The process `handOver` (the gallery run that started
  /// this runner) is not stopped but waited for while it finishes its pages. When this process holds the lock already,
  /// the result is held and gives nothing up when it goes. `cancelled` is asked while waiting. Never throws; the
  /// outcome is in `state`.
  static FolderLock Acquire(const std::string& folder, const std::string& lockFolder,
                            const std::function<bool()>& cancelled, pid_t handOver = 0);

  /// /tmp/quillmora-<user id>, whatever the environment says: every run of the user finds it, even one without
  /// XDG_RUNTIME_DIR or HOME. Acquire uses it only when the user owns it and nobody else may enter it.
  static std::string DefaultFolder();

  /// The lock file of `folder`: "runner-", a 64-bit hash of its device and inode in hex, ".lock"; a bind mount, a
  /// link or another spelling of the folder meets the same file.
  static std::string File(const std::string& lockFolder, const std::string& folder);

  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&&) = delete;
  FolderLock(const FolderLock&) = delete;
  /// Gives the lock up, and removes its file when no other runner waits for it.
  ~FolderLock();

  State Outcome() const { return state_; }
  /// Whether another process waits for the lock this object holds: a newer run asked this one to stop.
  bool OtherWaits() const;
  const std::string& Reason() const { return reason_; }

 private:
  FolderLock(State state, std::string reason, int fd, std::string file)
      : state_(state), reason_(std::move(reason)), fd_(fd), file_(std::move(file)) {}

  State state_;
  std::string reason_;
  int fd_;
  std::string file_;
};

}  // namespace quillmora
