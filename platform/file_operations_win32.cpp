/*
 * Windows versions of the single file operations: each converts the UTF-8 path to UTF-16 first,
 * reports a path that cannot be converted as the multibyte error, then calls one Win32 function
 * and turns its failure into a text through Win32ErrorText.
 */
#include <windows.h>

#include <algorithm>
#include <optional>

#include "platform/error_text_win32.h"
#include "platform/file_operations.h"
#include "platform/utf16_win32.h"
#include "platform/win32_handle.h"

namespace quillmora {

std::string WriteNewFile(const std::string& path, std::string_view bytes) {
  const std::optional<std::wstring> wide = ToUtf16(path);
  if (!wide) return Win32ErrorText(ERROR_NO_UNICODE_TRANSLATION);
  std::string error;
  {
    // CREATE_NEW fails when anything already exists at the path, and share mode 0 keeps others
    // from opening the file while it is written.
    Win32Handle file(CreateFileW(wide->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) return Win32ErrorText(GetLastError());
    while (!bytes.empty() && error.empty()) {
      DWORD written = 0;
      // WriteFile takes a DWORD count, so at most 1 GiB goes per call; 3 GiB of bytes take three
      // calls.
      const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
      if (!WriteFile(file.Get(), bytes.data(), chunk, &written, nullptr)) error = Win32ErrorText(GetLastError());
      bytes.remove_prefix(written);
    }
  }
  // The handle was closed at the end of the block above, so the half-written file is no longer
  // open when it is deleted.
  if (!error.empty()) DeleteFileW(wide->c_str());
  return error;
}

bool Exists(const std::string& path) {
  const std::optional<std::wstring> wide = ToUtf16(path);
  return wide && GetFileAttributesW(wide->c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string Rename(const std::string& from, const std::string& to) {
  const std::optional<std::wstring> a = ToUtf16(from), b = ToUtf16(to);
  if (!a || !b) return Win32ErrorText(ERROR_NO_UNICODE_TRANSLATION);
  return MoveFileExW(a->c_str(), b->c_str(), MOVEFILE_REPLACE_EXISTING) ? "" : Win32ErrorText(GetLastError());
}

void Remove(const std::string& path) {
  if (const std::optional<std::wstring> wide = ToUtf16(path)) DeleteFileW(wide->c_str());
}
std::string CannotRead(const std::string& path) {
  const std::optional<std::wstring> wide = ToUtf16(path);
  if (!wide) return Win32ErrorText(ERROR_NO_UNICODE_TRANSLATION);
  const HANDLE probe = CreateFileW(wide->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return Win32ErrorText(GetLastError());
  CloseHandle(probe);
  return "";
}
}  // namespace quillmora
