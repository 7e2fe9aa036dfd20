#pragma once
// One conversion per gallery folder at a time: the runner takes its script folder's lock before it writes, which
// stops an earlier runner there first. One implementation per system (script_lock_posix.cpp, script_lock_win32.cpp).
#include <functional>
#include <memory>
#include <string>

namespace quillmora {

/// The folder lock of a script's folder, held while the object lives (see FolderLock).
struct ScriptLock {
  enum class State {
    Held,      ///< held: the earlier runner has ended, its hidden files may go
    NoLock,    ///< no lock could be used; `reason` says why, nothing was stopped
    NotEnded,  ///< the earlier runner did not end; `reason` names it
    None,      ///< nothing to do: the folder is unknown, the wait was cut short, or the system has no lock
  };
  State state = State::None;
  std::string reason;
  std::string folder;            ///< the script's real folder when `state` is Held
  std::shared_ptr<void> holder;  ///< keeps the lock
  /// While held: whether a newer runner of the folder asked this one to stop and waits for the lock.
  std::function<bool()> otherWaits;
};

/// The environment variable through which a detached runner learns the process id of the gallery run that
/// started it and still holds the folder (POSIX).
inline constexpr const char* kHandOverVariable = "QUILLMORA_GALLERY_PID";

/// Stops the earlier runner of the folder that holds the script at `nativePath` and takes the folder's lock in
/// `lockFolder` (empty: the standard folder); the gallery run named by kHandOverVariable is waited for, not
/// stopped. `cancelled` is asked while waiting. Never throws.
[[nodiscard]] ScriptLock LockScriptFolder(const std::string& nativePath, const std::string& lockFolder,
                                          const std::function<bool()>& cancelled);

/// Stops a conversion that still runs in the folder `nativeFolder` and waits until it has ended; returns the
/// reason when it did not end, else the empty text (also when the folder does not exist).
[[nodiscard]] std::string StopConversionIn(const std::string& nativeFolder);

}  // namespace quillmora
