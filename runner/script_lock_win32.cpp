// The folder lock on Windows: an exclusive LockFileEx on a byte far past the file's content (Windows locks keep
// others from reading the locked bytes), the holder's process id at the start of the file, and a named event
// through which a newer runner asks the holder to stop.
#include <windows.h>

#include "runner/script_lock.h"
// After windows.h, which these need.
#include <knownfolders.h>
#include <shlobj.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cwchar>
#include <optional>
#include <thread>

#include "platform/error_text_win32.h"
#include "platform/stop_request.h"
#include "platform/utf16_win32.h"
#include "platform/win32_handle.h"
#include "runner/lock_name.h"

namespace quillmora {
namespace {

constexpr DWORD kLockPlaceHigh = 1;  // the locked byte lies at 4 GiB
constexpr DWORD kAskMs = 10000;      // how long a runner may take to stop before it is ended

struct WindowsLock {
  HANDLE file = INVALID_HANDLE_VALUE;
  HANDLE stop = nullptr;           // set by a newer runner
  HANDLE end = nullptr;            // set when the lock is given up
  std::atomic<bool> asked{false};  // a newer runner set `stop`
  std::thread guard;

  ~WindowsLock() {
    if (end) SetEvent(end);
    if (guard.joinable()) guard.join();
    if (file != INVALID_HANDLE_VALUE) {
      OVERLAPPED place{};
      place.OffsetHigh = kLockPlaceHigh;
      UnlockFileEx(file, 0, 1, 0, &place);
      CloseHandle(file);
    }
    if (stop) CloseHandle(stop);
    if (end) CloseHandle(end);
  }
};

bool TryLock(HANDLE file) {
  OVERLAPPED place{};
  place.OffsetHigh = kLockPlaceHigh;
  return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &place);
}

// The user's local application data folder as the system knows it, not as the environment says: every run of the
// user meets the same locks. The temporary folder only when the system names none.
std::wstring DefaultLockFolder() {
  std::string folder;
  PWSTR known = nullptr;
  if (SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &known) == S_OK) folder = FromUtf16(known);
  CoTaskMemFree(known);
  if (folder.empty()) {
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    if (n == 0 || n > MAX_PATH) return L"";
    folder = FromUtf16(std::wstring_view(temp, n));
  }
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return ToUtf16(folder + "\\QuillMora").value_or(std::wstring());
}

// The absolute folder that holds `nativePath`, without a trailing separator; nullopt when it is not an existing
// folder.
std::optional<std::wstring> FullFolderPath(const std::string& nativePath) {
  const size_t separator = nativePath.find_last_of("\\/");
  const std::string folder = separator == std::string::npos ? "." : nativePath.substr(0, separator + 1);
  const std::optional<std::wstring> wide = ToUtf16(folder);
  if (!wide) return std::nullopt;
  std::wstring full(32768, L'\0');
  const DWORD length = GetFullPathNameW(wide->c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length == 0 || length >= full.size()) return std::nullopt;
  full.resize(length);
  while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
  const DWORD attribute = GetFileAttributesW(full.c_str());
  if (attribute == INVALID_FILE_ATTRIBUTES || !(attribute & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
  return full;
}

// The folder's lock key: the folder itself (its volume and file index), whatever path, drive letter, share or
// junction names it. Empty when it cannot be opened.
std::string LockKey(const std::wstring& folder) {
  const Win32Handle handle(CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!handle.Valid() || !GetFileInformationByHandle(handle.Get(), &info)) return "";
  const std::string key = std::to_string(info.dwVolumeSerialNumber) + ":" +
                          std::to_string((uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow);
  return LockHash(std::string_view(key));
}

// Opens (or makes) the lock file of `key` in `lockFolder` (empty: the standard folder) into `lock`; false with
// `result` saying why when it cannot.
bool OpenLockFile(const std::string& lockFolder, const std::string& key, WindowsLock& lock, ScriptLock& result) {
  const std::wstring lockDir = lockFolder.empty() ? DefaultLockFolder() : ToUtf16(lockFolder).value_or(std::wstring());
  if (lockDir.empty() || (!CreateDirectoryW(lockDir.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)) {
    result.state = ScriptLock::State::NoLock;
    result.reason = "no folder for the lock: " + FromUtf16(lockDir) + ": " + Win32ErrorText(GetLastError());
    return false;
  }
  const std::string file = LockFileName(key);
  const std::wstring fileName = lockDir + L"\\" + std::wstring(file.begin(), file.end());
  lock.file = CreateFileW(fileName.c_str(), GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
  if (lock.file == INVALID_HANDLE_VALUE) {
    result.state = ScriptLock::State::NoLock;
    result.reason = FromUtf16(fileName) + ": " + Win32ErrorText(GetLastError());
    return false;
  }
  return true;
}

// Ends the process whose id is at the start of the lock file; returns that id (0 when none could be read).
DWORD EndHolder(HANDLE file) {
  DWORD pid = 0;
  OVERLAPPED place{};
  DWORD bytesRead = 0;
  if (ReadFile(file, &pid, sizeof pid, &bytesRead, &place) && bytesRead == sizeof pid && pid != 0) {
    if (const HANDLE old = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)) {
      TerminateProcess(old, 1);
      WaitForSingleObject(old, 5000);
      CloseHandle(old);
    }
  }
  return pid;
}

// Takes the lock held by another runner: asks it to stop through its event and ends it when it does not within
// the time. False with `result` saying why (nothing said when `cancelled`) when the lock could not be taken.
bool StopHolder(HANDLE file, const std::wstring& eventName, const std::function<bool()>& cancelled,
                ScriptLock& result) {
  if (const HANDLE request = OpenEventW(EVENT_MODIFY_STATE, FALSE, eventName.c_str())) {
    SetEvent(request);
    CloseHandle(request);
  }
  bool forced = false;
  DWORD pid = 0;
  const ULONGLONG start = GetTickCount64();
  while (!TryLock(file)) {
    if (cancelled && cancelled()) return false;
    const ULONGLONG elapsed = GetTickCount64() - start;
    if (!forced && elapsed > kAskMs) {
      forced = true;
      pid = EndHolder(file);
    } else if (forced && elapsed > kAskMs + 5000) {
      result.state = ScriptLock::State::NotEnded;
      result.reason = "the earlier conversion in this folder (process " + std::to_string(pid) + ") did not end";
      return false;
    }
    Sleep(50);
  }
  return true;
}

// Makes a newer runner's request through the event `eventName` stop this process's RunScript while `lock` is held.
void Listen(WindowsLock& lock, const std::wstring& eventName) {
  lock.stop = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
  if (lock.stop) ResetEvent(lock.stop);  // our own request to the runner before
  lock.end = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (lock.stop && lock.end) {
    lock.guard = std::thread([stop = lock.stop, end = lock.end, &asked = lock.asked] {
      const HANDLE both[2] = {stop, end};
      if (WaitForMultipleObjects(2, both, FALSE, INFINITE) == WAIT_OBJECT_0) {
        asked = true;
        RequestStop(SIGTERM);
      }
    });
  }
}

// Takes the lock of the folder that holds `nativePath`, stopping its holder first. `listen`: a newer runner's
// request stops this process's RunScript.
ScriptLock LockFolderOf(const std::string& nativePath, const std::string& lockFolder,
                        const std::function<bool()>& cancelled, bool listen) {
  ScriptLock result;
  const std::optional<std::wstring> full = FullFolderPath(nativePath);
  if (!full) return result;
  const std::string key = LockKey(*full);
  if (key.empty()) return result;
  const std::wstring eventName = L"Local\\QuillMora-runner-" + std::wstring(key.begin(), key.end());
  auto lock = std::make_shared<WindowsLock>();
  if (!OpenLockFile(lockFolder, key, *lock, result)) return result;
  if (!TryLock(lock->file) && !StopHolder(lock->file, eventName, cancelled, result)) return result;

  const DWORD own = GetCurrentProcessId();
  OVERLAPPED place{};
  DWORD written = 0;
  WriteFile(lock->file, &own, sizeof own, &written, &place);
  if (listen) Listen(*lock, eventName);
  result.state = ScriptLock::State::Held;
  result.folder = FromUtf16(*full);
  result.otherWaits = [held = lock.get()] { return held->asked.load(); };
  result.holder = std::move(lock);
  return result;
}

}  // namespace

ScriptLock LockScriptFolder(const std::string& nativePath, const std::string& lockFolder,
                            const std::function<bool()>& cancelled) {
  return LockFolderOf(nativePath, lockFolder, cancelled, true);
}

std::string StopConversionIn(const std::string& nativeFolder) {
  const ScriptLock lock = LockFolderOf(nativeFolder + "\\wizard.bat", "", {}, false);
  return lock.state == ScriptLock::State::NotEnded ? lock.reason : "";
}

}  // namespace quillmora
