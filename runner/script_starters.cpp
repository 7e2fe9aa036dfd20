#include "runner/script_starters.h"

#include <csignal>

#include "runner/folder_ownership.h"
#include "text/path.h"
#include "platform/process.h"
#include "runner/image_magick.h"
#include "runner/script_lock.h"

namespace quillmora {

std::string DetachedRunnerStarter::Start(const std::string& pfad) {
  if (selfExecutable_.empty()) return "the program's own file is not known";
  // The runner could not say so to anyone, so an unreadable script is refused here.
  if (std::string reason = CannotRead(NativePath(pfad)); !reason.empty()) return reason;
#ifndef _WIN32
  // Nor could it say that it has nothing to convert with, having no terminal; the caller says so before it returns.
  // (On Windows the runner's own console window says it.)
  if (ImageMagickCommandLine({}).empty()) return NoImageMagick();
#endif
  // This process may hold the folder still (its gallery run writes the viewer page): the runner waits for it.
  std::vector<std::string> argv = {selfExecutable_, "run-script"};
  if (!cache_) argv.push_back("--no-cache");
  argv.push_back(pfad);
  return StartDetached(argv,
                       {std::string(kHandOverVariable) + "=" + std::to_string(OwnProcessId())});
}

std::string WaitingRunner::Start(const std::string& pfad) {
  // A newer run asked for the folder while this one wrote its pages: its own script is the one to run.
  if (std::string verdraengt = FolderOwnership::CheckStop(); !verdraengt.empty()) return verdraengt;
  ergebnis_ = run_(pfad);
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


}  // namespace quillmora
