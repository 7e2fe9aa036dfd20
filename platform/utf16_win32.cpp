/*
 * Converts between UTF-8 and UTF-16 in two passes per call: the first asks Windows for the output
 * length, and the second fills a string of exactly that size.
 */
#include "platform/utf16_win32.h"

#include <windows.h>

#include <climits>

namespace quillmora {

std::optional<std::wstring> ToUtf16(std::string_view utf8) {
  if (utf8.empty()) return std::wstring();
  // The Windows calls take an int length, so longer input fails rather than being cut short.
  if (utf8.size() > INT_MAX) return std::nullopt;
  const int length = static_cast<int>(utf8.size());
  const int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
  if (wide <= 0) return std::nullopt;
  std::wstring text(static_cast<size_t>(wide), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, text.data(), wide);
  return text;
}

std::string FromUtf16(std::wstring_view utf16) {
  // Oversized input also gives "", because its length must fit in an int.
  if (utf16.empty() || utf16.size() > INT_MAX) return "";
  const int length = static_cast<int>(utf16.size());
  // Without WC_ERR_INVALID_CHARS an unpaired surrogate turns into U+FFFD instead of failing the whole name.
  const int narrow = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, nullptr, 0, nullptr, nullptr);
  if (narrow <= 0) return "";
  std::string text(static_cast<size_t>(narrow), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, text.data(), narrow, nullptr, nullptr);
  return text;
}

}  // namespace quillmora
