#pragma once
// Opening a written page in the user's browser.
#include <windows.h>

#include <string>

namespace quillmora::win32 {

/// Opens `page` (an absolute path) with the program Windows has for it; says where the page lies when none starts.
void OpenPage(HWND owner, const std::wstring& page);

}  // namespace quillmora::win32
