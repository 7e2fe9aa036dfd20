#include "gallery/gallery_run.h"

#include "assets/gifs.h"
#include "gallery/index_page.h"
#include "gallery/viewer_page.h"
#include "text/path.h"

namespace quillmora {
namespace {

// Whether a new file can be made in the folder: the reason when not.
std::string OrdnerBeschreibbar(FileSystem& fs, const std::string& Verzeichnis) {
  const std::string probe = Verzeichnis + "\\quillmora-probe.tmp";
  if (FileResult written = fs.WriteFile(probe, ""); !written.Ok()) return written.reason;
  fs.DeleteMatching(probe);
  return "";
}

}  // namespace

GalleryResult GalleryRun(FileSystem& fs, ScriptStarter& starter, const GalleryFields& felder, Bilderliste& liste) {
  GalleryResult ergebnis;
  // The settings come first: a field the run cannot use leaves the folder exactly as it was.
  auto auftrag = ReadSettings(felder);
  if (auto* fehler = std::get_if<SettingsError>(&auftrag)) {
    ergebnis.settingsError = *fehler;
    return ergebnis;
  }
  const GalerieAuftrag& a = std::get<GalerieAuftrag>(auftrag);
  // Files already there may still be rewritten where the folder takes no new one, but no thumbnail can be made:
  // said once here, instead of once for each picture by the conversion.
  if (const std::string fehler = OrdnerBeschreibbar(fs, a.Verzeichnis); !fehler.empty()) {
    ergebnis.report.errors.push_back(NativePath(a.Verzeichnis) + ": the folder cannot be written: " + fehler);
    return ergebnis;
  }
  if (const std::string fehler = Grafik(fs, a.Verzeichnis); !fehler.empty()) {
    ergebnis.report.errors.push_back(NativePath(a.Verzeichnis + "\\") + fehler);
    return ergebnis;
  }
  HTMLDateiIndex(fs, starter, a, liste, ergebnis.report);
  HTMLDateiPicture(fs, a.Verzeichnis, a.Copyright, a.Anpassen, liste, ergebnis.report);
  return ergebnis;
}

}  // namespace quillmora
