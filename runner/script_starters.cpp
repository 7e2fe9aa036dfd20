// What the ways of starting the script share on every system: the progress on the terminal, the waiting
// runner's outcome and the summary.
#include "runner/script_starters.h"

#include <csignal>
#include <cstdio>

#include "runner/folder_ownership.h"
#include "text/path.h"
#include "platform/process.h"
#include "text/escape_controls.h"

namespace quillmora {
namespace {

// Progress on stderr: one line rewritten in place on a terminal or console, plain lines where it goes to a file or
// pipe.
class ProgressLine {
 public:
  ProgressLine() : terminal_(StderrIsTerminal()) {}

  void operator()(const ScriptProgress& fortschritt) {
    if (fortschritt.started) return;
    std::string text = EscapeControls(ProgressText(fortschritt));
    if (!fortschritt.ok) text += " (failed)";
    if (fortschritt.warning) text += " (warning)";
    if (!terminal_) {
      std::fprintf(stderr, "%s\n", text.c_str());
      return;
    }
    const size_t laenge = text.size();
    if (text.size() < breite_) text.append(breite_ - text.size(), ' ');  // wipe the longer line before
    breite_ = laenge;
    std::fprintf(stderr, "\r%s", text.c_str());
    std::fflush(stderr);
    offen_ = true;
  }

  /// Ends the rewritten line, so that what follows starts on a line of its own.
  void Ende() {
    if (offen_) std::fputc('\n', stderr);
    offen_ = false;
  }

 private:
  bool terminal_;
  bool offen_ = false;
  size_t breite_ = 0;
};

}  // namespace

ScriptResult RunScriptWithProgressLine(const std::string& pfad, const RunScriptOptions& optionen) {
  ProgressLine anzeige;
  ScriptResult ergebnis = RunScript(pfad, optionen, [&anzeige](const ScriptProgress& p) { anzeige(p); });
  anzeige.Ende();
  return ergebnis;
}

std::string WaitingRunner::Start(const std::string& pfad) {
  // A newer run asked for the folder while this one wrote its pages: its own script is the one to run.
  if (std::string verdraengt = FolderOwnership::CheckStop(); !verdraengt.empty()) return verdraengt;
  ergebnis_ = RunScriptWithProgressLine(pfad, optionen_);
  if (ergebnis_->signal == SIGTERM) {
    FolderOwnership::NoteStop();
    if (std::string verdraengt = FolderOwnership::CheckStop(); !verdraengt.empty()) return verdraengt;
  }
  // Stopped by a newer run in the folder, or by the user: whatever the caller would write now is that run's.
  EndBySignal(ergebnis_->signal);
  // Messages for the whole script (line 0) come first and mean that no line ran.
  if (!ergebnis_->messages.empty() && ergebnis_->messages.front().line == 0) {
    return ergebnis_->messages.front().text;
  }
  return "";
}

std::vector<std::string> WaitingRunner::Failures() const {
  std::vector<std::string> fehler;
  if (!ergebnis_) return fehler;
  for (const ScriptMessage& meldung : ergebnis_->messages) {
    if (meldung.line > 0) fehler.push_back(MessageText(meldung));
  }
  return fehler;
}

std::vector<std::string> WaitingRunner::Warnings() const {
  std::vector<std::string> warnungen;
  if (!ergebnis_) return warnungen;
  for (const ScriptMessage& warnung : ergebnis_->warnings) warnungen.push_back(MessageText(warnung));
  return warnungen;
}

std::string StopEarlierConversion(const std::string& verzeichnis) {
  return StopConversionIn(NativePath(verzeichnis));
}

void PrintScriptSummary(const ScriptResult& ergebnis) {
  for (const ScriptMessage& meldung : ergebnis.messages) {
    std::fprintf(stderr, "%s\n", EscapeControls(MessageText(meldung)).c_str());
  }
  for (const ScriptMessage& warnung : ergebnis.warnings)
    std::fprintf(stderr, "%s\n", EscapeControls(WarningText(warnung)).c_str());
  for (const std::string& hinweis : ergebnis.hints) std::fprintf(stderr, "%s\n", EscapeControls(hinweis).c_str());
  std::printf("%s\n", SummaryText(ergebnis).c_str());
  std::fflush(stdout);
}

}  // namespace quillmora
