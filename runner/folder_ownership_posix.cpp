/*
 * Holds a gallery folder's lock for the life of a FolderOwnership and meanwhile turns SIGTERM into
 * a recorded stop. The constructor clears any earlier stop, installs the handler while saving the
 * previous action, publishes its Data in gActive, and only then resolves the folder and acquires
 * its lock. The destructor undoes these steps in reverse. CheckStop reads the recorded signal and
 * asks the lock whether a newer run waits.
 */
#include <signal.h>

#include <cstdlib>
#include <optional>

#include "platform/stop_request.h"
#include "runner/folder_lock.h"
#include "runner/folder_ownership.h"
#include "text/path.h"

namespace quillmora {
namespace {

FolderOwnership::Data* gActive = nullptr;

extern "C" void RememberStop(int) { RequestStop(SIGTERM); }

}  // namespace

struct FolderOwnership::Data {
  std::optional<FolderLock> lock;
  struct sigaction before {};
};

FolderOwnership::FolderOwnership(const std::string& directory) : d_(std::make_unique<Data>()) {
  ClearStop();
  struct sigaction remember {};
  remember.sa_handler = RememberStop;
  sigemptyset(&remember.sa_mask);
  remember.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &remember, &d_->before);
  gActive = d_.get();

  char* real = realpath(NativePath(directory).c_str(), nullptr);
  // A folder that realpath cannot resolve stays unheld and sets no error.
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
  // SIGTERM is how a newer run asks; a stop the program asked for itself ends nothing here.
  if (StopSignal() != SIGTERM || gActive == nullptr) return "";
  if (gActive->lock && gActive->lock->OtherWaits()) return kSuperseded;
  EndBySignal(SIGTERM);
  return "";
}

}  // namespace quillmora
