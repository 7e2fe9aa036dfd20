#include "app/form/conversion_starter.h"

#include "runner/conversion_cache.h"
#include "runner/script_starters.h"

namespace quillmora {

RunScriptOptions CacheOptions(bool useCache) {
  RunScriptOptions options;
  if (useCache) options.cacheFolder = DefaultCacheFolder();
  return options;
}

std::string ConversionStarter::Start(const std::string& path) {
  script_ = path;
  return "";
}

std::string ConversionStarter::StopEarlierConversion(const std::string& Verzeichnis) {
  return quillmora::StopEarlierConversion(Verzeichnis);
}

std::optional<std::string> ConversionStarter::TakeScript() {
  std::optional<std::string> script = std::move(script_);
  script_.reset();
  return script;
}

ScriptResult ConversionStarter::Run(const std::string& path, const ScriptProgressCallback& progress,
                                    const std::atomic<bool>& stop) {
  (void)stop;  // RunScript hears RequestStop itself
  return RunScript(path, CacheOptions(useCache_), progress);
}

}  // namespace quillmora
