/*
 * Windows folder lookups: paths become UTF-16, the script's folder is made absolute by
 * GetFullPathNameW, and a folder's identity is its volume serial number and 64-bit file index read
 * from an open handle, used by both FolderIdentity and SameFolder; the state folder comes from
 * LOCALAPPDATA.
 */
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/error_text_win32.h"
#include "platform/folders.h"
#include "platform/machine.h"
#include "platform/utf16_win32.h"
#include "platform/win32_handle.h"

namespace quillmora {

std::string ScriptFolder(const std::string& nativePath, std::string& reason) {
  const size_t separator = nativePath.find_last_of("\\/");
  // The separator is kept, so "C:\x.cmd" gives "C:\" rather than "C:", which would name that
  // drive's current folder.
  const std::string folder = separator == std::string::npos ? "." : nativePath.substr(0, separator + 1);
  const std::optional<std::wstring> wide = ToUtf16(folder);
  if (!wide) {
    reason = Win32ErrorText(ERROR_NO_UNICODE_TRANSLATION);
    return "";
  }
  std::wstring full(32768, L'\0');
  const DWORD length = GetFullPathNameW(wide->c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  // A length as large as the buffer means the path did not fit; 32768 wide characters hold the
  // longest extended path.
  if (length == 0 || length >= full.size()) {
    reason = Win32ErrorText(GetLastError());
    return "";
  }
  full.resize(length);
  while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
  return FromUtf16(full);
}

namespace {

// The volume and the file index: what makes a folder itself, whatever the path that names it.
std::optional<std::pair<DWORD, uint64_t>> FolderId(const std::string& folder) {
  const std::optional<std::wstring> wide = ToUtf16(folder);
  if (!wide) return std::nullopt;
  Win32Handle file(CreateFileW(wide->c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file.Valid() || !GetFileInformationByHandle(file.Get(), &info) ||
      !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return std::nullopt;
  }
  return std::pair{info.dwVolumeSerialNumber, (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

}  // namespace

std::string FolderIdentity(const std::string& nativePath) {
  const auto id = FolderId(nativePath);
  return id ? std::to_string(id->first) + "-" + std::to_string(id->second) : "";
}

std::string StateFolder() {
  const std::optional<std::string> local = EnvironmentVariable("LOCALAPPDATA");
  return local && !local->empty() ? *local + "\\QuillMora" : "";
}

bool SameFolder(const std::string& a, const std::string& b) {
  const auto first = FolderId(a);
  // An unreachable first folder never matches, even when the second is unreachable too.
  return first && first == FolderId(b);
}
std::string InputFolder(const std::string& input) {
  const size_t separator = input.find_last_of("\\/");
  if (separator == std::string::npos) return "";
  std::string folder = input.substr(0, separator);
  if (folder.size() == 2 && folder[1] == ':') folder += '\\';  // "C:" alone is the drive's current folder
  const std::optional<std::wstring> wide = ToUtf16(folder);
  if (!wide || folder.empty()) return "";
  const DWORD attribute = GetFileAttributesW(wide->c_str());
  return attribute != INVALID_FILE_ATTRIBUTES && (attribute & FILE_ATTRIBUTE_DIRECTORY) ? folder : "";
}
}  // namespace quillmora
