// The folder lock on Windows: an exclusive LockFileEx on a byte far past the file's content (Windows locks keep
// others from reading the locked bytes), the holder's process id at the start of the file, and a named event
// through which a newer runner asks the holder to stop.
#include "runner/script_lock.h"

#include <windows.h>

#include <csignal>
#include <cstdint>
#include <cwchar>
#include <optional>
#include <thread>

#include "platform/error_text_win32.h"
#include "platform/process.h"
#include "platform/utf16_win32.h"
#include "runner/lock_name.h"

namespace quillmora {
namespace {

}  // namespace

namespace {

constexpr DWORD kSperrOrtHoch = 1;  // the locked byte lies at 4 GiB
constexpr DWORD kBittenMs = 10000;  // how long a runner may take to stop before it is ended

struct WindowsLock {
  HANDLE file = INVALID_HANDLE_VALUE;
  HANDLE stopp = nullptr;  // set by a newer runner
  HANDLE ende = nullptr;   // set when the lock is given up
  std::thread waechter;

  ~WindowsLock() {
    if (ende) SetEvent(ende);
    if (waechter.joinable()) waechter.join();
    if (file != INVALID_HANDLE_VALUE) {
      OVERLAPPED ort{};
      ort.OffsetHigh = kSperrOrtHoch;
      UnlockFileEx(file, 0, 1, 0, &ort);
      CloseHandle(file);
    }
    if (stopp) CloseHandle(stopp);
    if (ende) CloseHandle(ende);
  }
};

bool TryLock(HANDLE file) {
  OVERLAPPED ort{};
  ort.OffsetHigh = kSperrOrtHoch;
  return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &ort);
}

std::wstring DefaultLockFolder() {
  std::string ordner = EnvironmentVariable("LOCALAPPDATA").value_or("");
  if (ordner.empty()) {
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    if (n == 0 || n > MAX_PATH) return L"";
    ordner = FromUtf16(std::wstring_view(temp, n));
  }
  while (!ordner.empty() && (ordner.back() == '\\' || ordner.back() == '/')) ordner.pop_back();
  return ToUtf16(ordner + "\\QuillMora").value_or(std::wstring());
}

// Takes the lock of the folder that holds `nativerPfad`, stopping its holder first. `zuhoeren`: a newer runner's
// request stops this process's RunScript.
ScriptLock LockFolderOf(const std::string& nativerPfad, const std::string& sperrOrdner,
                           const std::function<bool()>& abgebrochen, bool zuhoeren) {
  ScriptLock ergebnis;
  const size_t trenner = nativerPfad.find_last_of("\\/");
  std::string ordner = trenner == std::string::npos ? "." : nativerPfad.substr(0, trenner + 1);
  const std::optional<std::wstring> breit = ToUtf16(ordner);
  if (!breit) return ergebnis;
  std::wstring voll(32768, L'\0');
  const DWORD laenge = GetFullPathNameW(breit->c_str(), static_cast<DWORD>(voll.size()), voll.data(), nullptr);
  if (laenge == 0 || laenge >= voll.size()) return ergebnis;
  voll.resize(laenge);
  while (voll.size() > 3 && (voll.back() == L'\\' || voll.back() == L'/')) voll.pop_back();
  const DWORD attribute = GetFileAttributesW(voll.c_str());
  if (attribute == INVALID_FILE_ATTRIBUTES || !(attribute & FILE_ATTRIBUTE_DIRECTORY)) return ergebnis;

  // The key ignores case, as the file system does.
  std::wstring schluessel = voll;
  CharLowerBuffW(schluessel.data(), static_cast<DWORD>(schluessel.size()));
  const std::string hash = LockHash(std::wstring_view(schluessel));
  const std::wstring hex(hash.begin(), hash.end());
  const std::wstring ereignisName = std::wstring(L"Local\\QuillMora-runner-") + hex;

  const std::wstring sperren =
      sperrOrdner.empty() ? DefaultLockFolder() : ToUtf16(sperrOrdner).value_or(std::wstring());
  if (sperren.empty() || (!CreateDirectoryW(sperren.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)) {
    ergebnis.state = ScriptLock::State::NoLock;
    ergebnis.reason = "no folder for the lock: " + FromUtf16(sperren) + ": " + Win32ErrorText(GetLastError());
    return ergebnis;
  }
  const std::string datei = LockFileName(hash);
  const std::wstring dateiName = sperren + L"\\" + std::wstring(datei.begin(), datei.end());
  auto sperre = std::make_shared<WindowsLock>();
  sperre->file = CreateFileW(dateiName.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (sperre->file == INVALID_HANDLE_VALUE) {
    ergebnis.state = ScriptLock::State::NoLock;
    ergebnis.reason = FromUtf16(dateiName) + ": " + Win32ErrorText(GetLastError());
    return ergebnis;
  }

  if (!TryLock(sperre->file)) {
    // Held: ask the holder to stop, and end it when it does not within the time.
    if (const HANDLE bitte = OpenEventW(EVENT_MODIFY_STATE, FALSE, ereignisName.c_str())) {
      SetEvent(bitte);
      CloseHandle(bitte);
    }
    bool beendet = false;
    bool gezwungen = false;
    DWORD pid = 0;
    const ULONGLONG anfang = GetTickCount64();
    while (!(beendet = TryLock(sperre->file))) {
      if (abgebrochen && abgebrochen()) return ergebnis;
      const ULONGLONG vergangen = GetTickCount64() - anfang;
      if (!gezwungen && vergangen > kBittenMs) {
        gezwungen = true;
        OVERLAPPED ort{};
        DWORD gelesen = 0;
        if (ReadFile(sperre->file, &pid, sizeof pid, &gelesen, &ort) && gelesen == sizeof pid && pid != 0) {
          if (const HANDLE alt = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)) {
            TerminateProcess(alt, 1);
            WaitForSingleObject(alt, 5000);
            CloseHandle(alt);
          }
        }
      } else if (gezwungen && vergangen > kBittenMs + 5000) {
        break;
      }
      Sleep(50);
    }
    if (!beendet) {
      ergebnis.state = ScriptLock::State::NotEnded;
      ergebnis.reason = "the earlier conversion in this folder (process " + std::to_string(pid) + ") did not end";
      return ergebnis;
    }
  }

  const DWORD eigene = GetCurrentProcessId();
  OVERLAPPED ort{};
  DWORD geschrieben = 0;
  WriteFile(sperre->file, &eigene, sizeof eigene, &geschrieben, &ort);
  if (zuhoeren) {
    sperre->stopp = CreateEventW(nullptr, TRUE, FALSE, ereignisName.c_str());
    if (sperre->stopp) ResetEvent(sperre->stopp);  // our own request to the runner before
    sperre->ende = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (sperre->stopp && sperre->ende) {
      sperre->waechter = std::thread([stopp = sperre->stopp, ende = sperre->ende] {
        const HANDLE beide[2] = {stopp, ende};
        if (WaitForMultipleObjects(2, beide, FALSE, INFINITE) == WAIT_OBJECT_0) RequestStop(SIGTERM);
      });
    }
  }
  ergebnis.state = ScriptLock::State::Held;
  ergebnis.folder = FromUtf16(voll);
  ergebnis.holder = std::move(sperre);
  return ergebnis;
}

}  // namespace

ScriptLock LockScriptFolder(const std::string& nativerPfad, const std::string& sperrOrdner,
                                 const std::function<bool()>& abgebrochen) {
  return LockFolderOf(nativerPfad, sperrOrdner, abgebrochen, true);
}

std::string StopConversionIn(const std::string& nativerOrdner) {
  const ScriptLock sperre = LockFolderOf(nativerOrdner + "\\wizard.bat", "", {}, false);
  return sperre.state == ScriptLock::State::NotEnded ? sperre.reason : "";
}

}  // namespace quillmora
