/*
 * Turns the form's checks on a folder into states and into translatable messages and questions.
 * CheckFolder and ExistingPage inspect the folder through the FileSystem they are given.
 * GalleryConcerns and OverviewConcerns gather what the user should confirm before a run.
 * SettingsMessage, FolderMessage, ConcernQuestion and LibraryQuestion phrase each finding as
 * FormText, with the folder shown through ShownFolder. Apart from CheckFolder's ProbeWrite, the
 * functions here only list and read.
 */
#include "app/form/form_checks.h"

#include "gallery/gallery_run.h"
#include "gallery/index_page.h"
#include "gallery/picture_list.h"
#include "overview/overview_page.h"
#include "overview/overview_run.h"
#include "text/escape_controls.h"
#include "text/path.h"
#include "text/text_output.h"

namespace quillmora {

// Field names are compared exactly; any other name gets an empty label.
const char* FieldLabel(const std::string& field) {
  if (field == "Seitentitel") return QT_TRANSLATE_NOOP("Form", "Seitentitel");
  if (field == "Verzeichnis") return QT_TRANSLATE_NOOP("Form", "Verzeichnis");
  if (field == "Spalten") return QT_TRANSLATE_NOOP("Form", "Spalten");
  if (field == "Bildbreite") return QT_TRANSLATE_NOOP("Form", "Bildbreite");
  if (field == "CopyrightTxt") return QT_TRANSLATE_NOOP("Form", "Copyright");
  return "";
}

FormText SettingsMessage(const SettingsError& error) {
  using R = SettingsError::Reason;
  // The label is itself a translatable source, and it is the one argument built with the second
  // parameter set to true.
  const FormArg label(FieldLabel(error.field), true);
  const FormArg text(EscapeControls(error.text));
  // A NotANumber text that is empty or holds only blanks and tabs is reported as no number given.
  // For example, "  " in Spalten gives "Spalten: keine Zahl angegeben" rather than quoting the
  // blanks.
  if (error.reason == R::NotANumber && error.text.find_first_not_of(" \t") == std::string::npos) {
    return {QT_TRANSLATE_NOOP("Form", "%1: keine Zahl angegeben"), {label}};
  }
  switch (error.reason) {
    case R::NotANumber: return {QT_TRANSLATE_NOOP("Form", "%1: '%2' ist keine Zahl"), {label, text}};
    case R::OutOfRange:
      return {QT_TRANSLATE_NOOP("Form", "%1: '%2' liegt nicht zwischen -32768 und 32767"), {label, text}};
    case R::TooSmall:
      return {QT_TRANSLATE_NOOP("Form", "%1: '%2' ist kleiner als %3"), {label, text, std::to_string(error.minimum)}};
    case R::DoubleQuote: return {QT_TRANSLATE_NOOP("Form", "%1: '%2' darf kein \" enthalten"), {label, text}};
    case R::NotEncodable:
      return {QT_TRANSLATE_NOOP("Form", "%1: '%2' enthält Zeichen, die das Skript nicht schreiben kann"),
              {label, text}};
    case R::ControlCharacters:
      return {QT_TRANSLATE_NOOP("Form", "%1: '%2' enthält Steuerzeichen (Zeilenumbruch, Tabulator ...)"),
              {label, text}};
    case R::Sign: return {QT_TRANSLATE_NOOP("Form", "%1: '%2' darf nicht mit - oder + beginnen"), {label, text}};
    case R::DotPart: return {QT_TRANSLATE_NOOP("Form", "%1: '%2' enthält . oder .. als Ordnerteil"), {label, text}};
    case R::Empty: return {QT_TRANSLATE_NOOP("Form", "%1: kein Ordner angegeben"), {label}};
  }
  // Reached only for a reason value outside the enumerators: the message is then the label alone.
  return {"%1", {label}};
}

std::string ShownFolder(const std::string& Verzeichnis) { return EscapeControls(NativePath(Verzeichnis)); }

FolderCheck CheckFolder(FileSystem& fs, const std::string& Verzeichnis) {
  using S = FolderCheck::State;
  std::vector<std::string> names;
  // Listing comes before the write probe, so a missing or unreadable folder is reported before any
  // write is tried. NotFound maps to Missing; every other listing failure maps to Unreadable.
  if (const FileResult listed = fs.List(Verzeichnis + "\\*", true, names); !listed.Ok()) {
    return {listed.status == FileResult::Status::NotFound ? S::Missing : S::Unreadable, listed.reason};
  }
  // Denied maps to ReadOnly and any other probe failure to NotWritable; in both cases `reason`
  // carries the system's words.
  if (const FileResult probed = ProbeWrite(fs, Verzeichnis); !probed.Ok()) {
    return {probed.status == FileResult::Status::Denied ? S::ReadOnly : S::NotWritable, probed.reason};
  }
  // A default FolderCheck is Usable with an empty reason.
  return {};
}

std::optional<FormText> FolderMessage(const FolderCheck& check, const std::string& Verzeichnis) {
  using S = FolderCheck::State;
  const FormArg folder(ShownFolder(Verzeichnis));
  switch (check.state) {
    case S::Usable: return std::nullopt;
    case S::Missing: return FormText{QT_TRANSLATE_NOOP("Form", "Der Ordner %1 existiert nicht."), {folder}};
    case S::Unreadable:
      return FormText{QT_TRANSLATE_NOOP("Form", "Der Ordner %1 kann nicht gelesen werden."), {folder}};
    case S::ReadOnly: return FormText{QT_TRANSLATE_NOOP("Form", "Der Ordner %1 ist schreibgeschützt."), {folder}};
    case S::NotWritable:
      return FormText{QT_TRANSLATE_NOOP("Form", "In den Ordner %1 kann nicht geschrieben werden."), {folder}};
  }
  return std::nullopt;
}

PageKind ExistingPage(FileSystem& fs, const std::string& Verzeichnis) {
  std::string bytes;
  // Only the first kPageHeadBytes are read, which is enough for the fixed heads the checks below
  // compare.
  const FileResult read = fs.ReadFileHead(Verzeichnis + "\\index.htm", kPageHeadBytes, bytes);
  // A missing index.htm is None. Any other read failure is Foreign, since an unread page cannot be
  // recognised.
  if (read.status == FileResult::Status::NotFound) return PageKind::None;
  if (!read.Ok()) return PageKind::Foreign;
  // The gallery test runs first, so a head that matched both tests would count as a gallery.
  if (IsGalleryIndexPage(bytes)) return PageKind::Gallery;
  if (IsOverviewPage(bytes)) return PageKind::Overview;
  return PageKind::Foreign;
}

std::vector<Concern> GalleryConcerns(FileSystem& fs, const std::string& Verzeichnis) {
  std::vector<Concern> concerns;
  Bilderliste pictures;
  Report ignored;
  // When FillList fails, no concerns are returned, and the run reports the failure itself.
  FillList(fs, Verzeichnis, pictures, ignored);
  if (!ignored.Succeeded()) return concerns;
  const PageKind page = ExistingPage(fs, Verzeichnis);
  // Concerns are collected in a fixed order: the page, then the foreign files, then the missing
  // pictures.
  if (page == PageKind::Foreign) concerns.push_back(Concern::OverwritesForeignPage);
  if (page == PageKind::Overview) concerns.push_back(Concern::OverwritesOverview);
  if (auto files = ForeignGalleryFiles(fs, Verzeichnis); !files.empty()) {
    concerns.emplace_back(Concern::OverwritesForeignFiles, std::move(files));
  }
  if (pictures.count == 0) concerns.push_back(Concern::NoPictures);
  return concerns;
}

std::vector<Concern> OverviewConcerns(FileSystem& fs, const std::string& Verzeichnis) {
  std::vector<Concern> concerns;
  // Unlike the gallery check, this neither lists the pictures nor stops when the folder cannot be
  // listed.
  const PageKind page = ExistingPage(fs, Verzeichnis);
  if (page == PageKind::Foreign) concerns.push_back(Concern::OverwritesForeignPage);
  if (page == PageKind::Gallery) concerns.push_back(Concern::OverwritesGallery);
  if (auto files = ForeignOverviewFiles(fs, Verzeichnis); !files.empty()) {
    concerns.emplace_back(Concern::OverwritesForeignFiles, std::move(files));
  }
  return concerns;
}

FormText ConcernQuestion(const Concern& concern, const std::string& Verzeichnis) {
  const FormArg folder(ShownFolder(Verzeichnis));
  switch (concern.kind) {
    case Concern::OverwritesForeignPage:
      return {
          QT_TRANSLATE_NOOP("Form", "In %1 gibt es schon eine index.htm, die nicht von QuillMora ist. Überschreiben?"),
          {folder}};
    case Concern::OverwritesGallery:
      return {QT_TRANSLATE_NOOP("Form", "In %1 steht eine Galerie (index.htm). Mit der Übersicht überschreiben?"),
              {folder}};
    case Concern::OverwritesOverview:
      return {QT_TRANSLATE_NOOP("Form", "In %1 steht eine Übersicht (index.htm). Mit der Galerie überschreiben?"),
              {folder}};
    case Concern::OverwritesForeignFiles: {
      std::string names;
      // The file names are joined with ", " and escaped as one string after joining.
      for (const std::string& file : concern.files) names += (names.empty() ? "" : ", ") + file;
      return {
          QT_TRANSLATE_NOOP("Form", "In %1 gibt es schon Dateien, die nicht von QuillMora sind: %2. Überschreiben?"),
          {folder, FormArg(EscapeControls(names))}};
    }
    case Concern::NoPictures:
      return {QT_TRANSLATE_NOOP("Form", "Keine JPEG-Bilder in %1. Trotzdem eine leere Galerie schreiben?"), {folder}};
  }
  return {"%1", {folder}};
}

FormText LibraryQuestion(const std::vector<std::string>& missing, const std::string& Verzeichnis) {
  // Only the first three names are listed. With five missing folders a, b, c, d, e, %3 reads "a,
  // b, c, …" and %2 is 5.
  constexpr size_t kNamed = 3;
  std::string names;
  for (size_t i = 0; i < missing.size() && i < kNamed; ++i) names += (i == 0 ? "" : ", ") + missing[i];
  if (missing.size() > kNamed) names += ", …";
  const FormArg folder(ShownFolder(Verzeichnis));
  // The singular text is used only for exactly one name. An empty list takes the plural text, with
  // 0 and no names.
  if (missing.size() == 1) {
    return {QT_TRANSLATE_NOOP("Form",
                              "In %1 hat der Ordner %2 Bilder, aber keine Galerie. Jetzt seine Galerie mit diesen "
                              "Einstellungen schreiben, dann die Übersicht?"),
            {folder, FormArg(EscapeControls(names))}};
  }
  return {QT_TRANSLATE_NOOP("Form",
                            "In %1 haben %2 Ordner Bilder, aber keine Galerie (%3). Jetzt ihre Galerien mit diesen "
                            "Einstellungen schreiben, dann die Übersicht?"),
          {folder, std::to_string(missing.size()), FormArg(EscapeControls(names))}};
}

}  // namespace quillmora
