#pragma once
// The one crossing between the core's texts (UTF-8 in std::string) and the wide texts of the Win32 controls.
#include <windows.h>

#include <string>
#include <string_view>

namespace quillmora::win32 {

/// A core text as a control shows it. Invalid UTF-8 becomes U+FFFD; nothing fails.
std::wstring Wide(std::string_view utf8);

/// A name or message as the user is shown it: control characters escaped (EscapeControls), then as Wide.
std::wstring ShownWide(std::string_view utf8);

/// The text of a control (a field's text, as the core takes it), in UTF-8.
std::string ControlText(HWND control);

/// Sets the text of a control from UTF-8.
void SetControlText(HWND control, std::string_view utf8);

}  // namespace quillmora::win32
