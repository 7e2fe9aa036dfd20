#pragma once
// The conversion's window on Windows: how far it is, which picture it converts, and at the end what failed. It opens
// over the main window, which takes no input until it is closed.
#include <windows.h>

#include <functional>
#include <string>
#include <thread>

#include "app/form/form_controller.h"
#include "app/form/form_runs.h"

namespace quillmora::win32 {

class ProgressWindow {
 public:
  /// A window over `owner` for the gallery in `folder` (absolute). When the conversion has ended, `owner` gets the
  /// message `doneMessage`; the window stays open until the user closes it. `cancel` stops the conversion.
  ProgressWindow(HWND owner, std::wstring folder, UINT doneMessage, std::function<void()> cancel) noexcept
      : owner_(owner), folder_(std::move(folder)), doneMessage_(doneMessage), cancel_(std::move(cancel)) {}
  /// Waits for the conversion's thread.
  ~ProgressWindow();
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  /// Shows the window and runs `conversion` on a thread of its own. False when Windows refused the window; nothing
  /// runs then.
  bool Start(HINSTANCE instance, Conversion conversion);

  /// The conversion counted by picture, as far as it has come.
  const ConversionTally& Tally() const { return tally_; }

  /// The window; null before Start and once it is closed.
  HWND Window() const { return window_; }

  /// The window's messages (WindowProcedure).
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  HWND Make(const wchar_t* kind, const wchar_t* text, DWORD style, int id, HFONT font);
  int Scaled(int pixels) const { return MulDiv(pixels, dpi_, 96); }
  void Arrange();
  void Progress(const ScriptProgress& progress);
  void Finished(const ScriptResult& result);
  void Cancel();
  void Close();

  HWND owner_;
  std::wstring folder_;
  UINT doneMessage_;
  std::function<void()> cancel_;
  std::thread conversion_;
  ConversionTally tally_;
  HWND window_ = nullptr;
  HWND heading_ = nullptr;
  HWND bar_ = nullptr;
  HWND counts_ = nullptr;
  HWND state_ = nullptr;
  HWND failures_ = nullptr;
  HWND open_ = nullptr;
  HWND close_ = nullptr;
  HFONT font_ = nullptr;
  HFONT boldFont_ = nullptr;
  int dpi_ = 96;
  bool counting_ = false;  ///< the bar counts pictures; before the first line it only moves
  bool cancelling_ = false;
  bool closeAfterEnd_ = false;
};

}  // namespace quillmora::win32
