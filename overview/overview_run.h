#pragma once
// The "Übersicht" button: one overview run.
#include <string>
#include <vector>

#include "text/file_system.h"
#include "text/report.h"

namespace quillmora {

/// Writes abzw.gif and linie.gif, then the overview page index.htm linking every subfolder's gallery.
/// A subfolder without a readable index.htm is left out, as usual; failures to write stop the run.
Report OverviewRun(FileSystem& fs, const std::string& Titel, const std::string& Verzeichnis);

/// The pictures an overview run in the folder would replace although this program did not write them: an abzw.gif
/// or linie.gif of other bytes (or unreadable). Their names.
std::vector<std::string> ForeignOverviewFiles(FileSystem& fs, const std::string& Verzeichnis);

}  // namespace quillmora
