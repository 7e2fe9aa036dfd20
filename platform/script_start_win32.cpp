// The ways of starting wizard.bat on Windows. The runner's own work (reading the script and calling ImageMagick
// for each line) is built for POSIX only so far; here the runner is started as on POSIX, and it says that it
// cannot convert yet and which ImageMagick it would use.
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <conio.h>
#include <windows.h>

#include <cstdio>
#include <optional>

#include "platform/image_magick_win32.h"
#include "platform/pfad.h"
#include "platform/script_starts.h"
#include "platform/utf16_win32.h"
#include "platform/windows_grund_win32.h"
#include "platform/wizard_befehl.h"

namespace quillmora {
namespace {

// One argument as CommandLineToArgvW and the C runtime read it back: quoted when it holds a blank or a quote,
// backslashes doubled only in front of a quote.
std::wstring Argument(std::wstring_view argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
    return std::wstring(argument);
  }
  std::wstring ergebnis = L"\"";
  size_t striche = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++striche;
      continue;
    }
    ergebnis.append(c == L'"' ? striche * 2 + 1 : striche, L'\\');
    striche = 0;
    ergebnis += c;
  }
  ergebnis.append(striche * 2, L'\\');
  ergebnis += L'"';
  return ergebnis;
}

std::string NichtGebautText() {
  const std::optional<ImageMagickAufruf> aufruf = ImageMagickFinden(SystemImageMagickUmfeld());
  if (!aufruf) return KeinImageMagickText();
  std::string programm = aufruf->programm;
  for (const std::string& argument : aufruf->vorweg) programm += " " + argument;
  return "this Windows build cannot run the conversion yet (it would use " + programm +
         "); write the pages with --no-convert and run wizard.bat with ImageMagick's convert.exe at " +
         std::string(KonverterProgramm) + ".exe";
}

// A console that only this process uses was opened for it (by the starter, or a double-click) and closes with it;
// the user is given the time to read what it says.
void OffenHalten() {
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
    if (laenge < puffer.size()) return AusUtf16(std::wstring_view(puffer.data(), laenge));
    puffer.resize(puffer.size() * 2);
  }
  return "";
}

std::string DetachedRunnerStarter::Start(const std::string& pfad) {
  if (selfExecutable_.empty()) return "the program's own file is not known";
  const std::optional<std::wstring> skript = NachUtf16(NativerPfad(pfad));
  const std::optional<std::wstring> argument = NachUtf16(pfad);
  const std::optional<std::wstring> programm = NachUtf16(selfExecutable_);
  if (!skript || !argument || !programm) return WindowsGrund(ERROR_NO_UNICODE_TRANSLATION);

  // The runner could not say so to anyone, so an unreadable script is refused here.
  const HANDLE probe = CreateFileW(skript->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return WindowsGrund(GetLastError());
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
    return "cannot start " + selfExecutable_ + ": " + WindowsGrund(GetLastError());
  }
  // Started by the program that has the focus, the runner may take it; allowed before it runs, so it cannot
  // ask too early.
  AllowSetForegroundWindow(prozess.dwProcessId);
  ResumeThread(prozess.hThread);
  CloseHandle(prozess.hThread);
  CloseHandle(prozess.hProcess);
  return "";
}

std::string WaitingRunner::Start(const std::string&) {
  ergebnis_.reset();
  return NichtGebautText();
}

std::vector<std::string> WaitingRunner::Fehler() const {
  // Start runs no line in this build, so there is never a line to report.
  return {};
}

int RunScriptCommand(const std::string& pfad) {
  std::fprintf(stderr, "%s: %s\n", pfad.c_str(), NichtGebautText().c_str());
  OffenHalten();
  return 1;
}

// The Windows build runs no conversion of its own yet, so there is none to end.
std::string StopEarlierConversion(const std::string&) { return ""; }

}  // namespace quillmora
