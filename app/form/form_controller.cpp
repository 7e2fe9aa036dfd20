/*
 * Drives the form's buttons: each handler reads the fields from the view and expands a leading "~"
 * into the home folder when not on Windows. It then runs the checks, asks each concern as a yes/no
 * question, runs the work inside the view's busy wrapper, and reports through the status line and
 * message boxes. When a gallery or library run leaves a script, the view's progress window runs
 * it. The controller keeps converting_, conversionFolder_, overviewAfter_ and lastGallery_ so that
 * ConversionEnded can finish the status, write a deferred overview and honour a pending close.
 * stop_ is atomic because the conversion thread reads it while CancelConversion sets it.
 */
#include "app/form/form_controller.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include <variant>

#include "app/form/form_checks.h"
#include "gallery/index_page.h"
#include "platform/stop_request.h"
#include "text/codepage.h"
#include "text/read_title.h"
#include "text/text_output.h"

namespace quillmora {
namespace {

// What the user typed as the folder, with "~" understood where a home folder is the custom (not on Windows, where
// "~" begins short names).
std::string TypedFolder(const std::string& text) {
#ifdef _WIN32
  return text;
#else
  // A missing or empty HOME leaves the text exactly as typed.
  const char* home = std::getenv("HOME");
  return home == nullptr || *home == '\0' ? text : WithHome(text, home);
#endif
}

StatusLine NothingWritten(const FormText& text) { return {StatusLine::Outcome::NothingWritten, text, false}; }

}  // namespace

std::string WithHome(const std::string& text, const std::string& home) {
  // Example: "~/Bilder" with home "/home/u" gives "/home/u/Bilder", because substr(1) keeps the
  // slash. Forms such as "~user" match neither case and stay unchanged.
  if (text == "~") return home;
  if (text.starts_with("~/")) return home + text.substr(1);
  return text;
}

void FormController::Refuse(const Refusal& refusal, const std::string& folder) {
  // The status line changes first, then a warning box shows the refusal's message and its hints.
  view_.ShowStatus(NothingWritten(refusal.status), folder);
  view_.Tell({FormMessage::Kind::Warning, refusal.message, refusal.hints, {}});
}

bool FormController::Confirmed(const std::vector<Concern>& concerns, const std::string& folder) {
  // The last run's words would answer a question they do not belong to.
  if (!concerns.empty()) view_.ShowStatus(StatusLine{StatusLine::Outcome::Declined, {}, false}, folder);
  // Concerns are asked in order, and the first "no" ends the loop, so the later questions are
  // never asked.
  for (const Concern& concern : concerns) {
    if (!view_.Ask(ConcernQuestion(concern, folder))) {
      view_.ShowStatus({StatusLine::Outcome::Declined, DeclinedStatus(), false}, folder);
      return false;
    }
  }
  return true;
}

void FormController::Start() {
  // While a conversion runs, both buttons do nothing, so the shared conversion state cannot be
  // overwritten.
  if (converting_) return;
  GalleryFields fields = view_.Fields();
  // The expanded folder is written back into the fields, so the checks, the run and the status all
  // use the same path.
  fields.Verzeichnis = TypedFolder(fields.Verzeichnis);
  if (const std::optional<Refusal> refusal = CheckGallery(fs_, fields)) {
    Refuse(*refusal, fields.Verzeichnis);
    return;
  }
  if (!Confirmed(GalleryConcerns(fs_, fields.Verzeichnis), fields.Verzeichnis)) return;

  starter_.TakeScript();  // nothing left over from a run that failed before its script
  GalleryOutcome outcome;
  // The lambda fills outcome by reference on the worker thread; RunBusy returns only after the
  // work has ended, so reading outcome afterwards is ordered.
  view_.RunBusy([&] { outcome = RunGallery(fs_, starter_, fields, pictures_); });
  lastGallery_ = outcome;
  if (const std::optional<FormMessage> message = GalleryMessage(outcome)) view_.Tell(*message);
  const std::optional<std::string> script = starter_.TakeScript();
  // A conversion follows only when this run noted a script and ConvertsAfter agrees, meaning the
  // run was not superseded and it has at least one picture.
  if (script && ConvertsAfter(outcome)) {
    conversionFolder_ = fields.Verzeichnis;
    // stop_ is cleared so that an earlier cancel cannot stop this conversion. converting_ is set
    // before the window opens, and ConversionEnded clears it.
    stop_ = false;
    converting_ = true;
    const ConversionTally none;
    // An empty, unfinished tally makes GalleryStatus show the "werden umgewandelt …" line without
    // a link, provided the earlier checks in GalleryStatus pass.
    view_.ShowStatus(GalleryStatus(outcome, &none, true), fields.Verzeichnis);
    const bool shown = view_.ShowConversion(
        fields.Verzeichnis,
        [this, path = *script](const ScriptProgressCallback& progress) { return starter_.Run(path, progress, stop_); });
    if (shown) return;
    // No window opened, so nothing runs. The status below then takes the not-started branch:
    // "Bilder nicht umgewandelt", with the link.
    converting_ = false;
  }
  view_.ShowStatus(GalleryStatus(outcome, nullptr, false), fields.Verzeichnis);
}

void FormController::Overview() {
  if (converting_) return;
  const GalleryFields fields = view_.Fields();
  // Here the fields themselves keep the raw text; MakeMissingGalleries sets the expanded folder
  // into its own copy.
  const std::string folder = TypedFolder(fields.Verzeichnis);
  if (const std::optional<Refusal> refusal = CheckOverview(fs_, folder)) {
    Refuse(*refusal, folder);
    return;
  }
  if (!Confirmed(OverviewConcerns(fs_, folder), folder)) return;

  LibraryPlan plan;
  view_.RunBusy([&] { plan = PlanLibrary(fs_, folder); });
  // The user is asked only when some planned folders still lack a gallery. Answering no, or having
  // none missing, leads straight to the overview.
  if (const std::vector<std::string> missing = MissingGalleries(plan); !missing.empty()) {
    view_.ShowStatus(StatusLine{StatusLine::Outcome::Declined, {}, false}, folder);
    if (view_.Ask(LibraryQuestion(missing, folder))) {
      const Then then = MakeMissingGalleries(plan, fields, folder);
      // A deferred title makes ConversionEnded write the overview; Then::Nothing returns with no
      // overview at all.
      if (then == Then::AfterConversion) overviewAfter_ = fields.Seitentitel;
      if (then != Then::Overview) return;
    }
  }
  WriteOverview(fields.Seitentitel, folder);
}

FormController::Then FormController::MakeMissingGalleries(const LibraryPlan& plan, GalleryFields fields,
                                                          const std::string& folder) {
  fields.Verzeichnis = folder;
  // The settings are read once, so a bad field refuses every gallery before any of them is
  // written.
  if (const auto settings = ReadSettings(fields); std::holds_alternative<SettingsError>(settings)) {
    const SettingsError& error = std::get<SettingsError>(settings);
    Refuse(
        {SettingsMessage(error),
         {QT_TRANSLATE_NOOP("Form", "Nichts geschrieben: %1 ist ungültig."), {FormArg(FieldLabel(error.field), true)}},
         {}},
        folder);
    return Then::Nothing;  // the overview waits for settings its galleries can use
  }
  // Only the missing ones: the question was about them, and the galleries already there stay as they are.
  LibraryPlan missing;
  for (const LibraryFolder& each : plan.folders) {
    if (each.kind == LibraryFolder::Kind::Pictures) missing.folders.push_back(each);
  }
  LibraryResult made;
  view_.RunBusy([&] { made = RunLibraryGalleries(fs_, starter_, missing, fields, false); });
  if (const std::optional<FormMessage> message = LibraryMessage(made)) view_.Tell(*message);
  // With no scripts there is nothing to convert, so the overview follows at once.
  if (made.scripts.empty()) return Then::Overview;
  conversionFolder_ = folder;
  stop_ = false;
  converting_ = true;
  view_.ShowStatus(LibraryConvertingStatus(), folder);
  const bool shown =
      view_.ShowConversion(folder, [this, scripts = made.scripts](const ScriptProgressCallback& progress) {
        return starter_.RunAll(scripts, progress, stop_);
      });
  // If no progress window opened, nothing runs and the overview is written immediately instead of
  // being deferred.
  converting_ = shown;
  return shown ? Then::AfterConversion : Then::Overview;
}

void FormController::WriteOverview(const std::string& Titel, const std::string& folder) {
  OverviewOutcome outcome;
  view_.RunBusy([&] { outcome = RunOverview(fs_, Titel, folder); });
  view_.ShowStatus(OverviewStatus(outcome), folder);
  if (const std::optional<FormMessage> message = OverviewMessage(outcome)) view_.Tell(*message);
}

void FormController::FolderChosen(const std::string& Verzeichnis) {
  std::string bytes;
  // The head alone: the title and the fixed lines stand there, and a huge page must not be read whole.
  if (!fs_.ReadFileHead(Verzeichnis + "\\index.htm", kPageHeadBytes, bytes).Ok() || !IsGalleryIndexPage(bytes)) return;
  // The head is decoded as Windows-1252 before the title is read; an empty title also leaves the
  // field as it is.
  const std::string title = TitelLesen(Decode(bytes, Codepage::Windows1252));
  if (!title.empty()) view_.SetTitle(title);
}

void FormController::ConversionEnded(const ConversionTally& tally) {
  // converting_ is cleared first, so Start, Overview and CloseRequested act normally again from
  // here on.
  converting_ = false;
  // std::exchange takes the pending title and clears it, so a later conversion cannot write this
  // overview a second time.
  if (std::optional<std::string> title = std::exchange(overviewAfter_, std::nullopt)) {
    // A stopped conversion leaves galleries without their pictures: the overview would link them as they are.
    if (tally.Stopped()) {
      view_.ShowStatus({StatusLine::Outcome::Cancelled,
                        {QT_TRANSLATE_NOOP("Form",
                                           "Abgebrochen: Die Galerien sind unvollständig, die Übersicht ist nicht "
                                           "geschrieben."),
                         {}},
                        false},
                       conversionFolder_);
    } else {
      WriteOverview(*title, conversionFolder_);
    }
    if (const std::vector<FormText> lines = ConversionLines(tally); !lines.empty()) {
      view_.Tell({FormMessage::Kind::Warning,
                  {QT_TRANSLATE_NOOP("Form", "Nicht alle Bilder der Galerien wurden umgewandelt."), {}},
                  lines,
                  {}});
    }
    if (const int signal = tally.EndingSignal(); signal != 0) EndBySignal(signal);
    if (closeAfterConversion_) view_.Close();
    return;
  }
  // lastGallery_ is the outcome Start saved for the gallery whose conversion just ended; the tally
  // completes its status.
  const StatusLine status = GalleryStatus(lastGallery_, &tally, true);
  view_.ShowStatus(status, conversionFolder_);
  // A signal that no newer run sent ends the window as it ends an idle one, once the conversion has stopped.
  if (const int signal = tally.EndingSignal(); signal != 0) {
    // The folder and the German status text go to stderr before the signal ends the program's
    // window.
    std::fprintf(stderr, "quillmora: %s: %s\n", ShownFolder(conversionFolder_).c_str(), German(status.text).c_str());
    EndBySignal(signal);
  }
  if (closeAfterConversion_) view_.Close();
}

void FormController::CancelConversion() {
  stop_ = true;
  RequestStop();
}

bool FormController::CloseRequested() {
  // With no conversion running, the window may close at once.
  if (!converting_) return true;
  if (closeAfterConversion_) return false;  // asked and answered; the window goes once the conversion has stopped
  if (view_.Ask(
          {QT_TRANSLATE_NOOP("Form", "Die Bilder werden noch umgewandelt. Abbrechen und QuillMora schließen?"), {}})) {
    if (!converting_) return true;  // it ended while the question was open
    // The close is noted before cancelling; ConversionEnded then calls view_.Close. The function
    // returns false in every branch that reaches the end.
    closeAfterConversion_ = true;
    CancelConversion();
  }
  return false;
}

}  // namespace quillmora
