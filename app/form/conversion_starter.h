#pragma once
// A window's way of starting wizard.bat: the gallery run only notes the script; the window then runs it in this
// process, on a thread of its own, and shows its progress, so that the status line can tell how it ended.
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gallery/script_starter.h"
#include "runner/script_runner.h"

namespace quillmora {

/// The results of several scripts as one: the counts added up, the messages and warnings one after the other,
/// each hint once.
ScriptResult MergedResult(const std::vector<ScriptResult>& results);

class ConversionStarter : public ScriptStarter {
 public:
  /// `useCache` false: every picture is converted anew, nothing taken from or put into the conversion cache.
  explicit ConversionStarter(bool useCache = true) : useCache_(useCache) {}

  /// Notes the script to run once the run has written the viewer page.
  std::string Start(const std::string& path) override;
  /// Stops a runner of another process in the folder (the command line's, an older window's).
  std::string StopEarlierConversion(const std::string& Verzeichnis) override;
  /// With the cache: the derived pictures the folder's record vouches for, which the conversion leaves in place.
  std::vector<std::string> KeptDerived(const std::string& Verzeichnis) override;

  /// The script noted since the last call, and forgets it.
  std::optional<std::string> TakeScript();

  /// Runs the script and reports each line by `progress` (on the calling thread); `stop` turns true when the user
  /// cancels (RequestStop has been called too). By default RunScript, with the user's conversion cache.
  virtual ScriptResult Run(const std::string& path, const ScriptProgressCallback& progress,
                           const std::atomic<bool>& stop);

  /// Runs several scripts as one conversion (a library's galleries), as Run does one, and returns their results as
  /// one (MergedResult).
  virtual ScriptResult RunAll(const std::vector<std::string>& paths, const ScriptProgressCallback& progress,
                              const std::atomic<bool>& stop);

 private:
  bool useCache_;
  std::optional<std::string> script_;
};

}  // namespace quillmora
