#include "gallery/gallery_run.h"

#include "assets/gifs.h"
#include "gallery/index_page.h"
#include "gallery/script_lines.h"
#include "gallery/viewer_page.h"
#include "text/path.h"
#include "text/text_output.h"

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
  // A folder that cannot be listed hides its pictures, the derived ones to delete and the probe below: nothing
  // written there could be a gallery, and the probe would stay. A missing folder is the probe's to name.
  std::vector<std::string> names;
  if (const FileResult listed = fs.List(a.Verzeichnis + "\\*", true, names);
      !listed.Ok() && listed.status != FileResult::Status::NotFound) {
    ergebnis.report.errors.push_back({Problem::Kind::FolderNotReadable, a.Verzeichnis, listed.reason});
    return ergebnis;
  }
  // Files already there may still be rewritten where the folder takes no new one, but no thumbnail can be made:
  // said once here, instead of once for each picture by the conversion.
  if (const std::string fehler = OrdnerBeschreibbar(fs, a.Verzeichnis); !fehler.empty()) {
    ergebnis.report.errors.push_back({Problem::Kind::FolderNotWritable, a.Verzeichnis, fehler});
    return ergebnis;
  }
  if (std::optional<Problem> fehler = Grafik(fs, a.Verzeichnis)) {
    ergebnis.report.errors.push_back(std::move(*fehler));
    return ergebnis;
  }
  ergebnis.indexWritten = HTMLDateiIndex(fs, starter, a, liste, ergebnis.report);
  HTMLDateiPicture(fs, a.Verzeichnis, a.Copyright, a.Anpassen, liste, ergebnis.report);
  return ergebnis;
}

std::vector<std::string> ForeignGalleryFiles(FileSystem& fs, const std::string& Verzeichnis) {
  const OwnFile files[] = {
      {"picture.htm", kPageHeadBytes, IsViewerPage},
      {"wizard.bat", kPageHeadBytes, IsWizardScript},
      FixedFile("film.gif", FilmGif()),
      FixedFile("blank.gif", BlankGif()),
  };
  return ForeignFiles(fs, Verzeichnis, files);
}

}  // namespace quillmora
