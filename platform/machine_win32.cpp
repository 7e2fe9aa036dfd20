/*
 * Answers the machine questions for Windows: processor count, environment variables, where Arial
 * lies, half the physical memory, whether stderr is a console, and the running program's path and
 * id. Environment reads share one helper that asks for the size first, then fills a buffer of it.
 */
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "platform/file_operations.h"
#include "platform/machine.h"
#include "platform/utf16_win32.h"

namespace quillmora {
namespace {

std::string EnvironmentOf(const wchar_t* name, bool& isSet) {
  isSet = false;
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return "";
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
  // A value that grew between the two calls reports unset with empty text rather than a cut value.
  if (length >= size) return "";
  value.resize(length);
  isSet = true;
  return FromUtf16(value);
}
}  // namespace

unsigned ProcessorCount() {
  const DWORD count = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
  // WaitForMultipleObjects takes 64 handles, one of them the stop event.
  return std::clamp<unsigned>(count, 1, MAXIMUM_WAIT_OBJECTS - 1);
}

std::optional<std::string> EnvironmentVariable(const std::string& name) {
  const std::optional<std::wstring> wide = ToUtf16(name);
  // A name that cannot become UTF-16 counts as unset.
  if (!wide) return std::nullopt;
  bool isSet = false;
  std::string value = EnvironmentOf(wide->c_str(), isSet);
  if (!isSet) return std::nullopt;
  return value;
}
bool WindowsPaths() { return true; }

ArialSubstitute FindArialSubstitute() {
  bool isSet = false;
  std::string folder = EnvironmentOf(L"SystemRoot", isSet);
  if (!isSet) {
    wchar_t windows[MAX_PATH];
    const UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
    // A result of MAX_PATH or more means the buffer was too small, so no font is offered.
    if (n == 0 || n >= MAX_PATH) return {};
    folder = FromUtf16(windows);
  }
  const std::string arial = folder + "\\Fonts\\arial.ttf";
  return Exists(arial) ? ArialSubstitute{arial, "Arial", true} : ArialSubstitute{};
}

uint64_t HalfOfPhysicalMemory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (GlobalMemoryStatusEx(&status) && status.ullTotalPhys > 0) return status.ullTotalPhys / 2;
  return uint64_t{1024} * 1024 * 1024;
}

bool StderrIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

std::string OwnExecutable() {
  std::wstring buffer(MAX_PATH, L'\0');
  // The buffer doubles from 260 while a call fills it completely (260, 520, … 16640).
  while (buffer.size() <= 32768) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return "";
    if (length < buffer.size()) return FromUtf16(std::wstring_view(buffer.data(), length));
    buffer.resize(buffer.size() * 2);
  }
  return "";
}

unsigned long OwnProcessId() { return GetCurrentProcessId(); }
}  // namespace quillmora
