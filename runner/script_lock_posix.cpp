#include <cstdlib>

#include "platform/folders.h"
#include "runner/folder_lock.h"
#include "runner/script_lock.h"

namespace quillmora {

ScriptLock LockScriptFolder(const std::string& nativePath, const std::string& lockFolder,
                            const std::function<bool()>& cancelled) {
  ScriptLock result;
  std::string reason;
  const std::string folder = ScriptFolder(nativePath, reason);
  if (folder.empty()) return result;
  // The gallery run that started this runner holds the folder until its pages are written; it is waited for.
  const char* handOver = std::getenv(kHandOverVariable);
  auto lock = std::make_shared<FolderLock>(
      FolderLock::Acquire(folder, lockFolder, cancelled, handOver ? std::atoi(handOver) : 0));
  result.reason = lock->Reason();
  switch (lock->Outcome()) {
    case FolderLock::State::Held:
      result.state = ScriptLock::State::Held;
      result.folder = folder;
      result.otherWaits = [held = lock.get()] { return held->OtherWaits(); };
      break;
    case FolderLock::State::NoLock: result.state = ScriptLock::State::NoLock; break;
    case FolderLock::State::NotEnded: result.state = ScriptLock::State::NotEnded; break;
    case FolderLock::State::Cancelled: break;
  }
  result.holder = std::move(lock);
  return result;
}

std::string StopConversionIn(const std::string& nativeFolder) {
  char* folder = realpath(nativeFolder.c_str(), nullptr);
  if (folder == nullptr) return "";
  // Taking the folder's lock stops whoever holds it; giving it up at once leaves the folder to the new run.
  const FolderLock lock = FolderLock::Acquire(folder, "", {});
  std::free(folder);
  return lock.Outcome() == FolderLock::State::NotEnded ? lock.Reason() : "";
}

}  // namespace quillmora
