#include "platform/wildcard_listing.h"

namespace quillmora {

std::string WildcardListing::Erster(const std::string& muster, bool mitOrdnern) {
  // The names are taken all at once: what the caller writes into the folder meanwhile does not show up.
  namen_.clear();
  fehler_ = dateisystem_.List(muster, mitOrdnern, namen_);
  if (!fehler_.empty()) namen_.clear();
  naechster_ = 0;
  laeuft_ = true;
  return *Naechster();
}

std::optional<std::string> WildcardListing::Naechster() {
  if (!laeuft_) return std::nullopt;
  if (naechster_ < namen_.size()) return namen_[naechster_++];
  // The empty name is given once; the request after it is refused.
  laeuft_ = false;
  return std::string();
}

}  // namespace quillmora
