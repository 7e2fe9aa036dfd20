/*
 * Runs the overview step with a text report: a failure from GrafikUebersicht is reported after the
 * folder's native path and stops the run, before the page is written.
 */
#include "overview/uebersicht_lauf.h"

#include "assets/grafik.h"
#include "overview/html_datei_index_uebersicht.h"
#include "platform/pfad.h"

namespace quillmora {

Bericht UebersichtLauf(FileSystem& fs, const std::string& Titel, const std::string& Verzeichnis) {
  Bericht bericht;
  if (Verzeichnis.empty()) {
    bericht.fehler.push_back("Verzeichnis: no folder given");
    return bericht;
  }
  if (const std::string fehler = GrafikUebersicht(fs, Verzeichnis); !fehler.empty()) {
    bericht.fehler.push_back(NativerPfad(Verzeichnis + "\\") + fehler);
    return bericht;
  }
  HTMLDateiIndexUebersicht(fs, Titel, Verzeichnis, bericht);
  return bericht;
}

}  // namespace quillmora
