#include "overview/overview_run.h"

#include "assets/gifs.h"
#include "overview/overview_page.h"
#include "text/path.h"
#include "text/text_output.h"

namespace quillmora {

Report OverviewRun(FileSystem& fs, const std::string& Titel, const std::string& Verzeichnis) {
  Report bericht;
  if (Verzeichnis.empty()) {
    bericht.errors.push_back({Problem::Kind::NoFolder});
    return bericht;
  }
  // A folder that cannot be listed has no subfolders to show: nothing is written there.
  std::vector<std::string> names;
  if (const FileResult listed = fs.List(Verzeichnis + "\\*.", true, names);
      !listed.Ok() && listed.status != FileResult::Status::NotFound) {
    bericht.errors.push_back({Problem::Kind::FolderNotReadable, Verzeichnis, listed.reason});
    return bericht;
  }
  if (std::optional<Problem> fehler = GrafikUebersicht(fs, Verzeichnis)) {
    bericht.errors.push_back(std::move(*fehler));
    return bericht;
  }
  HTMLDateiIndexUebersicht(fs, Titel, Verzeichnis, bericht);
  return bericht;
}

std::vector<std::string> ForeignOverviewFiles(FileSystem& fs, const std::string& Verzeichnis) {
  const OwnFile files[] = {FixedFile("abzw.gif", AbzwGif()), FixedFile("linie.gif", LineGif())};
  return ForeignFiles(fs, Verzeichnis, files);
}

}  // namespace quillmora
