#include "gallery/gallery_run.h"

#include "assets/gifs.h"
#include "gallery/index_page.h"
#include "gallery/script_lines.h"
#include "gallery/viewer_page.h"
#include "text/path.h"
#include "text/text_output.h"

namespace quillmora {
GalleryResult GalleryRun(FileSystem& fs, ScriptStarter& starter, const GalleryFields& fields, Bilderliste& pictures) {
  GalleryResult result;
  // The settings come first: a field the run cannot use leaves the folder exactly as it was.
  auto settings = ReadSettings(fields);
  if (auto* error = std::get_if<SettingsError>(&settings)) {
    result.settingsError = *error;
    return result;
  }
  const GalerieAuftrag& a = std::get<GalerieAuftrag>(settings);
  // A folder that cannot be listed hides its pictures, the derived ones to delete and the probe below: nothing
  // written there could be a gallery, and the probe would stay. A missing folder is the probe's to name.
  std::vector<std::string> names;
  if (const FileResult listed = fs.List(a.Verzeichnis + "\\*", true, names);
      !listed.Ok() && listed.status != FileResult::Status::NotFound) {
    result.report.errors.push_back({Problem::Kind::FolderNotReadable, a.Verzeichnis, listed.reason});
    return result;
  }
  // Files already there may still be rewritten where the folder takes no new one, but no thumbnail can be made:
  // said once here, instead of once for each picture by the conversion.
  if (const FileResult probed = ProbeWrite(fs, a.Verzeichnis); !probed.Ok()) {
    result.report.errors.push_back({Problem::Kind::FolderNotWritable, a.Verzeichnis, probed.reason});
    return result;
  }
  if (std::optional<Problem> error = Grafik(fs, a.Verzeichnis)) {
    result.report.errors.push_back(std::move(*error));
    return result;
  }
  result.indexWritten = HTMLDateiIndex(fs, starter, a, pictures, result.report);
  HTMLDateiPicture(fs, a.Verzeichnis, a.Copyright, a.Anpassen, pictures, result.report);
  return result;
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
