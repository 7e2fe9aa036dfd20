/*
 * Adapts the gallery run's way of starting a script to a window that runs the script itself. Start
 * only records the path, TakeScript hands it over once and clears it, and Run or RunAll then run
 * one or several scripts with the cache choice fixed at construction. StopEarlierConversion and
 * KeptDerived pass the folder on to the runner's functions. MergedResult folds several scripts'
 * results into one, so that a library's conversion reports like a single script.
 */
#include "app/form/conversion_starter.h"

#include <algorithm>

#include "runner/script_starters.h"

namespace quillmora {

std::string ConversionStarter::Start(const std::string& path) {
  // A second Start before TakeScript replaces the first path: only the latest one is kept.
  script_ = path;
  return "";
}

std::string ConversionStarter::StopEarlierConversion(const std::string& Verzeichnis) {
  return quillmora::StopEarlierConversion(Verzeichnis);
}

std::vector<std::string> ConversionStarter::KeptDerived(const std::string& Verzeichnis) {
  return KeptDerivedPictures(CacheOptions(useCache_), Verzeichnis);
}

std::optional<std::string> ConversionStarter::TakeScript() {
  // A moved-from optional still holds a (moved-from) string, so the reset is needed for the next
  // call to return nothing.
  std::optional<std::string> script = std::move(script_);
  script_.reset();
  return script;
}

ScriptResult ConversionStarter::Run(const std::string& path, const ScriptProgressCallback& progress,
                                    const std::atomic<bool>& stop) {
  (void)stop;  // RunScript hears RequestStop itself
  // The cache choice comes from the constructor's flag; `stop` plays no part in the call.
  return RunScript(path, CacheOptions(useCache_), progress);
}

ScriptResult ConversionStarter::RunAll(const std::vector<std::string>& paths, const ScriptProgressCallback& progress,
                                       const std::atomic<bool>& stop) {
  (void)stop;  // RunScripts hears RequestStop itself
  return MergedResult(RunScripts(paths, CacheOptions(useCache_), progress));
}

ScriptResult MergedResult(const std::vector<ScriptResult>& results) {
  ScriptResult merged;
  for (const ScriptResult& result : results) {
    merged.done += result.done;
    merged.cached += result.cached;
    merged.failed += result.failed;
    merged.skipped += result.skipped;
    merged.notDone += result.notDone;
    // The first nonzero signal among the results is kept; later ones are dropped.
    if (merged.signal == 0) merged.signal = result.signal;
    merged.stopped = merged.stopped || result.stopped;
    merged.noImageMagick = merged.noImageMagick || result.noImageMagick;
    merged.superseded = merged.superseded || result.superseded;
    // What concerns a whole script (no ImageMagick) is the same for each: said once, first.
    for (const ScriptMessage& message : result.messages) {
      const bool whole = message.line == 0;
      const auto same = [&](const ScriptMessage& m) { return m.line == 0 && m.text == message.text; };
      if (whole && std::any_of(merged.messages.begin(), merged.messages.end(), same)) continue;
      merged.messages.insert(whole ? merged.messages.begin() : merged.messages.end(), message);
    }
    // Warnings are kept in order, repeats included.
    merged.warnings.insert(merged.warnings.end(), result.warnings.begin(), result.warnings.end());
    for (const std::string& hint : result.hints) {
      // Hints are deduplicated by a linear search, so each keeps the place where it first
      // appeared.
      if (std::find(merged.hints.begin(), merged.hints.end(), hint) == merged.hints.end()) merged.hints.push_back(hint);
    }
  }
  return merged;
}

}  // namespace quillmora
