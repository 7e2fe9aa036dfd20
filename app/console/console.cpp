#include "app/console/console.h"

#include <cstdio>

#include "platform/machine.h"
#include "platform/stop_request.h"
#include "text/escape_controls.h"
#ifdef _WIN32
#include <conio.h>
#include <windows.h>
#endif

namespace quillmora {
namespace {

// Progress on stderr: one line rewritten in place on a terminal or console, plain lines where it goes to a file or
// pipe.
class ProgressLine {
 public:
  ProgressLine() : terminal_(StderrIsTerminal()) {}

  void operator()(const ScriptProgress& progress) {
    if (progress.started) return;
    std::string text = EscapeControls(ProgressText(progress));
    if (!progress.ok) text += " (failed)";
    if (progress.warning) text += " (warning)";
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

  /// Ends the rewritten line, so that what follows starts on a line of its own.
  void End() {
    if (open_) std::fputc('\n', stderr);
    open_ = false;
  }

 private:
  bool terminal_;
  bool open_ = false;
  size_t width_ = 0;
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
