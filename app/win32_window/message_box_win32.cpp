#include "app/win32_window/message_box_win32.h"

#include <windows.h>
// (first: the other Windows headers need its types)
#include <commctrl.h>

namespace quillmora::win32 {
namespace {

// A long list would make a box taller than the screen; the rest goes into its details.
constexpr size_t kLinesInText = 12;

std::wstring Joined(const std::vector<std::wstring>& lines) {
  std::wstring text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i == 0 ? L"" : L"\n") + lines[i];
  return text;
}

}  // namespace

void Tell(HWND owner, BoxKind kind, const std::wstring& headline, std::vector<std::wstring> lines,
          std::vector<std::wstring> details) {
  if (lines.size() > kLinesInText) {
    details.insert(details.begin(), lines.begin() + kLinesInText, lines.end());
    const size_t more = lines.size() - kLinesInText;
    lines.resize(kLinesInText);
    lines.push_back(L"… und " + std::to_wstring(more) + L" weitere (siehe Details)");
  }
  const std::wstring content = Joined(lines);
  const std::wstring expanded = Joined(details);

  TASKDIALOGCONFIG box{};
  box.cbSize = sizeof box;
  box.hwndParent = owner;
  box.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_SIZE_TO_CONTENT;
  box.dwCommonButtons = TDCBF_OK_BUTTON;
  box.pszWindowTitle = L"QuillMora";
  box.pszMainIcon = kind == BoxKind::Warning ? TD_WARNING_ICON : TD_INFORMATION_ICON;
  box.pszMainInstruction = headline.c_str();
  box.pszContent = content.c_str();
  if (!details.empty()) {
    box.pszExpandedInformation = expanded.c_str();
    box.pszCollapsedControlText = L"Details";
  }
  if (SUCCEEDED(TaskDialogIndirect(&box, nullptr, nullptr, nullptr))) return;
  // Without the task dialog (older common controls) a plain box with everything.
  std::wstring text = headline;
  if (!content.empty()) text += L"\n\n" + content;
  if (!expanded.empty()) text += L"\n\n" + expanded;
  MessageBoxW(owner, text.c_str(), L"QuillMora",
              MB_OK | (kind == BoxKind::Warning ? MB_ICONWARNING : MB_ICONINFORMATION));
}

bool Ask(HWND owner, const std::wstring& question) {
  return MessageBoxW(owner, question.c_str(), L"QuillMora", MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) == IDYES;
}

}  // namespace quillmora::win32
