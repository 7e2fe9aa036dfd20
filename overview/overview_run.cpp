/*
 * Runs the overview step. It checks the folder can be listed, writes the two GIFs through
 * GrafikUebersicht and then the index page, and the first failure ends the run as a report error.
 * ForeignOverviewFiles names the abzw.gif and linie.gif that differ from the program's own.
 */
#include "overview/overview_run.h"

#include "assets/gifs.h"
#include "overview/overview_page.h"
#include "text/path.h"
#include "text/text_output.h"

namespace quillmora {

Report OverviewRun(FileSystem& fs, const std::string& Titel, const std::string& Verzeichnis) {
  Report report;
  if (Verzeichnis.empty()) {
    report.errors.push_back({Problem::Kind::NoFolder});
    return report;
  }
  // A folder that cannot be listed has no subfolders to show: nothing is written there.
  std::vector<std::string> names;
  // A NotFound result lets the run go on; any other listing failure stops it before anything is
  // written.
  if (const FileResult listed = fs.List(Verzeichnis + "\\*.", true, names);
      !listed.Ok() && listed.status != FileResult::Status::NotFound) {
    report.errors.push_back({Problem::Kind::FolderNotReadable, Verzeichnis, listed.reason});
    return report;
  }
  if (std::optional<Problem> problem = GrafikUebersicht(fs, Verzeichnis)) {
    report.errors.push_back(std::move(*problem));
    return report;
  }
  HTMLDateiIndexUebersicht(fs, Titel, Verzeichnis, report);
  return report;
}

std::vector<std::string> ForeignOverviewFiles(FileSystem& fs, const std::string& Verzeichnis) {
  const OwnFile files[] = {FixedFile("abzw.gif", AbzwGif()), FixedFile("linie.gif", LineGif())};
  return ForeignFiles(fs, Verzeichnis, files);
}

}  // namespace quillmora
