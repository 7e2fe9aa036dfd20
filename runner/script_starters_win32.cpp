// The ways of starting wizard.bat on Windows: the runner in a console window of its own, or here while the
// caller waits. The conversion itself is the portable RunScript with the Windows process part.
#include <conio.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <optional>

#include "platform/command_line_win32.h"
#include "text/path.h"
#include "platform/process.h"
#include "runner/script_starters.h"
#include "platform/utf16_win32.h"
#include "platform/error_text_win32.h"

namespace quillmora {
namespace {

// A console that only this process uses was opened for it (by the starter, or a double-click) and closes with it;
// the user is given the time to read what it says.
void WaitForKey() {
  DWORD prozesse[2];
  DWORD modus;
  if (GetConsoleProcessList(prozesse, 2) != 1 || !GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &modus)) return;
  std::fprintf(stderr, "Press a key to close this window.\n");
  _getch();
}

}  // namespace

std::string OwnExecutable() {
  std::wstring puffer(MAX_PATH, L'\0');
  while (puffer.size() <= 32768) {
    const DWORD laenge = GetModuleFileNameW(nullptr, puffer.data(), static_cast<DWORD>(puffer.size()));
    if (laenge == 0) return "";
    if (laenge < puffer.size()) return FromUtf16(std::wstring_view(puffer.data(), laenge));
    puffer.resize(puffer.size() * 2);
  }
  return "";
}

std::string DetachedRunnerStarter::Start(const std::string& pfad) {
  if (selfExecutable_.empty()) return "the program's own file is not known";
  const std::optional<std::wstring> skript = ToUtf16(NativePath(pfad));
  const std::optional<std::wstring> argument = ToUtf16(pfad);
  const std::optional<std::wstring> programm = ToUtf16(selfExecutable_);
  if (!skript || !argument || !programm) return Win32ErrorText(ERROR_NO_UNICODE_TRANSLATION);

  // The runner could not say so to anyone, so an unreadable script is refused here.
  const HANDLE probe = CreateFileW(skript->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return Win32ErrorText(GetLastError());
  CloseHandle(probe);

  std::wstring befehlszeile = Argument(*programm) + L" run-script " + Argument(*argument);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESHOWWINDOW;
  start.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION prozess{};
  // A console of its own in a normal window: the runner's progress is what the user watches. No handle is
  // inherited and nothing waits for it; it keeps the current folder, against which a relative path is read.
  if (!CreateProcessW(programm->c_str(), befehlszeile.data(), nullptr, nullptr, FALSE,
                      CREATE_NEW_CONSOLE | CREATE_SUSPENDED, nullptr, nullptr, &start, &prozess)) {
    return "cannot start " + selfExecutable_ + ": " + Win32ErrorText(GetLastError());
  }
  // Started by the program that has the focus, the runner may take it; allowed before it runs, so it cannot
  // ask too early.
  AllowSetForegroundWindow(prozess.dwProcessId);
  ResumeThread(prozess.hThread);
  CloseHandle(prozess.hThread);
  CloseHandle(prozess.hProcess);
  return "";
}

int RunScriptCommand(const std::string& pfad) {
  const ScriptResult ergebnis = RunScriptWithProgressLine(pfad, {});
  PrintScriptSummary(ergebnis);
  // A runner stopped by a newer one closes its window; the user watches the newer one.
  if (ergebnis.signal == 0) WaitForKey();
  EndBySignal(ergebnis.signal);
  return ergebnis.AllDone() ? 0 : 1;
}

}  // namespace quillmora
