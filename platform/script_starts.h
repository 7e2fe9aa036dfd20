#pragma once
// The ways of starting wizard.bat on POSIX: in a runner of its own that outlives the program (the window), here
// while the caller waits (the command line), or not at all.
#include <optional>
#include <string>
#include <vector>

#include "platform/script_runner.h"
#include "platform/script_starter.h"

namespace quillmora {

/// The path of the running program (from /proc/self/exe); empty when it cannot be found out.
std::string OwnExecutable();

/// Starts `selfExecutable run-script PATH` as a detached process: its own session, stdin, stdout and stderr on
/// /dev/null, no zombie left. Returns the reason when the script is unreadable or the program cannot be started.
class DetachedRunnerStarter : public ScriptStarter {
 public:
  explicit DetachedRunnerStarter(std::string selfExecutable) : selfExecutable_(std::move(selfExecutable)) {}
  std::string Start(const std::string& pfad) override;

 private:
  std::string selfExecutable_;
};

/// Runs the script in this process and returns when every line is done, showing progress on stderr. Returns the
/// reason when nothing could run (unreadable script, no ImageMagick); each line's outcome is in `Ergebnis`.
class WaitingRunner : public ScriptStarter {
 public:
  explicit WaitingRunner(RunScriptOptions optionen = {}) : optionen_(std::move(optionen)) {}
  std::string Start(const std::string& pfad) override;

  /// The outcome of the last Start; empty before the first.
  const std::optional<ScriptResult>& Ergebnis() const { return ergebnis_; }

  /// One text for each line of the last Start that made no picture: "line 4, x_t.jpg: convert: ..." or why the
  /// line was not run. What stopped the whole script is Start's return value, not repeated here.
  std::vector<std::string> Fehler() const;

 private:
  RunScriptOptions optionen_;
  std::optional<ScriptResult> ergebnis_;
};

/// Starts nothing and reports no failure.
class NoStart : public ScriptStarter {
 public:
  std::string Start(const std::string&) override { return ""; }
};

/// `quillmora run-script PATH`: runs the script with progress on stderr, then names every failed or skipped line
/// and prints a summary. Returns the exit status: 0 when every line made its picture, else 1.
int RunScriptCommand(const std::string& pfad);

}  // namespace quillmora
