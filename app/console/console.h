#pragma once
// What the command line shows of a conversion: the progress line on stderr, the summary, and in a console window
// of its own the key that closes it.
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "runner/script_runner.h"

namespace quillmora {

/// Runs the script with RunScript and shows its progress on stderr: one line rewritten in place on a terminal,
/// plain lines otherwise.
ScriptResult RunScriptWithProgressLine(const std::string& path, const RunScriptOptions& options);

/// A line of progress on stderr: rewritten in place on a terminal or console, plain lines where it goes to a file or
/// pipe.
class StatusOnStderr {
 public:
  StatusOnStderr();
  void Show(std::string text);
  /// Ends the rewritten line, so that what follows starts on a line of its own.
  void End();
  /// Whether the line is rewritten in place (stderr is a terminal or console).
  bool InPlace() const { return terminal_; }

 private:
  bool terminal_;
  bool open_ = false;
  size_t width_ = 0;
};

/// The progress of a library's conversion on stderr, over the whole: folders and pictures done of all, the current
/// folder and the time left. One line rewritten in place on a terminal, ten times a second at most; plain lines
/// otherwise, one when a folder is done and at least every ten seconds. A picture that failed or was warned about is
/// always told.
class LibraryProgressLine {
 public:
  /// `folders`: each script's folder as the line names it, in the scripts' order.
  explicit LibraryProgressLine(std::vector<std::string> folders);
  void operator()(const ScriptProgress& progress);
  /// Ends the rewritten line, so that what follows starts on a line of its own.
  void End();

 private:
  std::vector<std::string> folders_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point shown_;
  int foldersShown_ = -1;
  StatusOnStderr line_;
};

/// "Sommer: 2 of 12 folders, 140 of 1200 pictures done, about 9 min left": `seconds` the time so far.
std::string LibraryProgressText(const std::string& folder, int scriptsDone, int scripts, int picturesDone, int pictures,
                                double seconds);

/// Names every failed or skipped line, each warning and each hint on stderr, then prints SummaryText on stdout.
void PrintScriptSummary(const ScriptResult& result);

/// `quillmora run-script [--no-cache] PATH`: runs the script with progress on stderr, then names every failed or
/// skipped line and prints a summary. Returns the exit status: 0 when every line made its picture, else 1; stopped by a
/// signal, ends the process by it after the summary. On Windows a console opened for the runner alone waits for a
/// key before it closes.
int RunScriptCommand(const std::string& path, const RunScriptOptions& options = {});

}  // namespace quillmora
