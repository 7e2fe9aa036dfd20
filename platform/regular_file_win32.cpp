#include <windows.h>

#include <algorithm>
#include <optional>

#include "platform/error_text_win32.h"
#include "platform/regular_file.h"
#include "platform/utf16_win32.h"

namespace quillmora {

RegularFile::RegularFile(const std::string& path) {
  const std::optional<std::wstring> wide = ToUtf16(path);
  if (!wide) {
    reason_ = Win32ErrorText(ERROR_NO_UNICODE_TRANSLATION);
    return;
  }
  // Others may go on using it; a pipe or a device (NUL, CON, COM1 in any folder) is refused below.
  HANDLE file = CreateFileW(wide->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    reason_ = Win32ErrorText(GetLastError());
    return;
  }
  handle_ = file;
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileType(file) != FILE_TYPE_DISK ||
      (GetFileInformationByHandle(file, &information) && (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))) {
    reason_ = kNoRegularFile;
    notRegular_ = true;
    CloseHandle(file);
    handle_ = nullptr;
  }
}

RegularFile::~RegularFile() {
  if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
}

uint64_t RegularFile::Size() const {
  LARGE_INTEGER size{};
  return handle_ && GetFileSizeEx(static_cast<HANDLE>(handle_), &size) ? static_cast<uint64_t>(size.QuadPart) : 0;
}

size_t RegularFile::ReadAt(uint64_t place, void* target, size_t n) {
  size_t done = 0;
  while (handle_ && done < n) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(place + done);
    at.OffsetHigh = static_cast<DWORD>((place + done) >> 32);
    const DWORD piece = static_cast<DWORD>(std::min<size_t>(n - done, 1u << 30));
    DWORD got = 0;
    if (!::ReadFile(static_cast<HANDLE>(handle_), static_cast<char*>(target) + done, piece, &got, &at) || got == 0) {
      break;
    }
    done += got;
  }
  return done;
}

namespace {

// A write sets the change time, which no program sets back as easily as the write time; a file put in its place has
// another index. Where the system does not give the change time, the write time has to do.
std::string IdentityOf(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(file, &information)) return "";
  FILE_BASIC_INFO basic{};
  const bool changeTime = GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic);
  const auto number = [](DWORD high, DWORD low) { return std::to_string((uint64_t{high} << 32) | low); };
  return std::to_string(information.dwVolumeSerialNumber) + ":" +
         number(information.nFileIndexHigh, information.nFileIndexLow) + ":" +
         number(information.nFileSizeHigh, information.nFileSizeLow) + ":" +
         number(information.ftLastWriteTime.dwHighDateTime, information.ftLastWriteTime.dwLowDateTime) + ":" +
         (changeTime ? std::to_string(basic.ChangeTime.QuadPart) : "");
}

}  // namespace

std::string RegularFile::Identity() const { return handle_ ? IdentityOf(static_cast<HANDLE>(handle_)) : ""; }

std::string FileIdentity(const std::string& path) {
  const std::optional<std::wstring> wide = ToUtf16(path);
  if (!wide) return "";
  // Attributes only: no read access is asked for, and no other user of the file is in the way.
  HANDLE file = CreateFileW(wide->c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "";
  BY_HANDLE_FILE_INFORMATION information{};
  std::string identity;
  if (GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &information) &&
      !(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    identity = IdentityOf(file);
  }
  CloseHandle(file);
  return identity;
}

}  // namespace quillmora
