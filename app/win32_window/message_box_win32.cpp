#include "app/win32_window/message_box_win32.h"

#include <commctrl.h>

namespace quillmora::win32 {
namespace {

// A long list of failures would make a box taller than the screen; the rest goes into its details.
constexpr size_t kLinesInText = 12;

std::wstring Joined(const std::vector<std::wstring>& lines, size_t count) {
  std::wstring text;
  for (size_t i = 0; i < count && i < lines.size(); ++i) {
    if (i > 0) text += L'\n';
    text += lines[i];
  }
  return text;
}

}  // namespace

void Tell(HWND owner, BoxKind kind, const std::wstring& heading, const std::vector<std::wstring>& lines) {
  std::wstring shown = Joined(lines, kLinesInText);
  const bool details = lines.size() > kLinesInText;
  if (details) shown += L"\n… und " + std::to_wstring(lines.size() - kLinesInText) + L" weitere (siehe Details)";
  const std::wstring all = Joined(lines, lines.size());

  TASKDIALOGCONFIG box{};
  box.cbSize = sizeof box;
  box.hwndParent = owner;
  box.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_SIZE_TO_CONTENT;
  box.dwCommonButtons = TDCBF_OK_BUTTON;
  box.pszWindowTitle = L"QuillMora";
  box.pszMainIcon = kind == BoxKind::Warning ? TD_WARNING_ICON : TD_INFORMATION_ICON;
  box.pszMainInstruction = heading.c_str();
  box.pszContent = shown.c_str();
  if (details) box.pszExpandedInformation = all.c_str();
  if (SUCCEEDED(TaskDialogIndirect(&box, nullptr, nullptr, nullptr))) return;
  // Without the task dialog (older common controls) a plain box with every line.
  const std::wstring text = heading + L"\n\n" + all;
  MessageBoxW(owner, text.c_str(), L"QuillMora",
              MB_OK | (kind == BoxKind::Warning ? MB_ICONWARNING : MB_ICONINFORMATION));
}

}  // namespace quillmora::win32
