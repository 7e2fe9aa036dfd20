#pragma once
// The window classes of the program's windows: each window object handles its own messages.
#include <windows.h>

namespace quillmora::win32 {

/// The procedure of a window whose object (given as CreateWindowEx's last argument) has `HWND Window()` and
/// `LRESULT Handle(UINT, WPARAM, LPARAM)`. Messages before CreateWindowEx has returned get the default handling.
template <typename Window>
LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    SetWindowLongPtrW(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
  }
  auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr || self->Window() == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return self->Handle(message, wParam, lParam);
}

/// Registers the class `name` for windows of type `Window`: the program's icon (resource 1), the arrow cursor
/// and `background`.
template <typename Window>
void RegisterWindowClass(HINSTANCE instance, const wchar_t* name, HBRUSH background) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &WindowProcedure<Window>;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  windowClass.hIconSm =
      static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                    GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = background;
  windowClass.lpszClassName = name;
  RegisterClassExW(&windowClass);
}

/// WM_NEXTDLGCTL for a window that is run by IsDialogMessage but is no dialog (DefWindowProc ignores it): the focus
/// to the control in `wParam` (`lParam` true) or to the next (`wParam` 0) or previous tab stop, a field's text
/// selected. IsDialogMessage sends it for a label's mnemonic.
inline void NextControl(HWND window, WPARAM wParam, LPARAM lParam) {
  const HWND target =
      LOWORD(lParam) ? reinterpret_cast<HWND>(wParam) : GetNextDlgTabItem(window, GetFocus(), wParam != 0);
  if (target == nullptr) return;
  SetFocus(target);
  if (SendMessageW(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(target, EM_SETSEL, 0, -1);
}

}  // namespace quillmora::win32
