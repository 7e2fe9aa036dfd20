#include "app/win32_window/progress_window_win32.h"

#include <windows.h>
// (first: the other Windows headers need its types)
#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/form/conversion_text.h"
#include "app/win32_window/drives_win32.h"
#include "app/win32_window/open_page_win32.h"
#include "app/win32_window/win32_text.h"
#include "app/win32_window/window_class_win32.h"
#include "platform/utf16_win32.h"
#include "runner/script_runner.h"

namespace quillmora::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"QuillMora.Progress";
// What the conversion's thread posts: a line started or ended (a ScriptProgress), the end (a ScriptResult).
constexpr UINT kProgressMessage = WM_APP + 1;
constexpr UINT kFinishedMessage = WM_APP + 2;
constexpr int kOpenId = 1;
constexpr int kCloseId = 2;

}  // namespace

ProgressWindow::~ProgressWindow() {
  if (conversion_.joinable()) conversion_.join();
  if (window_ != nullptr) DestroyWindow(window_);
  if (boldFont_ != nullptr) DeleteObject(boldFont_);
  if (font_ != nullptr) DeleteObject(font_);
}

bool ProgressWindow::Start(HINSTANCE instance, Conversion conversion) {
  RegisterWindowClass<ProgressWindow>(instance, kWindowClass, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  font_ = CreateFontIndirectW(&metrics.lfMessageFont);
  metrics.lfMessageFont.lfWeight = FW_BOLD;
  boldFont_ = CreateFontIndirectW(&metrics.lfMessageFont);
  const HDC screen = GetDC(nullptr);
  dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);

  // Over the middle of the main window, not wherever the desktop puts new windows.
  RECT over;
  GetWindowRect(owner_, &over);
  const int width = Scaled(520);
  const int height = Scaled(200);
  const std::wstring name = folder_.substr(folder_.find_last_of(L"\\/") + 1);
  const std::wstring title = (name.empty() ? folder_ : name) + L" – QuillMora";
  const HWND window = CreateWindowExW(0, kWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                      std::max<int>(0, (over.left + over.right - width) / 2),
                                      std::max<int>(0, (over.top + over.bottom - height) / 2), width, height, owner_,
                                      nullptr, instance, this);
  if (window == nullptr) return false;
  window_ = window;
  heading_ =
      Make(L"STATIC", Wide(German(ConversionHeading(FromUtf16(folder_)))).c_str(), SS_LEFT | SS_NOPREFIX, 0, boldFont_);
  // Moving until the first line starts: the lines are read, an earlier run may end.
  bar_ = Make(PROGRESS_CLASSW, L"", PBS_MARQUEE, 0, font_);
  SendMessageW(bar_, PBM_SETMARQUEE, TRUE, 0);
  counts_ = Make(L"STATIC", L"", SS_RIGHT, 0, font_);
  state_ = Make(L"STATIC", Wide(kPreparingText).c_str(), SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, 0, font_);
  failures_ = Make(L"EDIT", L"", WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0, font_);
  ShowWindow(failures_, SW_HIDE);
  open_ = Make(L"BUTTON", Wide(kOpenGalleryText).c_str(), WS_TABSTOP | BS_PUSHBUTTON, kOpenId, font_);
  EnableWindow(open_, FALSE);
  close_ = Make(L"BUTTON", Wide(kCancelText).c_str(), WS_TABSTOP | BS_PUSHBUTTON, kCloseId, font_);
  Arrange();

  // The main window takes no input while this one is open.
  EnableWindow(owner_, FALSE);
  ShowWindow(window_, SW_SHOWNORMAL);
  // The conversion on a thread of its own, so that the windows answer; what it reports is posted to this window,
  // which lives until the thread has ended.
  conversion_ = std::thread([window, conversion = std::move(conversion)] {
    const ScriptResult result = conversion([window](const ScriptProgress& progress) {
      PostMessageW(window, kProgressMessage, 0, reinterpret_cast<LPARAM>(new ScriptProgress(progress)));
    });
    PostMessageW(window, kFinishedMessage, 0, reinterpret_cast<LPARAM>(new ScriptResult(result)));
  });
  return true;
}

HWND ProgressWindow::Make(const wchar_t* kind, const wchar_t* text, DWORD style, int id, HFONT font) {
  const HWND control = CreateWindowExW(std::wstring_view(kind) == L"EDIT" ? WS_EX_CLIENTEDGE : 0, kind, text,
                                       WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, window_,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

// Heading, bar, counts and state from the top; the buttons at the bottom; the failures fill what is between.
void ProgressWindow::Arrange() {
  RECT client;
  GetClientRect(window_, &client);
  const int margin = Scaled(11);
  const int width = client.right - 2 * margin;
  const int line = Scaled(18);
  const int buttonHeight = Scaled(26);
  const int buttonWidth = Scaled(110);
  int y = margin;
  MoveWindow(heading_, margin, y, width, 2 * line, TRUE);
  y += 2 * line + Scaled(4);
  MoveWindow(bar_, margin, y, width, Scaled(20), TRUE);
  y += Scaled(24);
  MoveWindow(counts_, margin + width - Scaled(110), y, Scaled(110), line, TRUE);
  MoveWindow(state_, margin, y, width - Scaled(116), line, TRUE);
  y += line + Scaled(6);
  const int buttonsTop = client.bottom - margin - buttonHeight;
  MoveWindow(failures_, margin, y, width, std::max(0, buttonsTop - Scaled(8) - y), TRUE);
  MoveWindow(open_, margin, buttonsTop, buttonWidth, buttonHeight, TRUE);
  MoveWindow(close_, margin + width - buttonWidth, buttonsTop, buttonWidth, buttonHeight, TRUE);
}

LRESULT ProgressWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kProgressMessage:
      Progress(*std::unique_ptr<ScriptProgress>(reinterpret_cast<ScriptProgress*>(lParam)));
      return 0;
    case kFinishedMessage: Finished(*std::unique_ptr<ScriptResult>(reinterpret_cast<ScriptResult*>(lParam))); return 0;
    case WM_SIZE: Arrange(); return 0;
    case WM_GETMINMAXINFO: reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {Scaled(360), Scaled(180)}; return 0;
    case DM_GETDEFID:
      // Enter presses "Schließen" once the conversion has ended; before, it does nothing.
      return tally_.Finished() ? MAKELRESULT(kCloseId, DC_HASDEFID) : 0;
    case WM_NEXTDLGCTL: NextControl(window_, wParam, lParam); return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kOpenId) {
        OpenPage(window_, JoinPath(folder_, L"index.htm"));
      } else if (LOWORD(wParam) == kCloseId || LOWORD(wParam) == IDCANCEL) {
        // Escape and the button cancel a running conversion and close the finished window.
        if (tally_.Finished()) {
          Close();
        } else if (!cancelling_) {
          Cancel();
        }
      }
      return 0;
    case WM_CLOSE:
      // While it converts, closing stops the conversion first; the window goes once it has stopped (the pictures
      // the runner is writing are removed then).
      if (tally_.Finished()) {
        Close();
      } else {
        closeAfterEnd_ = true;
        Cancel();
      }
      return 0;
    case WM_NCDESTROY: window_ = nullptr; break;
    default: break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

void ProgressWindow::Progress(const ScriptProgress& progress) {
  // A stop asked for before the runner listened is asked again once it runs.
  if (cancelling_) cancel_();
  tally_.Add(progress);
  if (!counting_) {
    counting_ = true;
    SendMessageW(bar_, PBM_SETMARQUEE, FALSE, 0);
    SetWindowLongPtrW(bar_, GWL_STYLE, GetWindowLongPtrW(bar_, GWL_STYLE) & ~PBS_MARQUEE);
  }
  SendMessageW(bar_, PBM_SETRANGE32, 0, progress.pictures);
  SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(progress.picturesDone), 0);
  SetControlText(counts_, German(ConversionCounts(progress.picturesDone, progress.pictures)));
  if (progress.started && !cancelling_) {
    SetControlText(state_, German(CurrentPicture(progress.picture)));
  }
}

void ProgressWindow::Finished(const ScriptResult& result) {
  tally_.Finish(result);
  PostMessageW(owner_, doneMessage_, 0, 0);
  // A run stopped by a newer one in the folder makes way for that one's window.
  if (result.signal != 0 || closeAfterEnd_) {
    Close();
    return;
  }
  if (!counting_) {
    SendMessageW(bar_, PBM_SETMARQUEE, FALSE, 0);
    SetWindowLongPtrW(bar_, GWL_STYLE, GetWindowLongPtrW(bar_, GWL_STYLE) & ~PBS_MARQUEE);
    SendMessageW(bar_, PBM_SETRANGE32, 0, 1);
  }
  std::string summary;
  for (const FormText& sentence : ConversionSummary(result, tally_)) {
    summary += (summary.empty() ? "" : " ") + German(sentence);
  }
  SetControlText(state_, summary);

  // In words what failed, then ImageMagick's and the runner's own texts.
  // An edit control breaks lines at "\r\n" only.
  const auto detail = [](const std::string& text) {
    std::wstring wide = Wide(ShownDetail(text));
    for (size_t at = wide.find(L'\n'); at != std::wstring::npos; at = wide.find(L'\n', at + 2))
      wide.insert(at, 1, L'\r');
    return wide;
  };
  std::vector<std::wstring> raw;
  for (const ScriptMessage& message : result.messages) raw.push_back(detail(MessageText(message)));
  for (const ScriptMessage& warning : result.warnings) raw.push_back(detail(WarningText(warning)));
  for (const std::string& hint : result.hints) raw.push_back(detail(hint));
  std::wstring lines;
  auto add = [&lines](const std::wstring& line) {
    if (!lines.empty()) lines += L"\r\n";
    lines += line;
  };
  for (const FormText& line : ConversionLines(tally_)) add(Wide(German(line)));
  if (lines.empty() && !raw.empty()) add(Wide(RemarksText(result)));
  // The programs' own words below a heading, so that the German lines and the English ones do not run together.
  if (!raw.empty()) {
    add(L"");
    add(Wide(kDetailsHeading));
  }
  for (const std::wstring& line : raw) add(line);
  if (!lines.empty()) {
    SetWindowTextW(failures_, lines.c_str());
    ShowWindow(failures_, SW_SHOW);
    RECT outer;
    GetWindowRect(window_, &outer);
    SetWindowPos(window_, nullptr, 0, 0, std::max<int>(outer.right - outer.left, Scaled(640)),
                 std::max<int>(outer.bottom - outer.top, Scaled(320)), SWP_NOMOVE | SWP_NOZORDER);
  }
  // A cancelled gallery lists pictures that were never made: it is not offered.
  EnableWindow(
      open_, !result.stopped && GetFileAttributesW(JoinPath(folder_, L"index.htm").c_str()) != INVALID_FILE_ATTRIBUTES);
  SetControlText(close_, kCloseText);
  EnableWindow(close_, TRUE);
  SendMessageW(close_, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  SetFocus(close_);
}

void ProgressWindow::Cancel() {
  cancelling_ = true;
  EnableWindow(close_, FALSE);
  SetControlText(state_, kCancellingText);
  cancel_();
}

void ProgressWindow::Close() {
  // The main window first takes input again, so that it, not another program, becomes active.
  EnableWindow(owner_, TRUE);
  DestroyWindow(window_);
}

}  // namespace quillmora::win32
