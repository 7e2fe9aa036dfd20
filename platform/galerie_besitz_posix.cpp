/*
 * Holds a gallery folder for one run on POSIX: the constructor installs a SIGTERM handler that
 * only sets a flag and takes the folder's runner lock, StoppPruefen later acts on that flag, and
 * the destructor releases the lock and restores the earlier handler. gAktiv points to the data of
 * the most recently constructed object.
 */
#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <optional>

#include "platform/galerie_besitz.h"
#include "platform/laeufer_sperre.h"
#include "platform/pfad.h"
#include "platform/script_runner.h"

namespace quillmora {
namespace {

std::atomic<bool> gGestoppt{false};
GalerieBesitz::Daten* gAktiv = nullptr;

// Only an atomic store happens in the handler; the actual stop waits for StoppPruefen.
extern "C" void StoppMerken(int) { gGestoppt.store(true); }

}  // namespace

struct GalerieBesitz::Daten {
  std::optional<LaeuferSperre> sperre;
  struct sigaction vorher {};
};

GalerieBesitz::GalerieBesitz(const std::string& verzeichnis) : d_(std::make_unique<Daten>()) {
  gGestoppt.store(false);
  struct sigaction merken {};
  merken.sa_handler = StoppMerken;
  sigemptyset(&merken.sa_mask);
  merken.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &merken, &d_->vorher);
  gAktiv = d_.get();

  char* echt = realpath(NativerPfad(verzeichnis).c_str(), nullptr);
  // When the folder cannot be resolved no lock is taken and fehler_ is left unset.
  if (echt == nullptr) return;
  const std::string ordner = echt;
  std::free(echt);
  d_->sperre.emplace(LaeuferSperre::Erwerben(ordner, "", {}));
  if (d_->sperre->stand() == LaeuferSperre::Stand::NichtBeendet) fehler_ = d_->sperre->Grund();
}

GalerieBesitz::~GalerieBesitz() {
  gAktiv = nullptr;
  d_->sperre.reset();
  sigaction(SIGTERM, &d_->vorher, nullptr);
}

std::string GalerieBesitz::StoppPruefen() {
  if (!gGestoppt.load() || gAktiv == nullptr) return "";
  // While another runner waits for the lock, the stop is reported as kVerdraengt instead of ending
  // the process.
  if (gAktiv->sperre && gAktiv->sperre->AndererWartet()) return kVerdraengt;
  EndBySignal(SIGTERM);
  return "";
}

void GalerieBesitz::StoppNotieren() {
  if (gAktiv != nullptr) gGestoppt.store(true);
}

}  // namespace quillmora
