#include "gallery/galerie_lauf.h"

#include "assets/grafik.h"
#include "gallery/html_datei_index.h"
#include "gallery/html_datei_picture.h"
#include "platform/pfad.h"

namespace quillmora {
namespace {

// Whether a new file can be made in the folder: the reason when not.
std::string OrdnerBeschreibbar(FileSystem& fs, const std::string& Verzeichnis) {
  const std::string probe = Verzeichnis + "\\quillmora-probe.tmp";
  if (std::string fehler = fs.WriteFile(probe, ""); !fehler.empty()) return fehler;
  fs.DeleteMatching(probe);
  return "";
}

}  // namespace

GalerieErgebnis GalerieLauf(FileSystem& fs, ScriptStarter& starter, const GalerieFelder& felder, Bilderliste& liste) {
  GalerieErgebnis ergebnis;
  // The settings come first: a field the run cannot use leaves the folder exactly as it was.
  auto auftrag = EinstellungenLesen(felder);
  if (auto* fehler = std::get_if<Einstellungsfehler>(&auftrag)) {
    ergebnis.einstellungsfehler = *fehler;
    return ergebnis;
  }
  const GalerieAuftrag& a = std::get<GalerieAuftrag>(auftrag);
  // Files already there may still be rewritten where the folder takes no new one, but no thumbnail can be made:
  // said once here, instead of once for each picture by the conversion.
  if (const std::string fehler = OrdnerBeschreibbar(fs, a.Verzeichnis); !fehler.empty()) {
    ergebnis.bericht.fehler.push_back(NativerPfad(a.Verzeichnis) + ": the folder cannot be written: " + fehler);
    return ergebnis;
  }
  if (const std::string fehler = Grafik(fs, a.Verzeichnis); !fehler.empty()) {
    ergebnis.bericht.fehler.push_back(NativerPfad(a.Verzeichnis + "\\") + fehler);
    return ergebnis;
  }
  HTMLDateiIndex(fs, starter, a, liste, ergebnis.bericht);
  HTMLDateiPicture(fs, a.Verzeichnis, a.Copyright, a.Anpassen, liste, ergebnis.bericht);
  return ergebnis;
}

}  // namespace quillmora
