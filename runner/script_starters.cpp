#include "runner/script_starters.h"

#include <csignal>

#include "platform/detached_process.h"
#include "platform/file_operations.h"
#include "platform/machine.h"
#include "platform/stop_request.h"
#include "runner/conversion_cache.h"
#include "runner/derived_record.h"
#include "runner/folder_ownership.h"
#include "runner/image_magick.h"
#include "runner/script_lock.h"
#include "text/path.h"

namespace quillmora {

std::string DetachedRunnerStarter::Start(const std::string& path) {
  if (selfExecutable_.empty()) return "the program's own file is not known";
  // The runner could not say so to anyone, so an unreadable script is refused here.
  if (std::string reason = CannotRead(NativePath(path)); !reason.empty()) return reason;
#ifndef _WIN32
  // Nor could it say that it has nothing to convert with, having no terminal; the caller says so before it returns.
  // (On Windows the runner's own console window says it.)
  if (ImageMagickCommandLine({}).empty()) return NoImageMagick();
#endif
  // This process may hold the folder still (its gallery run writes the viewer page): the runner waits for it.
  std::vector<std::string> argv = {selfExecutable_, "run-script"};
  if (!cache_) argv.push_back("--no-cache");
  argv.push_back(path);
  return StartDetached(argv, {std::string(kHandOverVariable) + "=" + std::to_string(OwnProcessId())});
}

std::vector<std::string> DetachedRunnerStarter::KeptDerived(const std::string& Verzeichnis) {
  return KeptDerivedPictures(CacheOptions(cache_), Verzeichnis);
}

std::string WaitingRunner::Start(const std::string& path) {
  // A newer run asked for the folder while this one wrote its pages: its own script is the one to run.
  if (std::string displaced = FolderOwnership::CheckStop(); !displaced.empty()) return displaced;
  result_ = run_(path);
  // A SIGTERM that the conversion caught is in the same stop request the folder's owner reads.
  if (std::string displaced = FolderOwnership::CheckStop(); !displaced.empty()) return displaced;
  // Stopped by a newer run in the folder, or by the user: whatever the caller would write now is that run's.
  EndBySignal(result_->signal);
  // Messages for the whole script (line 0) come first and mean that no line ran.
  if (!result_->messages.empty() && result_->messages.front().line == 0) {
    return result_->messages.front().text;
  }
  return "";
}

std::vector<std::string> WaitingRunner::Failures() const {
  std::vector<std::string> error;
  if (!result_) return error;
  for (const ScriptMessage& message : result_->messages) {
    if (message.line > 0) error.push_back(MessageText(message));
  }
  return error;
}

std::vector<std::string> WaitingRunner::Warnings() const {
  std::vector<std::string> warnings;
  if (!result_) return warnings;
  for (const ScriptMessage& warning : result_->warnings) warnings.push_back(MessageText(warning));
  return warnings;
}

RunScriptOptions CacheOptions(bool useCache) {
  RunScriptOptions options;
  if (useCache) {
    options.cacheFolder = DefaultCacheFolder();
    options.recordFolder = DefaultDerivedRecordFolder();
  }
  return options;
}

std::vector<std::string> KeptDerivedPictures(const RunScriptOptions& options, const std::string& directory) {
  if (options.cacheFolder.empty() || options.recordFolder.empty()) return {};
  return UnchangedDerivedPictures(options.recordFolder, NativePath(directory));
}

std::string StopEarlierConversion(const std::string& directory) { return StopConversionIn(NativePath(directory)); }

}  // namespace quillmora
