#include "gallery/galerie_lauf.h"

#include "assets/grafik.h"
#include "gallery/html_datei_index.h"
#include "gallery/html_datei_picture.h"
#include "platform/pfad.h"

namespace quillmora {

GalerieErgebnis GalerieLauf(FileSystem& fs, ScriptStarter& starter, const GalerieFelder& felder, Bilderliste& liste) {
  GalerieErgebnis ergebnis;
  // An empty folder text would put every file into the root folder.
  if (felder.Verzeichnis.empty()) {
    ergebnis.einstellungsfehler = Einstellungsfehler{"Verzeichnis", "", Einstellungsfehler::Grund::Leer};
    return ergebnis;
  }
  if (const std::string fehler = Grafik(fs, felder.Verzeichnis); !fehler.empty()) {
    ergebnis.bericht.fehler.push_back(NativerPfad(felder.Verzeichnis + "\\") + fehler);
    return ergebnis;
  }
  auto auftrag = EinstellungenLesen(felder);
  if (auto* fehler = std::get_if<Einstellungsfehler>(&auftrag)) {
    ergebnis.einstellungsfehler = *fehler;
    return ergebnis;
  }
  const GalerieAuftrag& a = std::get<GalerieAuftrag>(auftrag);
  HTMLDateiIndex(fs, starter, a, liste, ergebnis.bericht);
  HTMLDateiPicture(fs, a.Verzeichnis, a.Copyright, a.Anpassen, liste, ergebnis.bericht);
  return ergebnis;
}

}  // namespace quillmora
