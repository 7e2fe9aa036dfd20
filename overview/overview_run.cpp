#include "overview/overview_run.h"

#include "assets/gifs.h"
#include "overview/overview_page.h"
#include "text/path.h"

namespace quillmora {

Report OverviewRun(FileSystem& fs, const std::string& Titel, const std::string& Verzeichnis) {
  Report bericht;
  if (Verzeichnis.empty()) {
    bericht.errors.push_back("Verzeichnis: no folder given");
    return bericht;
  }
  if (const std::string fehler = GrafikUebersicht(fs, Verzeichnis); !fehler.empty()) {
    bericht.errors.push_back(NativePath(Verzeichnis + "\\") + fehler);
    return bericht;
  }
  HTMLDateiIndexUebersicht(fs, Titel, Verzeichnis, bericht);
  return bericht;
}

}  // namespace quillmora
