#pragma once
// The ways of starting wizard.bat: in a runner of its own that outlives the program (the window), here while the
// caller waits (the command line), or not at all.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gallery/script_starter.h"
#include "runner/script_runner.h"

namespace quillmora {

/// Stops a conversion that still runs in the gallery folder `directory` (a folder text) and waits until it
/// has ended, so that a new run can delete the derived pictures without the earlier runner writing them again.
/// Returns the reason when it did not end; the empty text also when there was none or the folder is unknown.
[[nodiscard]] std::string StopEarlierConversion(const std::string& directory);

/// The runner's options for a conversion the user started: with the user's conversion cache and records of the
/// derived pictures, or with neither.
RunScriptOptions CacheOptions(bool useCache);

/// The derived pictures of the gallery folder `directory` (a folder text) that a conversion with `options` leaves
/// as they are (UnchangedDerivedPictures): none without a conversion cache or a record folder.
std::vector<std::string> KeptDerivedPictures(const RunScriptOptions& options, const std::string& directory);

/// Starts `selfExecutable run-script PATH` as a detached process (StartDetached), with `--no-cache` when `cache` is
/// false. Returns the reason when the script is unreadable, there is no ImageMagick, or the program cannot be
/// started.
class DetachedRunnerStarter : public ScriptStarter {
 public:
  explicit DetachedRunnerStarter(std::string selfExecutable, bool cache = true)
      : selfExecutable_(std::move(selfExecutable)), cache_(cache) {}
  std::string Start(const std::string& path) override;
  std::string StopEarlierConversion(const std::string& Verzeichnis) override {
    return quillmora::StopEarlierConversion(Verzeichnis);
  }
  std::vector<std::string> KeptDerived(const std::string& Verzeichnis) override;

 private:
  std::string selfExecutable_;
  bool cache_;
};

/// Runs the script in this process (by `run`; RunScript with the options by default) and returns when every line
/// is done. The derived pictures it keeps are the ones a run with the options keeps. Returns the reason when nothing
/// could run (unreadable script, no ImageMagick); each line's outcome is in `Result`. Stopped by a signal (a newer run
/// in the same folder), it ends the process by that signal once the running commands are ended and their files removed:
/// the caller's further pages would be the newer run's business.
class WaitingRunner : public ScriptStarter {
 public:
  using Run = std::function<ScriptResult(const std::string& path)>;
  explicit WaitingRunner(RunScriptOptions options = {})
      : run_([options](const std::string& path) { return RunScript(path, options); }), options_(std::move(options)) {}
  explicit WaitingRunner(Run run, RunScriptOptions options = {}) : run_(std::move(run)), options_(std::move(options)) {}
  std::string Start(const std::string& path) override;
  std::string StopEarlierConversion(const std::string& Verzeichnis) override {
    return quillmora::StopEarlierConversion(Verzeichnis);
  }
  std::vector<std::string> KeptDerived(const std::string& Verzeichnis) override {
    return KeptDerivedPictures(options_, Verzeichnis);
  }

  /// The outcome of the last Start; empty before the first.
  const std::optional<ScriptResult>& Result() const { return result_; }

  /// One text for each line of the last Start that made no picture: "line 4, x_t.jpg: convert: ..." or why the
  /// line was not run. What stopped the whole script is Start's return value, not repeated here.
  std::vector<std::string> Failures() const;

  /// One text for each line of the last Start whose picture was made while convert warned:
  /// "line 4, x_t.jpg: convert: Premature end of JPEG file ...".
  std::vector<std::string> Warnings() const;

 private:
  Run run_;
  RunScriptOptions options_;
  std::optional<ScriptResult> result_;
};

/// Starts nothing and reports no failure; an earlier conversion in the folder is still ended, since the run
/// deletes what it made.
/// With `conversion`, the options of the conversion that the caller runs itself afterwards, it keeps the derived
/// pictures that conversion leaves as they are.
class NoStart : public ScriptStarter {
 public:
  explicit NoStart(RunScriptOptions conversion = {}) : conversion_(std::move(conversion)) {}
  std::string Start(const std::string&) override { return ""; }
  std::string StopEarlierConversion(const std::string& Verzeichnis) override {
    return quillmora::StopEarlierConversion(Verzeichnis);
  }
  std::vector<std::string> KeptDerived(const std::string& Verzeichnis) override {
    return KeptDerivedPictures(conversion_, Verzeichnis);
  }

 private:
  RunScriptOptions conversion_;
};

}  // namespace quillmora
