#include "app/console/console.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/machine.h"
#include "platform/stop_request.h"
#include "text/escape_controls.h"
#ifdef _WIN32
#include <conio.h>
#include <windows.h>
#endif

namespace quillmora {
namespace {

// Progress on stderr: what each line of the script did.
class ProgressLine {
 public:
  void operator()(const ScriptProgress& progress) {
    if (progress.started) return;
    std::string text = EscapeControls(ProgressText(progress));
    if (!progress.ok) text += " (failed)";
    if (progress.warning) text += " (warning)";
    line_.Show(std::move(text));
  }
  void End() { line_.End(); }

 private:
  StatusOnStderr line_;
};

#ifdef _WIN32
// A console that only this process uses was opened for it (by the starter, or a double-click) and closes with it;
// the user is given the time to read what it says.
void WaitForKey() {
  DWORD processes[2];
  DWORD mode;
  if (GetConsoleProcessList(processes, 2) != 1 || !GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode)) return;
  std::fprintf(stderr, "Press a key to close this window.\n");
  _getch();
}
#else
void WaitForKey() {}
#endif

}  // namespace

ScriptResult RunScriptWithProgressLine(const std::string& path, const RunScriptOptions& options) {
  ProgressLine line;
  ScriptResult result = RunScript(path, options, [&line](const ScriptProgress& p) { line(p); });
  line.End();
  return result;
}

std::string LibraryProgressText(const std::string& folder, int scriptsDone, int scripts, int picturesDone, int pictures,
                                double seconds) {
  std::string text = folder + ": " + std::to_string(scriptsDone) + " of " + std::to_string(scripts) + " folders, " +
                     std::to_string(picturesDone) + " of " + std::to_string(pictures) + " pictures done";
  // Said once a picture has ended: before that nothing tells how long one takes.
  if (picturesDone <= 0 || picturesDone >= pictures || seconds <= 0) return text;
  const double left = seconds / picturesDone * (pictures - picturesDone);
  if (left < 60) return text + ", about " + std::to_string(std::max(1L, std::lround(left))) + " s left";
  return text + ", about " + std::to_string(std::lround(left / 60)) + " min left";
}

StatusOnStderr::StatusOnStderr() : terminal_(StderrIsTerminal()) {}

void StatusOnStderr::Show(std::string text) {
  if (!terminal_) {
    std::fprintf(stderr, "%s\n", text.c_str());
    return;
  }
  const size_t length = text.size();
  if (text.size() < width_) text.append(width_ - text.size(), ' ');  // wipe the longer line before
  width_ = length;
  std::fprintf(stderr, "\r%s", text.c_str());
  std::fflush(stderr);
  open_ = true;
}

void StatusOnStderr::End() {
  if (open_) std::fputc('\n', stderr);
  open_ = false;
}

LibraryProgressLine::LibraryProgressLine(std::vector<std::string> folders)
    : folders_(std::move(folders)), start_(std::chrono::steady_clock::now()), shown_(start_) {}

void LibraryProgressLine::operator()(const ScriptProgress& progress) {
  if (progress.started) return;
  // Thousands of pictures a second come from a rerun: each one's line would flood a log and slow the run.
  const auto now = std::chrono::steady_clock::now();
  const auto every = line_.InPlace() ? std::chrono::milliseconds(100) : std::chrono::milliseconds(10000);
  if (progress.ok && !progress.warning && progress.scriptsDone == foldersShown_ && now - shown_ < every) return;
  foldersShown_ = progress.scriptsDone;
  shown_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const std::string folder = progress.script < folders_.size() ? folders_[progress.script] : "";
  std::string text = EscapeControls(LibraryProgressText(folder, progress.scriptsDone, progress.scripts,
                                                        progress.picturesDone, progress.pictures, seconds));
  if (!progress.ok) text += " (" + EscapeControls(progress.file) + " failed)";
  if (progress.warning) text += " (" + EscapeControls(progress.file) + ": warning)";
  line_.Show(std::move(text));
}

void LibraryProgressLine::End() { line_.End(); }

void PrintScriptSummary(const ScriptResult& result) {
  for (const ScriptMessage& message : result.messages) {
    std::fprintf(stderr, "%s\n", EscapeControls(MessageText(message)).c_str());
  }
  for (const ScriptMessage& warning : result.warnings)
    std::fprintf(stderr, "%s\n", EscapeControls(WarningText(warning)).c_str());
  for (const std::string& hint : result.hints) std::fprintf(stderr, "%s\n", EscapeControls(hint).c_str());
  std::printf("%s\n", SummaryText(result).c_str());
  std::fflush(stdout);
}

int RunScriptCommand(const std::string& path, const RunScriptOptions& options) {
  const ScriptResult result = RunScriptWithProgressLine(path, options);
  PrintScriptSummary(result);
  // A runner stopped by a newer one closes its window; the user watches the newer one.
  if (result.signal == 0) WaitForKey();
  EndBySignal(result.signal);
  return result.AllDone() ? 0 : 1;
}

}  // namespace quillmora
