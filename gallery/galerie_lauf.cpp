#include "gallery/galerie_lauf.h"

#include "assets/grafik.h"
#include "gallery/html_datei_index.h"
#include "gallery/html_datei_picture.h"
#include "platform/pfad.h"

namespace quillmora {

GalerieErgebnis GalerieLauf(FileSystem& fs, ScriptStarter& starter, const GalerieFelder& felder, Bilderliste& liste) {
  GalerieErgebnis ergebnis;
  // The settings come first: a field the run cannot use leaves the folder exactly as it was.
  auto auftrag = EinstellungenLesen(felder);
  if (auto* fehler = std::get_if<Einstellungsfehler>(&auftrag)) {
    ergebnis.einstellungsfehler = *fehler;
    return ergebnis;
  }
  const GalerieAuftrag& a = std::get<GalerieAuftrag>(auftrag);
  if (const std::string fehler = Grafik(fs, a.Verzeichnis); !fehler.empty()) {
    ergebnis.bericht.fehler.push_back(NativerPfad(a.Verzeichnis + "\\") + fehler);
    return ergebnis;
  }
  HTMLDateiIndex(fs, starter, a, liste, ergebnis.bericht);
  HTMLDateiPicture(fs, a.Verzeichnis, a.Copyright, a.Anpassen, liste, ergebnis.bericht);
  return ergebnis;
}

}  // namespace quillmora
