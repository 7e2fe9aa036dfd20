/*
 * Holds back the script a gallery run writes instead of starting it: Start only records the path,
 * TakeScript hands it out once, and Run later converts a script through RunScript with the
 * progress callback.
 */
#include "app/window/conversion_starter.h"

#include <QSettings>

#include "runner/conversion_cache.h"
#include "runner/script_starters.h"

namespace quillmora {

std::string ConversionStarter::Start(const std::string& pfad) {
  script_ = pfad;
  return "";
}

std::string ConversionStarter::StopEarlierConversion(const std::string& Verzeichnis) {
  return quillmora::StopEarlierConversion(Verzeichnis);
}

// Moving out alone can leave script_ holding an emptied string; the reset makes a second call
// return nothing.
std::optional<std::string> ConversionStarter::TakeScript() {
  std::optional<std::string> script = std::move(script_);
  script_.reset();
  return script;
}

ScriptResult ConversionStarter::Run(const std::string& pfad, const ScriptProgressCallback& progress,
                                    const std::atomic<bool>& stop) {
  (void)stop;  // RunScript hears RequestStop itself
  // The conversion cache, unless the setting "conversionCache" is false (what `gallery --no-cache` does).
  RunScriptOptions options;
  if (QSettings("QuillMora", "QuillMora").value("conversionCache", true).toBool()) {
    options.cacheFolder = DefaultCacheFolder();
  }
  return RunScript(pfad, options, progress);
}

}  // namespace quillmora
