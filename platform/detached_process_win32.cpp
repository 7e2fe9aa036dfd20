#include <windows.h>

#include "platform/command_line_win32.h"
#include "platform/detached_process.h"
#include "platform/error_text_win32.h"
#include "platform/utf16_win32.h"

namespace quillmora {

std::string StartDetached(const std::vector<std::string>& argv, const std::vector<std::string>&) {
  std::vector<std::wstring> wide;
  for (const std::string& argument : argv) {
    const std::optional<std::wstring> w = ToUtf16(argument);
    if (!w) return Win32ErrorText(ERROR_NO_UNICODE_TRANSLATION);
    wide.push_back(*w);
  }
  std::wstring commandLine = CommandLine(wide);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESHOWWINDOW;
  start.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  // A console of its own in a normal window: the runner's progress is what the user watches. No handle is
  // inherited and nothing waits for it; it keeps the current folder, against which a relative path is read.
  if (!CreateProcessW(wide.front().c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                      CREATE_NEW_CONSOLE | CREATE_SUSPENDED, nullptr, nullptr, &start, &process)) {
    return "cannot start " + argv.front() + ": " + Win32ErrorText(GetLastError());
  }
  // Started by the program that has the focus, the runner may take it; allowed before it runs, so it cannot
  // ask too early.
  AllowSetForegroundWindow(process.dwProcessId);
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return "";
}

}  // namespace quillmora
