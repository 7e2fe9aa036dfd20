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

std::atomic<bool> gStopped{false};
FolderOwnership::Data* gActive = nullptr;

extern "C" void RememberStop(int) { gStopped.store(true); }

}  // namespace

struct FolderOwnership::Data {
  std::optional<FolderLock> lock;
  struct sigaction before {};
};

FolderOwnership::FolderOwnership(const std::string& directory) : d_(std::make_unique<Data>()) {
  gStopped.store(false);
  struct sigaction remember {};
  remember.sa_handler = RememberStop;
  sigemptyset(&remember.sa_mask);
  remember.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &remember, &d_->before);
  gActive = d_.get();

  char* real = realpath(NativePath(directory).c_str(), nullptr);
  if (real == nullptr) return;
  const std::string folder = real;
  std::free(real);
  d_->lock.emplace(FolderLock::Acquire(folder, "", {}));
  if (d_->lock->Outcome() == FolderLock::State::NotEnded) error_ = d_->lock->Reason();
}

FolderOwnership::~FolderOwnership() {
  gActive = nullptr;
  d_->lock.reset();
  sigaction(SIGTERM, &d_->before, nullptr);
}

std::string FolderOwnership::CheckStop() {
  if (!gStopped.load() || gActive == nullptr) return "";
  if (gActive->lock && gActive->lock->OtherWaits()) return kSuperseded;
  EndBySignal(SIGTERM);
  return "";
}

void FolderOwnership::NoteStop() {
  if (gActive != nullptr) gStopped.store(true);
}

}  // namespace quillmora
