#include "runner/script_lock.h"

#include <cstdlib>

#include "platform/process.h"
#include "runner/folder_lock.h"

namespace quillmora {

ScriptLock LockScriptFolder(const std::string& nativerPfad, const std::string& sperrOrdner,
                                 const std::function<bool()>& abgebrochen) {
  ScriptLock ergebnis;
  std::string grund;
  const std::string ordner = ScriptFolder(nativerPfad, grund);
  if (ordner.empty()) return ergebnis;
  // The gallery run that started this runner holds the folder until its pages are written; it is waited for.
  const char* uebergeber = std::getenv(kHandOverVariable);
  auto sperre = std::make_shared<FolderLock>(
      FolderLock::Acquire(ordner, sperrOrdner, abgebrochen, uebergeber ? std::atoi(uebergeber) : 0));
  ergebnis.reason = sperre->Reason();
  switch (sperre->Outcome()) {
    case FolderLock::State::Held:
      ergebnis.state = ScriptLock::State::Held;
      ergebnis.folder = ordner;
      break;
    case FolderLock::State::NoLock: ergebnis.state = ScriptLock::State::NoLock; break;
    case FolderLock::State::NotEnded: ergebnis.state = ScriptLock::State::NotEnded; break;
    case FolderLock::State::Cancelled: break;
  }
  ergebnis.holder = std::move(sperre);
  return ergebnis;
}

std::string StopConversionIn(const std::string& nativerOrdner) {
  char* ordner = realpath(nativerOrdner.c_str(), nullptr);
  if (ordner == nullptr) return "";
  // Taking the folder's lock stops whoever holds it; giving it up at once leaves the folder to the new run.
  const FolderLock sperre = FolderLock::Acquire(ordner, "", {});
  std::free(ordner);
  return sperre.Outcome() == FolderLock::State::NotEnded ? sperre.Reason() : "";
}

}  // namespace quillmora
