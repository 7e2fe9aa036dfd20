#include "runner/folder_ownership.h"

#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <optional>

#include "runner/folder_lock.h"
#include "text/path.h"
#include "platform/process.h"

namespace quillmora {
namespace {

std::atomic<bool> gGestoppt{false};
FolderOwnership::Data* gAktiv = nullptr;

extern "C" void RememberStop(int) { gGestoppt.store(true); }

}  // namespace

struct FolderOwnership::Data {
  std::optional<FolderLock> sperre;
  struct sigaction vorher {};
};

FolderOwnership::FolderOwnership(const std::string& verzeichnis) : d_(std::make_unique<Data>()) {
  gGestoppt.store(false);
  struct sigaction merken {};
  merken.sa_handler = RememberStop;
  sigemptyset(&merken.sa_mask);
  merken.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &merken, &d_->vorher);
  gAktiv = d_.get();

  char* echt = realpath(NativePath(verzeichnis).c_str(), nullptr);
  if (echt == nullptr) return;
  const std::string ordner = echt;
  std::free(echt);
  d_->sperre.emplace(FolderLock::Acquire(ordner, "", {}));
  if (d_->sperre->Outcome() == FolderLock::State::NotEnded) fehler_ = d_->sperre->Reason();
}

FolderOwnership::~FolderOwnership() {
  gAktiv = nullptr;
  d_->sperre.reset();
  sigaction(SIGTERM, &d_->vorher, nullptr);
}

std::string FolderOwnership::CheckStop() {
  if (!gGestoppt.load() || gAktiv == nullptr) return "";
  if (gAktiv->sperre && gAktiv->sperre->OtherWaits()) return kSuperseded;
  EndBySignal(SIGTERM);
  return "";
}

void FolderOwnership::NoteStop() {
  if (gAktiv != nullptr) gGestoppt.store(true);
}

}  // namespace quillmora
