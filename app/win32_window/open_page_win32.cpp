#include "app/win32_window/open_page_win32.h"

#include <windows.h>
// (first: the other Windows headers need its types)
#include <shellapi.h>

#include "app/form/form_runs.h"
#include "app/win32_window/message_box_win32.h"
#include "app/win32_window/win32_text.h"
#include "platform/utf16_win32.h"

namespace quillmora::win32 {

void OpenPage(HWND owner, const std::wstring& page) {
  const auto started =
      reinterpret_cast<INT_PTR>(ShellExecuteW(owner, L"open", page.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // Values up to 32 are errors.
  if (started <= 32) Tell(owner, BoxKind::Warning, Wide(German(NoBrowserMessage(FromUtf16(page)))), {});
}

}  // namespace quillmora::win32
