#pragma once
// The "Übersicht" button: one overview run.
#include <string>

#include "platform/file_system.h"
#include "text/bericht.h"

namespace quillmora {

/// Writes abzw.gif and linie.gif, then the overview page index.htm linking every subfolder's gallery.
/// A subfolder without a readable index.htm is left out, as usual; failures to write stop the run.
Bericht UebersichtLauf(FileSystem& fs, const std::string& Titel, const std::string& Verzeichnis);

}  // namespace quillmora
