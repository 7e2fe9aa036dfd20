#include "app/win32_window/win32_text.h"

#include "platform/utf16_win32.h"
#include "text/escape_controls.h"

namespace quillmora::win32 {

std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  // Without MB_ERR_INVALID_CHARS: a byte that is no UTF-8 is shown as U+FFFD instead of losing the whole text.
  const int size = static_cast<int>(utf8.size());
  std::wstring wide(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), static_cast<int>(wide.size()));
  return wide;
}

std::wstring ShownWide(std::string_view utf8) { return Wide(EscapeControls(utf8)); }

std::string ControlText(HWND control) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return FromUtf16(text);
}

void SetControlText(HWND control, std::string_view utf8) { SetWindowTextW(control, Wide(utf8).c_str()); }

}  // namespace quillmora::win32
