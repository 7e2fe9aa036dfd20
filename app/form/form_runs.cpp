/*
 * Turns the form's fields and the core runs' results into what the form shows. CheckGallery and
 * CheckOverview refuse bad settings or an unusable folder before anything is written. RunGallery,
 * RunLibraryGalleries and RunOverview wrap the core runs, turning a thrown exception into a Fault
 * problem; the first two hold FolderOwnership of a folder while writing it. ConversionTally
 * gathers a conversion's progress reports and its end, which GalleryStatus and ConversionLines
 * read. The status and message functions map outcomes and problem kinds to German texts marked for
 * translation.
 */
#include "app/form/form_runs.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <variant>

#include "app/form/form_checks.h"
#include "gallery/gallery_run.h"
#include "overview/overview_run.h"
#include "runner/folder_ownership.h"
#include "text/escape_controls.h"
#include "text/path.h"

namespace quillmora {
namespace {

// The status line's short reason for a folder the run cannot use.
const char* FolderStatus(FolderCheck::State state) {
  using S = FolderCheck::State;
  // NotWritable, Usable and any value not listed share the general "kann nicht geschrieben werden"
  // text after the switch.
  switch (state) {
    case S::Missing: return QT_TRANSLATE_NOOP("Form", "Nichts geschrieben: Der Ordner existiert nicht.");
    case S::Unreadable: return QT_TRANSLATE_NOOP("Form", "Nichts geschrieben: Der Ordner ist nicht lesbar.");
    case S::ReadOnly: return QT_TRANSLATE_NOOP("Form", "Nichts geschrieben: Der Ordner ist schreibgeschützt.");
    case S::NotWritable:
    case S::Usable: break;
  }
  return QT_TRANSLATE_NOOP("Form", "Nichts geschrieben: In den Ordner kann nicht geschrieben werden.");
}

std::optional<Refusal> FolderRefusal(FileSystem& fs, const std::string& Verzeichnis) {
  const FolderCheck check = CheckFolder(fs, Verzeichnis);
  const std::optional<FormText> message = FolderMessage(check, Verzeichnis);
  // FolderMessage returning nothing means the folder passes, so there is no refusal.
  if (!message) return std::nullopt;
  Refusal refusal{*message, {FolderStatus(check.state), {}}, {}};
  // Only a missing folder gets the extra hint to pick it from the list or create it first.
  if (check.state == FolderCheck::State::Missing) {
    refusal.hints.push_back(
        {QT_TRANSLATE_NOOP("Form", "Wählen Sie ihn in der Liste, oder legen Sie ihn zuerst an."), {}});
  }
  return refusal;
}

// The system's own words about a problem, for "Details": the file or folder, then the reason.
std::optional<std::string> ProblemDetail(const Problem& problem) {
  // A problem without a reason adds no detail. Otherwise the place is the native path, else the
  // name, and the reason stands alone when both are empty.
  if (problem.reason.empty()) return std::nullopt;
  const std::string place = problem.path.empty() ? problem.name : NativePath(problem.path);
  return ShownDetail(place.empty() ? problem.reason : place + ": " + problem.reason);
}

// A message box for the core's failures and warnings: a German line for each, the system's words behind "Details".
std::optional<FormMessage> ReportMessage(const Report& report, const char* failedHeadline, const char* hintHeadline) {
  // Returns no box when the run succeeded without warnings. A succeeded run that has warnings gets
  // an Information box with the hint headline; any error makes it a Warning.
  if (report.Succeeded() && report.warnings.empty()) return std::nullopt;
  FormMessage message{report.Succeeded() ? FormMessage::Kind::Information : FormMessage::Kind::Warning,
                      {report.Succeeded() ? hintHeadline : failedHeadline, {}},
                      {},
                      {}};
  // Errors come before warnings. Details are added only for problems with a reason, so details can
  // be fewer than lines.
  for (const std::vector<Problem>* problems : {&report.errors, &report.warnings}) {
    for (const Problem& problem : *problems) {
      message.lines.push_back(ProblemLine(problem));
      if (std::optional<std::string> detail = ProblemDetail(problem)) message.details.push_back(std::move(*detail));
    }
  }
  return message;
}

}  // namespace

std::optional<Refusal> CheckGallery(FileSystem& fs, const GalleryFields& fields) {
  const auto settings = ReadSettings(fields);
  if (const auto* error = std::get_if<SettingsError>(&settings)) {
    return Refusal{
        SettingsMessage(*error),
        {QT_TRANSLATE_NOOP("Form", "Nichts geschrieben: %1 ist ungültig."), {FormArg(FieldLabel(error->field), true)}},
        {}};
  }
  // The folder checked is the one from the parsed GalerieAuftrag, not the raw field text.
  return FolderRefusal(fs, std::get<GalerieAuftrag>(settings).Verzeichnis);
}

std::optional<Refusal> CheckOverview(FileSystem& fs, const std::string& Verzeichnis) {
  // An empty folder is refused with its own line before the file system is touched.
  if (Verzeichnis.empty()) {
    return Refusal{
        {QT_TRANSLATE_NOOP("Form", "%1: kein Ordner angegeben"), {FormArg(FieldLabel("Verzeichnis"), true)}},
        {QT_TRANSLATE_NOOP("Form", "Nichts geschrieben: %1 ist ungültig."), {FormArg(FieldLabel("Verzeichnis"), true)}},
        {}};
  }
  return FolderRefusal(fs, Verzeichnis);
}

FormText DeclinedStatus() { return {QT_TRANSLATE_NOOP("Form", "Nichts geschrieben."), {}}; }

GalleryOutcome RunGallery(FileSystem& fs, ScriptStarter& starter, const GalleryFields& fields, Bilderliste& pictures) {
  GalleryOutcome outcome;
  {
    // The folder is this run's from its first write until its script has taken over.
    FolderOwnership ownership(fields.Verzeichnis);
    try {
      if (ownership.Error().empty()) {
        GalleryResult result = GalleryRun(fs, starter, fields, pictures);
        outcome.settingsError = std::move(result.settingsError);
        outcome.report = std::move(result.report);
        outcome.indexWritten = result.indexWritten;
      } else {
        // If ownership fails, nothing is written; the ownership error text becomes a
        // FolderNotTaken problem.
        outcome.report.errors.push_back({Problem::Kind::FolderNotTaken, fields.Verzeichnis, ownership.Error()});
      }
    } catch (const std::exception& fault) {  // a fault of the program; the form stays usable
      outcome.report.errors.push_back({Problem::Kind::Fault, "", fault.what()});
    }
    // CheckStop is read while ownership is still held. A non-empty text marks the run superseded,
    // which rules out the conversion through ConvertsAfter.
    outcome.superseded = FolderOwnership::CheckStop();
  }
  // A settings error reports zero pictures, since the list is kept between runs and may still hold
  // an earlier count.
  outcome.pictures = outcome.settingsError ? 0 : pictures.count;
  return outcome;
}

LibraryResult RunLibraryGalleries(FileSystem& fs, ScriptStarter& starter, const LibraryPlan& plan,
                                  const GalleryFields& fields, bool force) {
  // LibraryRun calls this per folder. It returns the ownership error text, skipping the write, or
  // else CheckStop's text after the write.
  const auto owned = [](const std::string& Verzeichnis, const std::function<void()>& write) -> std::string {
    FolderOwnership ownership(Verzeichnis);
    if (!ownership.Error().empty()) return ownership.Error();
    write();
    return FolderOwnership::CheckStop();
  };
  try {
    return LibraryRun(fs, starter, plan, fields, force, owned);
  } catch (const std::exception& fault) {  // a fault of the program; the form stays usable
    // A fault becomes one unnamed gallery entry carrying the Fault problem, so LibraryMessage
    // reports it. Its empty script list makes MakeMissingGalleries go straight to the overview.
    LibraryResult result;
    result.galleries.push_back({"", {}});
    result.galleries.back().result.report.errors.push_back({Problem::Kind::Fault, "", fault.what()});
    return result;
  }
}

OverviewOutcome RunOverview(FileSystem& fs, const std::string& Titel, const std::string& Verzeichnis) {
  OverviewOutcome outcome;
  // A fault is recorded, but the subfolder listing below still runs.
  try {
    outcome.report = OverviewRun(fs, Titel, Verzeichnis);
  } catch (const std::exception& fault) {  // a fault of the program; the form stays usable
    outcome.report.errors.push_back({Problem::Kind::Fault, "", fault.what()});
  }
  std::vector<std::string> names;
  // If the folder cannot be listed, withoutGallery stays empty and the outcome is returned as it
  // is.
  if (!fs.List(Verzeichnis + "\\*.", true, names).Ok()) return outcome;
  for (const std::string& name : names) {
    std::vector<std::string> page;
    // Not found: no folder at all (a file without a dot); a listed folder without the page has no gallery.
    const FileResult listed = fs.List(Verzeichnis + "\\" + name + "\\index.htm", false, page);
    // Only a probe that succeeds and finds no index.htm counts a folder as without a gallery; a
    // failed probe skips the name.
    if (listed.Ok() && page.empty()) outcome.withoutGallery.push_back(name);
  }
  return outcome;
}

void ConversionTally::Add(const ScriptProgress& progress) {
  // Counts are overwritten by each report, so the latest one wins. A report with started set
  // changes only the counts.
  pictures_ = progress.pictures;
  picturesDone_ = progress.picturesDone;
  if (progress.started) return;
  // Each list holds a picture at most once, even if it is reported again.
  const auto note = [&progress](std::vector<std::string>& pictures) {
    if (std::find(pictures.begin(), pictures.end(), progress.picture) == pictures.end()) {
      pictures.push_back(progress.picture);
    }
  };
  // A failed report never adds to warned_ or madeNow_. An earlier successful report may already
  // have put the picture in madeNow_, which FromCache allows for.
  if (!progress.ok) note(failed_);
  if (progress.ok && progress.warning) note(warned_);
  if (progress.ok && !progress.cached) note(madeNow_);
}

int ConversionTally::FromCache() const {
  // Example: 5 done and 1 failed gives Converted 4. If madeNow_ holds 3 pictures, none of them
  // failed, FromCache is 4 − 3 = 1. std::max keeps the result at zero or above.
  const auto failed = [this](const std::string& picture) {
    return std::find(failed_.begin(), failed_.end(), picture) != failed_.end();
  };
  const auto made = static_cast<int>(
      std::count_if(madeNow_.begin(), madeNow_.end(), [&](const std::string& picture) { return !failed(picture); }));
  return std::max(0, Converted() - made);
}

void ConversionTally::Finish(const ScriptResult& result) {
  finished_ = true;
  stopped_ = result.stopped;
  superseded_ = result.superseded;
  signal_ = result.signal;
  if (!result.messages.empty() && result.messages.front().line == 0) notRun_ = result.messages.front().text;
  noImageMagick_ = result.noImageMagick;
}

// Example: 4 done with 1 failed gives 3; the floor at 0 covers more failures than completions.
int ConversionTally::Converted() const { return std::max(0, picturesDone_ - static_cast<int>(failed_.size())); }

const char* OpenPageText() { return QT_TRANSLATE_NOOP("Form", "index.htm öffnen"); }

// The checks run in a fixed order, and the first match wins: settings error, supersession,
// failure, empty gallery, no tally, unfinished, stopped, not run, partial, warned, cache. The last
// field says whether the status links the index page.
StatusLine GalleryStatus(const GalleryOutcome& outcome, const ConversionTally* conversion, bool started) {
  using O = StatusLine::Outcome;
  if (outcome.settingsError) {
    return {O::NothingWritten,
            {QT_TRANSLATE_NOOP("Form", "Nichts geschrieben: %1 ist ungültig."),
             {FormArg(FieldLabel(outcome.settingsError->field), true)}},
            false};
  }
  // Supersession counts whether the gallery run or the conversion noticed the newer run.
  if (!outcome.superseded.empty() || (conversion && conversion->Superseded())) {
    return {O::Cancelled,
            {QT_TRANSLATE_NOOP("Form", "Abgebrochen: Ein neuerer Lauf im selben Ordner hat übernommen."), {}},
            false};
  }
  if (!outcome.report.Succeeded()) {
    return {O::Failed, {QT_TRANSLATE_NOOP("Form", "Galerie mit Fehlern geschrieben (siehe Meldung)."), {}}, false};
  }
  const int n = outcome.pictures;
  const std::string count = std::to_string(n);
  if (n == 0) return {O::Written, {QT_TRANSLATE_NOOP("Form", "Leere Galerie geschrieben."), {}}, true};
  // Without a tally, started tells whether a conversion is on its way.
  if (!conversion) {
    if (!started) {
      return {O::NotConverted, {QT_TRANSLATE_NOOP("Form", "Galerie geschrieben, Bilder nicht umgewandelt."), {}}, true};
    }
    return {O::Converting,
            n == 1 ? FormText{QT_TRANSLATE_NOOP("Form", "Galerie geschrieben, 1 Bild wird umgewandelt."), {}}
                   : FormText{QT_TRANSLATE_NOOP("Form", "Galerie geschrieben, %1 Bilder werden umgewandelt."), {count}},
            true};
  }
  const std::string converted = std::to_string(conversion->Converted());
  // While unfinished, the line gives no count and offers no link.
  if (!conversion->Finished()) {
    return {
        O::Converting, {QT_TRANSLATE_NOOP("Form", "Galerie geschrieben, die Bilder werden umgewandelt …"), {}}, false};
  }
  // "von 1 Bild", "von 3 Bildern": the dative after "von".
  if (conversion->Stopped()) {
    return {O::Cancelled,
            n == 1 ? FormText{QT_TRANSLATE_NOOP(
                                  "Form", "Abgebrochen: %1 von 1 Bild umgewandelt, die Galerie ist unvollständig"),
                              {converted}}
                   : FormText{QT_TRANSLATE_NOOP(
                                  "Form", "Abgebrochen: %1 von %2 Bildern umgewandelt, die Galerie ist unvollständig"),
                              {converted, count}},
            false};
  }
  if (!conversion->NotRun().empty()) {
    return {O::NotConverted, {QT_TRANSLATE_NOOP("Form", "Galerie geschrieben, Bilder nicht umgewandelt."), {}}, true};
  }
  // Example: n = 5 with 3 converted gives "3 von 5 Bildern umgewandelt".
  if (conversion->Converted() < n) {
    return {O::PartlyConverted,
            n == 1 ? FormText{QT_TRANSLATE_NOOP("Form", "Galerie geschrieben, %1 von 1 Bild umgewandelt."), {converted}}
                   : FormText{QT_TRANSLATE_NOOP("Form", "Galerie geschrieben, %1 von %2 Bildern umgewandelt."),
                              {converted, count}},
            true};
  }
  // Warnings are reported only once every picture counts as converted.
  const std::vector<std::string>& warned = conversion->WarnedPictures();
  if (warned.size() == 1) {
    return {O::Warned,
            {QT_TRANSLATE_NOOP("Form", "Galerie geschrieben; ImageMagick hat beim Bild %1 gewarnt."),
             {EscapeControls(warned.front())}},
            true};
  }
  if (warned.size() > 1) {
    return {O::Warned,
            {QT_TRANSLATE_NOOP("Form", "Galerie geschrieben; ImageMagick hat bei %1 Bildern gewarnt, zuerst bei %2."),
             {std::to_string(warned.size()), EscapeControls(warned.front())}},
            true};
  }
  // A rerun takes unchanged pictures from the conversion cache: it says so rather than claim a conversion.
  const int fromCache = conversion->FromCache();
  // Example: n = 5 with FromCache 5 gives the all-unchanged line; FromCache 2 gives the mixed line
  // below with "3 umgewandelt, 2 unverändert übernommen".
  if (fromCache == n) {
    return {
        O::Written,
        n == 1 ? FormText{QT_TRANSLATE_NOOP("Form", "Galerie geschrieben, 1 Bild unverändert übernommen."), {}}
               : FormText{QT_TRANSLATE_NOOP("Form", "Galerie geschrieben, %1 Bilder unverändert übernommen."), {count}},
        true};
  }
  if (fromCache > 0) {
    return {O::Written,
            {QT_TRANSLATE_NOOP("Form", "Galerie geschrieben, %1 umgewandelt, %2 unverändert übernommen."),
             {std::to_string(n - fromCache), std::to_string(fromCache)}},
            true};
  }
  return {O::Written,
          n == 1 ? FormText{QT_TRANSLATE_NOOP("Form", "Galerie geschrieben, 1 Bild umgewandelt."), {}}
                 : FormText{QT_TRANSLATE_NOOP("Form", "Galerie geschrieben, %1 Bilder umgewandelt."), {count}},
          true};
}

StatusLine OverviewStatus(const OverviewOutcome& outcome) {
  using O = StatusLine::Outcome;
  if (!outcome.report.Succeeded()) {
    return {O::Failed, {QT_TRANSLATE_NOOP("Form", "Übersicht mit Fehlern geschrieben (siehe Meldung)."), {}}, false};
  }
  // Folders without a gallery still count as Written with a link; only the text names how many
  // there are.
  const size_t without = outcome.withoutGallery.size();
  if (without == 0) return {O::Written, {QT_TRANSLATE_NOOP("Form", "Übersicht geschrieben."), {}}, true};
  return {O::Written,
          without == 1 ? FormText{QT_TRANSLATE_NOOP("Form", "Übersicht geschrieben, 1 Ordner ohne Galerie."), {}}
                       : FormText{QT_TRANSLATE_NOOP("Form", "Übersicht geschrieben, %1 Ordner ohne Galerie."),
                                  {std::to_string(without)}},
          true};
}

std::optional<FormMessage> GalleryMessage(const GalleryOutcome& outcome) {
  // Supersession takes precedence over every other message; the newer run's text goes into the
  // details, escaped.
  if (!outcome.superseded.empty()) {
    return FormMessage{FormMessage::Kind::Warning,
                       {QT_TRANSLATE_NOOP("Form", "Ein neuerer Lauf im selben Ordner hat übernommen."), {}},
                       {},
                       {EscapeControls(outcome.superseded)}};
  }
  if (outcome.settingsError) {
    return FormMessage{FormMessage::Kind::Warning,
                       {QT_TRANSLATE_NOOP("Form", "Die Galerie wurde nicht geschrieben:"), {}},
                       {SettingsMessage(*outcome.settingsError)},
                       {}};
  }
  return ReportMessage(outcome.report, QT_TRANSLATE_NOOP("Form", "Nicht alles an der Galerie ist gelungen."),
                       QT_TRANSLATE_NOOP("Form", "Die Galerie ist geschrieben, mit Hinweisen."));
}

std::optional<FormMessage> LibraryMessage(const LibraryResult& result) {
  // The problems of all galleries are merged in gallery order into one report, so a single box
  // covers every gallery.
  Report all;
  for (const LibraryGallery& gallery : result.galleries) {
    const Report& report = gallery.result.report;
    all.errors.insert(all.errors.end(), report.errors.begin(), report.errors.end());
    all.warnings.insert(all.warnings.end(), report.warnings.begin(), report.warnings.end());
  }
  return ReportMessage(all, QT_TRANSLATE_NOOP("Form", "Nicht alles an den Galerien ist gelungen."),
                       QT_TRANSLATE_NOOP("Form", "Die Galerien sind geschrieben, mit Hinweisen."));
}

StatusLine LibraryConvertingStatus() {
  return {StatusLine::Outcome::Converting,
          {QT_TRANSLATE_NOOP("Form", "Galerien geschrieben, die Bilder werden umgewandelt …"), {}},
          false};
}

std::optional<FormMessage> OverviewMessage(const OverviewOutcome& outcome) {
  std::optional<FormMessage> message =
      ReportMessage(outcome.report, QT_TRANSLATE_NOOP("Form", "Nicht alles an der Übersicht ist gelungen."),
                    QT_TRANSLATE_NOOP("Form", "Die Übersicht ist geschrieben, mit Hinweisen."));
  // Folders without a gallery are appended after a heading; if the report needed no box, an
  // Information box is created to hold them.
  if (outcome.withoutGallery.empty()) return message;
  if (!message) {
    message = FormMessage{
        FormMessage::Kind::Information, {QT_TRANSLATE_NOOP("Form", "Die Übersicht ist geschrieben."), {}}, {}, {}};
  }
  message->lines.push_back({QT_TRANSLATE_NOOP("Form", "Ohne Galerie, daher nicht in der Übersicht:"), {}});
  for (const std::string& name : outcome.withoutGallery) message->lines.push_back({"%1", {EscapeControls(name)}});
  return message;
}

FormText ProblemLine(const Problem& problem) {
  using K = Problem::Kind;
  // Every placeholder value is prepared up front, though each kind uses only some of them.
  const std::string path = ShownFolder(problem.path);
  const std::string name = EscapeControls(problem.name);
  const std::string count = std::to_string(problem.count);
  const std::string limit = std::to_string(problem.limit);
  switch (problem.kind) {
    case K::NotWritten: return {QT_TRANSLATE_NOOP("Form", "%1 ließ sich nicht schreiben."), {path}};
    case K::UnencodableLine:
      return {QT_TRANSLATE_NOOP("Form",
                                "In %1 hält Zeile %2 Zeichen, die der Zeichensatz der Datei nicht kennt; sie stehen "
                                "dort als „?“."),
              {path, count}};
    case K::FolderNotReadable: return {QT_TRANSLATE_NOOP("Form", "Der Ordner %1 ist nicht lesbar."), {path}};
    case K::FolderNotWritable:
      return {QT_TRANSLATE_NOOP("Form", "In den Ordner %1 kann nicht geschrieben werden."), {path}};
    case K::FolderNotTaken:
      return {QT_TRANSLATE_NOOP("Form", "Der Ordner %1 ließ sich nicht für diesen Lauf belegen."), {path}};
    case K::NotListed: return {QT_TRANSLATE_NOOP("Form", "Der Inhalt des Ordners %1 ließ sich nicht lesen."), {path}};
    case K::EarlierConversion:
      return {QT_TRANSLATE_NOOP("Form", "Die frühere Umwandlung in %1 ließ sich nicht beenden."), {path}};
    case K::ScriptNotWritten:
      return {QT_TRANSLATE_NOOP("Form", "%1 wurde nicht gestartet: Dieser Lauf konnte es nicht schreiben."), {path}};
    case K::ScriptNotStarted: return {QT_TRANSLATE_NOOP("Form", "%1 ließ sich nicht starten."), {path}};
    case K::DerivedKept:
      return {QT_TRANSLATE_NOOP("Form", "%1 Bilder eines früheren Laufs in %2 ließen sich nicht löschen, zuerst %3."),
              {count, path, name}};
    case K::ControlCharacterName:
      return {QT_TRANSLATE_NOOP("Form", "Das Bild %1 fehlt in der Galerie: Sein Name enthält ein Steuerzeichen."),
              {name}};
    case K::QuoteInName:
      return {QT_TRANSLATE_NOOP("Form", "Das Bild %1 fehlt in der Galerie: Sein Name enthält \" oder \\."), {name}};
    case K::DecomposedName:
      return {QT_TRANSLATE_NOOP("Form",
                                "Das Bild %1 fehlt in der Galerie: Seine Akzente sind zerlegt gespeichert. Benennen "
                                "Sie es um."),
              {name}};
    case K::UnnameablePicture:
      return {QT_TRANSLATE_NOOP("Form",
                                "Das Bild %1 fehlt in der Galerie: Die Seiten können seinen Namen nicht schreiben."),
              {name}};
    case K::TooManyPictures:
      return {QT_TRANSLATE_NOOP("Form", "%1 Bilder ab %2 fehlen in der Galerie: Sie fasst höchstens %3."),
              {count, name, limit}};
    case K::JpegLeftOut:
      // A count of 1 names the single picture; a larger count gives the number and the first name.
      return problem.count == 1
                 ? FormText{QT_TRANSLATE_NOOP("Form", "Das Bild %1 fehlt in der Galerie: Sie nimmt nur .jpg-Dateien."),
                            {name}}
                 : FormText{QT_TRANSLATE_NOOP("Form",
                                              "%1 Bilder mit der Endung .jpeg fehlen in der Galerie, zuerst %2: Sie "
                                              "nimmt nur .jpg-Dateien."),
                            {count, name}};
    case K::SubfolderUnreadable:
      return {QT_TRANSLATE_NOOP("Form", "%1 ließ sich nicht lesen; der Ordner fehlt in der Übersicht."), {path}};
    case K::UnnameableSubfolder:
      return {QT_TRANSLATE_NOOP("Form",
                                "Der Ordner %1 fehlt in der Übersicht: Die Seite kann seinen Namen nicht schreiben."),
              {path}};
    case K::ThumbnailsNotListed:
      return {QT_TRANSLATE_NOOP("Form", "Die Vorschaubilder in %1 ließen sich nicht auflisten."), {path}};
    case K::TooManySubfolders:
      return {QT_TRANSLATE_NOOP("Form", "%1 Unterordner fehlen in der Übersicht: Sie fasst höchstens %2."),
              {count, limit}};
    case K::UnnameableFolder:
      return {QT_TRANSLATE_NOOP("Form",
                                "Der Ordner %1 bekommt keine Galerie: Das Skript kann seinen Namen nicht schreiben."),
              {path}};
    case K::NotInOverview:
      return {
          QT_TRANSLATE_NOOP("Form",
                            "Die Galerie %1 ist geschrieben, aber die Übersicht nennt keinen Ordner mit einem Punkt "
                            "im Namen."),
          {path}};
    case K::NoFolder:
      return {QT_TRANSLATE_NOOP("Form", "%1: kein Ordner angegeben"), {FormArg(FieldLabel("Verzeichnis"), true)}};
    // Fault, and any kind not listed, falls to the generic line that points to "Details", where
    // ReportMessage put the exception text.
    case K::Fault: break;
  }
  return {QT_TRANSLATE_NOOP("Form", "Ein Fehler im Programm (siehe „Details“)."), {}};
}

FormText PictureFailure(const std::string& picture) {
  return {QT_TRANSLATE_NOOP("Form", "Das Bild %1 wurde nicht umgewandelt."), {EscapeControls(picture)}};
}

FormText PictureWarning(const std::string& picture) {
  return {QT_TRANSLATE_NOOP("Form", "Das Bild %1 ist womöglich beschädigt: ImageMagick hat gewarnt."),
          {EscapeControls(picture)}};
}

std::vector<FormText> ConversionLines(const ConversionTally& tally) {
  std::vector<FormText> lines;
  // A missing ImageMagick takes precedence over the not-run text. Failed pictures follow, then
  // warned ones.
  if (tally.NoImageMagick()) {
    lines.push_back({QT_TRANSLATE_NOOP("Form", "ImageMagick ist nicht installiert: Kein Bild wurde umgewandelt."), {}});
    lines.push_back(
        {QT_TRANSLATE_NOOP("Form", "ImageMagick gibt es bei https://imagemagick.org; danach „Start“ noch einmal."),
         {}});
  } else if (!tally.NotRun().empty()) {
    lines.push_back(
        {QT_TRANSLATE_NOOP("Form", "Das Skript ließ sich nicht ausführen: Kein Bild wurde umgewandelt."), {}});
  }
  for (const std::string& picture : tally.FailedPictures()) lines.push_back(PictureFailure(picture));
  for (const std::string& picture : tally.WarnedPictures()) lines.push_back(PictureWarning(picture));
  return lines;
}

FormText NoBrowserMessage(const std::string& page) {
  return {QT_TRANSLATE_NOOP("Form", "Kein Browser ließ sich starten. Die Seite liegt hier:\n%1"),
          {EscapeControls(page)}};
}

// A conversion follows only an unsuperseded run with at least one picture; a settings error leaves
// pictures at 0, so it never converts.
bool ConvertsAfter(const GalleryOutcome& outcome) { return outcome.superseded.empty() && outcome.pictures > 0; }

}  // namespace quillmora
