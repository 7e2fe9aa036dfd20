// On Windows the conversion's own lock (prozess_win32.cpp) guards the folder from the script's start on; the
// gallery run itself takes none.
#include "platform/galerie_besitz.h"

namespace quillmora {

struct GalerieBesitz::Daten {};

GalerieBesitz::GalerieBesitz(const std::string&) {}

GalerieBesitz::~GalerieBesitz() = default;

std::string GalerieBesitz::StoppPruefen() { return ""; }

void GalerieBesitz::StoppNotieren() {}

}  // namespace quillmora
