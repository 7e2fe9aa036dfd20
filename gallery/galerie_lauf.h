#pragma once
// The "Start" button: one gallery run.
#include <optional>

#include "gallery/bilderliste.h"
#include "gallery/galerie_auftrag.h"
#include "platform/file_system.h"
#include "platform/script_starter.h"
#include "text/bericht.h"

namespace quillmora {

struct GalerieErgebnis {
  Bericht bericht;
  std::optional<Einstellungsfehler> einstellungsfehler;  ///< set when the fields could not be read
};

/// Reads the settings, writes film.gif and blank.gif, writes index.htm and wizard.bat, starts the script and
/// writes picture.htm. The settings (before anything is written), the images and the viewer page stop the run
/// when they fail; the index writer goes on past its failures. Everything that failed is in the result.
GalerieErgebnis GalerieLauf(FileSystem& fs, ScriptStarter& starter, const GalerieFelder& felder, Bilderliste& liste);

}  // namespace quillmora
