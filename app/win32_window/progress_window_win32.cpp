#include "app/win32_window/progress_window_win32.h"

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <memory>
#include <set>
#include <thread>

#include "app/win32_window/drives_win32.h"
#include "app/win32_window/progress_text.h"
#include "app/win32_window/win32_text.h"
#include "app/win32_window/window_class_win32.h"
#include "platform/process.h"
#include "runner/script_runner.h"
#include "text/path.h"

namespace quillmora::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"QuillMora.Progress";
// What the conversion's thread posts: a line started or ended (a ScriptProgress), the end (a ScriptResult).
constexpr UINT kProgressMessage = WM_APP + 1;
constexpr UINT kFinishedMessage = WM_APP + 2;
constexpr int kOpenId = 1;
constexpr int kCloseId = 2;

class ProgressWindow {
 public:
  explicit ProgressWindow(std::wstring folder) : folder_(std::move(folder)) {}
  ~ProgressWindow() {
    if (boldFont_ != nullptr) DeleteObject(boldFont_);
    if (font_ != nullptr) DeleteObject(font_);
  }
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  bool Create(HINSTANCE instance) {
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

    std::wstring name = folder_.substr(folder_.find_last_of(L"\\/") + 1);
    const std::wstring title = (name.empty() ? folder_ : name) + L" – QuillMora";
    window_ = CreateWindowExW(0, kWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                              CW_USEDEFAULT, Scaled(520), Scaled(200), nullptr, nullptr, instance, this);
    if (window_ == nullptr) return false;
    heading_ = Make(instance, L"STATIC", (L"Bilder umwandeln in " + folder_).c_str(), SS_LEFT | SS_NOPREFIX, 0,
                    boldFont_);
    bar_ = Make(instance, PROGRESS_CLASSW, L"", PBS_MARQUEE, 0, font_);
    // Moving until the first line starts: the lines are read, an earlier run may end.
    SendMessageW(bar_, PBM_SETMARQUEE, TRUE, 0);
    counts_ = Make(instance, L"STATIC", L"", SS_RIGHT, 0, font_);
    state_ = Make(instance, L"STATIC", L"Wird vorbereitet …", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, 0, font_);
    failures_ = Make(instance, L"EDIT", L"",
                     WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0, font_);
    ShowWindow(failures_, SW_HIDE);
    open_ = Make(instance, L"BUTTON", L"Galerie öffnen", WS_TABSTOP | BS_PUSHBUTTON, kOpenId, font_);
    EnableWindow(open_, FALSE);
    close_ = Make(instance, L"BUTTON", L"Abbrechen", WS_TABSTOP | BS_PUSHBUTTON, kCloseId, font_);
    Arrange();
    return true;
  }

  HWND Window() const { return window_; }

 private:
  int Scaled(int pixels) const { return MulDiv(pixels, dpi_, 96); }

  HWND Make(HINSTANCE instance, const wchar_t* kind, const wchar_t* text, DWORD style, int id, HFONT font) {
    const HWND control =
        CreateWindowExW(kind == std::wstring_view(L"EDIT") ? WS_EX_CLIENTEDGE : 0, kind, text,
                        WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, window_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
  }

  // Heading, bar, counts and state from the top; the buttons at the bottom; the failures fill what is between.
  void Arrange() {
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

 public:
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case kProgressMessage:
        Progress(*std::unique_ptr<ScriptProgress>(reinterpret_cast<ScriptProgress*>(lParam)));
        return 0;
      case kFinishedMessage:
        Finished(*std::unique_ptr<ScriptResult>(reinterpret_cast<ScriptResult*>(lParam)));
        return 0;
      case WM_SIZE:
        Arrange();
        return 0;
      case WM_GETMINMAXINFO: {
        auto& limits = *reinterpret_cast<MINMAXINFO*>(lParam);
        limits.ptMinTrackSize = {Scaled(360), Scaled(180)};
        return 0;
      }
      case WM_COMMAND:
        if (LOWORD(wParam) == kOpenId) {
          ShellExecuteW(window_, L"open", JoinPath(folder_, L"index.htm").c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        } else if (LOWORD(wParam) == kCloseId || LOWORD(wParam) == IDCANCEL) {
          if (finished_) {
            DestroyWindow(window_);
          } else {
            Cancel();
          }
        }
        return 0;
      case WM_CLOSE:
        // While it converts, closing stops the conversion first; the window goes once it has stopped (the pictures
        // the runner is writing are removed then).
        if (finished_) break;
        closeAfterEnd_ = true;
        Cancel();
        return 0;
      case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
      default:
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
  }

 private:
  void Progress(const ScriptProgress& progress) {
    // A stop asked for before the runner listened is asked again once it runs.
    if (cancel_) RequestStop();
    if (pictures_ != progress.pictures || marquee_) {
      marquee_ = false;
      SetWindowLongPtrW(bar_, GWL_STYLE, GetWindowLongPtrW(bar_, GWL_STYLE) & ~PBS_MARQUEE);
      SendMessageW(bar_, PBM_SETRANGE32, 0, progress.pictures);
      pictures_ = progress.pictures;
    }
    picturesDone_ = progress.picturesDone;
    SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(picturesDone_), 0);
    SetControlText(counts_, CountsText(picturesDone_, pictures_));
    if (!progress.ok && !progress.started) failedPictures_.insert(progress.picture);
    if (progress.started && !cancel_) {
      SetWindowTextW(state_, (L"Aktuelles Bild: " + ShownWide(progress.picture)).c_str());
    }
  }

  void Finished(const ScriptResult& result) {
    finished_ = true;
    // A run stopped by a newer one in the folder makes way for that one's window.
    if (result.signal != 0 || closeAfterEnd_) {
      DestroyWindow(window_);
      return;
    }
    SendMessageW(bar_, PBM_SETMARQUEE, FALSE, 0);
    SetWindowLongPtrW(bar_, GWL_STYLE, GetWindowLongPtrW(bar_, GWL_STYLE) & ~PBS_MARQUEE);
    SendMessageW(bar_, PBM_SETRANGE32, 0, std::max(pictures_, 1));
    SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(pictures_ == 0 ? 0 : picturesDone_), 0);
    SetControlText(state_, SummaryLine(result, pictures_, picturesDone_, static_cast<int>(failedPictures_.size())));

    std::wstring lines;
    auto add = [&lines](const std::string& line) {
      if (!lines.empty()) lines += L"\r\n";
      lines += ShownWide(line);
    };
    for (const ScriptMessage& message : result.messages) add(MessageText(message));
    for (const ScriptMessage& warning : result.warnings) add(WarningText(warning));
    for (const std::string& hint : result.hints) add(hint);
    if (!lines.empty()) {
      SetWindowTextW(failures_, lines.c_str());
      ShowWindow(failures_, SW_SHOW);
      RECT outer;
      GetWindowRect(window_, &outer);
      SetWindowPos(window_, nullptr, 0, 0, std::max<int>(outer.right - outer.left, Scaled(640)),
                   std::max<int>(outer.bottom - outer.top, Scaled(320)), SWP_NOMOVE | SWP_NOZORDER);
    }
    EnableWindow(open_, GetFileAttributesW(JoinPath(folder_, L"index.htm").c_str()) != INVALID_FILE_ATTRIBUTES);
    SetWindowTextW(close_, L"Schließen");
    EnableWindow(close_, TRUE);
    SendMessageW(window_, DM_SETDEFID, kCloseId, 0);
    SetFocus(close_);
  }

  void Cancel() {
    cancel_ = true;
    EnableWindow(close_, FALSE);
    SetWindowTextW(state_, L"Wird abgebrochen …");
    RequestStop();
  }

  std::wstring folder_;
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
  int pictures_ = 0;
  int picturesDone_ = 0;
  bool marquee_ = true;
  std::set<std::string> failedPictures_;
  bool finished_ = false;
  bool cancel_ = false;
  bool closeAfterEnd_ = false;
};

// The folder of the script, absolute, as the window names it.
std::wstring ScriptFolder(const std::string& path) {
  const std::wstring script = Wide(NativePath(path));
  std::wstring full(MAX_PATH, L'\0');
  wchar_t* name = nullptr;
  DWORD length = GetFullPathNameW(script.c_str(), static_cast<DWORD>(full.size()), full.data(), &name);
  if (length >= full.size()) {
    full.resize(length);
    length = GetFullPathNameW(script.c_str(), static_cast<DWORD>(full.size()), full.data(), &name);
  }
  if (length == 0 || name == nullptr) return script;
  full.resize(static_cast<size_t>(name - full.data()));
  while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
  return full;
}

}  // namespace

int RunProgressWindow(const std::string& path) {
  ProgressWindow window(ScriptFolder(path));
  if (!window.Create(GetModuleHandleW(nullptr))) return 1;
  ShowWindow(window.Window(), SW_SHOWNORMAL);
  SetForegroundWindow(window.Window());

  // The conversion on a thread of its own, so that the window answers; what it reports is posted to the window,
  // which lives until the run has ended.
  const HWND target = window.Window();
  ScriptResult result;
  std::thread work([&] {
    result = RunScript(path, {}, [target](const ScriptProgress& progress) {
      PostMessageW(target, kProgressMessage, 0, reinterpret_cast<LPARAM>(new ScriptProgress(progress)));
    });
    PostMessageW(target, kFinishedMessage, 0, reinterpret_cast<LPARAM>(new ScriptResult(result)));
  });
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(window.Window(), &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  work.join();
  EndBySignal(result.signal);
  return result.AllDone() ? 0 : 1;
}

}  // namespace quillmora::win32
