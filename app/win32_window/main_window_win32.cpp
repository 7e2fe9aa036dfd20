#include "app/win32_window/main_window_win32.h"

#include <windows.h>
// (first: the other Windows headers need its types)
#include <commctrl.h>
#include <uxtheme.h>
#include <windowsx.h>

#include <exception>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "app/form/conversion_starter.h"
#include "app/form/form_checks.h"
#include "app/form/form_controller.h"
#include "app/form/form_runs.h"
#include "app/form/layout.h"
#include "app/form/tooltips.h"
#include "app/win32_window/busy_wait_win32.h"
#include "app/win32_window/drives_win32.h"
#include "app/win32_window/folder_tree_win32.h"
#include "app/win32_window/form_geometry.h"
#include "app/win32_window/message_box_win32.h"
#include "app/win32_window/open_page_win32.h"
#include "app/win32_window/progress_window_win32.h"
#include "app/win32_window/win32_text.h"
#include "app/win32_window/window_class_win32.h"
#include "platform/real_file_system.h"
#include "text/path.h"
#include "text/version_text.h"

namespace quillmora::win32 {
namespace {

constexpr COLORREF kNavy = RGB(0, 0, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kLightYellow = RGB(255, 255, 128);
constexpr COLORREF kLightCyan = RGB(128, 255, 255);  // the link on the navy ground
constexpr wchar_t kWindowClass[] = L"QuillMora";

// The progress window's message when the conversion has ended.
constexpr UINT kConversionDone = WM_APP + 10;
// A control's id is its row in the layout table plus this.
constexpr int kFirstId = 100;

int IdOf(std::string_view name) {
  for (size_t row = 0; row < std::size(kLayout); ++row) {
    if (kLayout[row].name == name) return kFirstId + static_cast<int>(row);
  }
  return 0;
}

// The first of the form's fonts that this system has. "MS Sans Serif" is a bitmap font that few systems still
// have; the next names have about its widths, so the labels fit their boxes.
std::wstring FormFace(HDC dc) {
  for (const wchar_t* face : {L"MS Sans Serif", L"Microsoft Sans Serif", L"Arial"}) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(wanted.lfFaceName, face, LF_FACESIZE - 1);
    bool found = false;
    EnumFontFamiliesExW(
        dc, &wanted,
        [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM data) -> int {
          *reinterpret_cast<bool*>(data) = true;
          return 0;
        },
        reinterpret_cast<LPARAM>(&found), 0);
    if (found) return face;
  }
  return L"Arial";
}

HFONT MakeFont(const std::wstring& face, int hundredthsOfPoint, bool bold, int dpi, bool underlined = false) {
  LOGFONTW font{};
  font.lfUnderline = underlined;
  font.lfHeight = -MulDiv(hundredthsOfPoint, dpi, 7200);
  font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = DEFAULT_QUALITY;
  wcsncpy(font.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  return CreateFontIndirectW(&font);
}

std::wstring FullPath(const std::wstring& path) {
  std::wstring full(MAX_PATH, L'\0');
  DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length >= full.size()) {
    full.resize(length);
    length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  }
  if (length == 0) return path;
  full.resize(length);
  return full;
}

std::wstring WorkingFolder() {
  std::wstring folder(GetCurrentDirectoryW(0, nullptr), L'\0');
  folder.resize(GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
  return folder;
}

class Quillmora : private FormView {
 public:
  Quillmora(FileSystem& fs, ConversionStarter& starter, std::wstring startFolder)
      : startFolder_(std::move(startFolder)), controller_(fs, starter, *this) {}
  ~Quillmora() {
    for (HGDIOBJ object :
         {static_cast<HGDIOBJ>(plainFont_), static_cast<HGDIOBJ>(boldFont_), static_cast<HGDIOBJ>(startFont_),
          static_cast<HGDIOBJ>(linkFont_), static_cast<HGDIOBJ>(navyBrush_), static_cast<HGDIOBJ>(yellowBrush_)}) {
      if (object != nullptr) DeleteObject(object);
    }
  }
  Quillmora(const Quillmora&) = delete;
  Quillmora& operator=(const Quillmora&) = delete;

  /// Creates the window and its controls; false when Windows refused.
  bool Create(HINSTANCE instance) {
    navyBrush_ = CreateSolidBrush(kNavy);
    yellowBrush_ = CreateSolidBrush(kLightYellow);
    RegisterWindowClass<Quillmora>(instance, kWindowClass, navyBrush_);

    const HDC screen = GetDC(nullptr);
    dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
    const std::wstring face = FormFace(screen);
    ReleaseDC(nullptr, screen);
    plainFont_ = MakeFont(face, 825, false, dpi_);
    boldFont_ = MakeFont(face, 825, true, dpi_);
    startFont_ = MakeFont(face, 975, true, dpi_);
    linkFont_ = MakeFont(face, 825, false, dpi_, true);

    // Fixed size, as the form: no maximising, no resizing.
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    const TwipsSize client = ClientTwips();
    RECT outer{0, 0, ToPixels(client.width, dpi_), ToPixels(client.height, dpi_)};
    AdjustWindowRectEx(&outer, style, FALSE, 0);
    // In the middle of the work area, as the Qt window opens.
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    window_ = CreateWindowExW(0, kWindowClass, L"QuillMora", style,
                              std::max<int>(work.left, (work.left + work.right - width) / 2),
                              std::max<int>(work.top, (work.top + work.bottom - height) / 2), width, height, nullptr,
                              nullptr, instance, this);
    if (window_ == nullptr) return false;
    Build(instance);
    Form_Load();
    return true;
  }

  HWND Window() const { return window_; }

  /// Puts the focus mark around the control that has the focus, if it is one that wears it; call it after each
  /// message. The system's own dotted focus frame hardly shows on the navy ground.
  void FollowFocus() {
    const HWND focused = GetFocus();
    if (focused == marked_) return;
    marked_ = focused;
    const bool wears = focused != nullptr && GetParent(focused) == window_ &&
                       (focused == drvList || focused == dirList || focused == Option1 || focused == Option2 ||
                        focused == chkAnpassen || focused == Command1 || focused == Uebersicht);
    if (!wears) {
      for (HWND bar : focusBars_) ShowWindow(bar, SW_HIDE);
      return;
    }
    RECT place;
    GetWindowRect(focused, &place);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&place), 2);
    const int width = MulDiv(2, dpi_, 96);
    const RECT bars[] = {
        {place.left - width, place.top - width, place.right + width, place.top},
        {place.left - width, place.bottom, place.right + width, place.bottom + width},
        {place.left - width, place.top, place.left, place.bottom},
        {place.right, place.top, place.right + width, place.bottom},
    };
    for (size_t i = 0; i < std::size(bars); ++i) {
      SetWindowPos(focusBars_[i], HWND_TOP, bars[i].left, bars[i].top, bars[i].right - bars[i].left,
                   bars[i].bottom - bars[i].top, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
  }

  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    try {
      return HandleMessage(message, wParam, lParam);
    } catch (const std::exception& fault) {  // a fault of the program; the window stays usable
      win32::Tell(window_, BoxKind::Warning, L"Fehler im Programm:", {Wide(fault.what())});
      return 0;
    }
  }

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_CTLCOLORSTATIC: {
        // The focus mark's bars are light yellow through and through.
        for (HWND bar : focusBars_) {
          if (reinterpret_cast<HWND>(lParam) == bar) return reinterpret_cast<LRESULT>(yellowBrush_);
        }
        // Labels, the frame and the options on the navy ground; the credit line light yellow.
        const HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, reinterpret_cast<HWND>(lParam) == prgVersion ? kLightYellow : kWhite);
        SetBkColor(dc, kNavy);
        return reinterpret_cast<LRESULT>(navyBrush_);
      }
      case WM_COMMAND: Command(LOWORD(wParam), HIWORD(wParam)); return 0;
      case WM_DRAWITEM: {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item.hwndItem == statusLine_) {
          DrawStatus(item);
        } else {
          DrawFrame(item);
        }
        return TRUE;
      }
      case WM_NOTIFY: return Notify(*reinterpret_cast<NMHDR*>(lParam));
      case DM_GETDEFID:
        // Enter in a field presses "Start", as in a dialog.
        return MAKELRESULT(IdOf("Command1"), DC_HASDEFID);
      case WM_NEXTDLGCTL: NextControl(window_, wParam, lParam); return 0;
      case WM_ACTIVATE:
        // The field that had the focus gets it back when the window is active again.
        if (LOWORD(wParam) == WA_INACTIVE) {
          focus_ = GetFocus();
        } else if (focus_ != nullptr && IsWindow(focus_)) {
          SetFocus(focus_);
        }
        return 0;
      case WM_SETCURSOR:
        if (!IsWindowEnabled(window_)) {
          SetCursor(LoadCursorW(nullptr, IDC_WAIT));
          return TRUE;
        }
        if (reinterpret_cast<HWND>(wParam) == statusLine_ && !pageToOpen_.empty()) {
          SetCursor(LoadCursorW(nullptr, IDC_HAND));
          return TRUE;
        }
        break;
      case kConversionDone: ConversionDone(); return 0;
      case WM_CLOSE:
        if (busy_ || !controller_.CloseRequested()) return 0;  // a run still works, or the conversion
        break;
      case WM_DESTROY: PostQuitMessage(0); return 0;
      default: break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
  }

  void Command(int id, int code) {
    if (id == IdOf("drvList") && code == CBN_SELCHANGE) {
      drvList_Change();
    } else if (id == IdOf("Verzeichnis") && code == EN_CHANGE && !following_ && GetFocus() == Verzeichnis) {
      Verzeichnis_Change();
    } else if (id == IdOf("Command1") && code == BN_CLICKED) {
      Command1_Click();
    } else if (id == IdOf("Uebersicht") && code == BN_CLICKED) {
      Uebersicht_Click();
    } else if (id == IdOf("Statuszeile") && code == STN_CLICKED && !pageToOpen_.empty()) {
      OpenPage(window_, pageToOpen_);
    }
  }

  LRESULT Notify(const NMHDR& note) {
    if (note.hwndFrom != dirList) return 0;
    if (note.code == TVN_ITEMEXPANDINGW) {
      const auto& change = reinterpret_cast<const NMTREEVIEWW&>(note);
      if (change.action == TVE_EXPAND) folders_.FillFolder(change.itemNew.hItem);
    } else if (note.code == TVN_SELCHANGEDW) {
      dirList_Change(reinterpret_cast<const NMTREEVIEWW&>(note).itemNew.hItem);
    }
    return 0;
  }

  HWND Make(HINSTANCE instance, const wchar_t* kind, const char* name, const wchar_t* text, DWORD style, HFONT font,
            DWORD exStyle = 0) {
    const PixelRect place = PixelPlace(name, dpi_);
    const HWND control = CreateWindowExW(exStyle, kind, text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style,
                                         place.left, place.top, place.width, place.height, window_,
                                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(IdOf(name))), instance, nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
  }

  /// The frame "Verhältnis": an etched line around the options, the white bold caption in its top line.
  void DrawFrame(const DRAWITEMSTRUCT& item) {
    const HDC dc = item.hDC;
    FillRect(dc, &item.rcItem, navyBrush_);
    const HGDIOBJ before = SelectObject(dc, boldFont_);
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);
    RECT line = item.rcItem;
    line.top += metrics.tmHeight / 2;
    DrawEdge(dc, &line, EDGE_ETCHED, BF_RECT);
    wchar_t caption[64];
    const int length = GetWindowTextW(item.hwndItem, caption, static_cast<int>(std::size(caption)));
    SetTextColor(dc, kWhite);
    SetBkColor(dc, kNavy);
    SetBkMode(dc, OPAQUE);
    const int inset = MulDiv(6, dpi_, 96);
    const int padding = MulDiv(1, dpi_, 96);
    RECT text{item.rcItem.left + inset, item.rcItem.top, item.rcItem.right - inset, item.rcItem.top + metrics.tmHeight};
    DrawTextW(dc, caption, length, &text, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    text.right += 2 * padding;
    ExtTextOutW(dc, text.left + padding, text.top, ETO_OPAQUE, &text, caption, static_cast<UINT>(length), nullptr);
    SelectObject(dc, before);
  }

  // Classic drawing for the controls on the navy ground: the desktop's theme would ignore their colours.
  static void PlainLook(HWND control) { SetWindowTheme(control, L"", L""); }

  void Build(HINSTANCE instance) {
    const DWORD field = WS_TABSTOP | ES_AUTOHSCROLL;
    const GalleryFields defaults;  // the fields' texts at start
    // Labels with a mnemonic (Alt and the underlined letter) give the focus to the field created after them.
    // Created in the order of the fields, which is also the order of the Tab key.
    Label1 = Make(instance, L"STATIC", "Label1", L"Seiten&titel:", SS_LEFT, boldFont_);
    Seitentitel =
        Make(instance, L"EDIT", "Seitentitel", Wide(defaults.Seitentitel).c_str(), field, plainFont_, WS_EX_CLIENTEDGE);
    drvList = Make(instance, WC_COMBOBOXW, "drvList", L"", WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, plainFont_);
    // The drop-down part's height counts too: room for a dozen drives.
    const PixelRect drives = PixelPlace("drvList", dpi_);
    SetWindowPos(drvList, nullptr, 0, 0, drives.width, drives.height * 12, SWP_NOMOVE | SWP_NOZORDER);
    dirList = Make(instance, WC_TREEVIEWW, "dirList", L"",
                   WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, plainFont_,
                   WS_EX_CLIENTEDGE);
    folders_ = FolderTree(dirList);
    Label4 = Make(instance, L"STATIC", "Label4", L"&Verzeichnis:", SS_LEFT, boldFont_);
    Verzeichnis = Make(instance, L"EDIT", "Verzeichnis", L"", field, plainFont_, WS_EX_CLIENTEDGE);
    Label2 = Make(instance, L"STATIC", "Label2", L"S&palten:", SS_LEFT, boldFont_);
    Spalten = Make(instance, L"EDIT", "Spalten", Wide(defaults.Spalten).c_str(), field, plainFont_, WS_EX_CLIENTEDGE);
    Option1 = Make(instance, L"BUTTON", "Option1", L"&4:3", WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, boldFont_);
    Option2 = Make(instance, L"BUTTON", "Option2", L"&3:2", BS_AUTORADIOBUTTON, boldFont_);
    Button_SetCheck(defaults.fourThree ? Option1 : Option2, BST_CHECKED);
    // The frame after its options, so that it lies below them; drawn by the window (DrawFrame), since a group
    // box's own drawing ignores the caption's colour on some systems. It ends the options' group.
    // SS_NOTIFY: the frame takes the mouse, for its tooltip.
    Verhaeltnis =
        Make(instance, L"STATIC", "Verhaeltnis", L"Verhältnis", SS_OWNERDRAW | SS_NOTIFY | WS_GROUP, boldFont_);
    Label3 = Make(instance, L"STATIC", "Label3", L"&Bildbreite:", SS_LEFT | WS_GROUP, boldFont_);
    Bildbreite =
        Make(instance, L"EDIT", "Bildbreite", Wide(defaults.Bildbreite).c_str(), field, plainFont_, WS_EX_CLIENTEDGE);
    chkAnpassen = Make(instance, L"BUTTON", "chkAnpassen", L"&Anpassen", WS_TABSTOP | BS_AUTOCHECKBOX, boldFont_);
    if (defaults.Anpassen) Button_SetCheck(chkAnpassen, BST_CHECKED);
    Label5 = Make(instance, L"STATIC", "Label5", L"&Copyright:", SS_LEFT, boldFont_);
    CopyrightTxt = Make(instance, L"EDIT", "CopyrightTxt", Wide(defaults.CopyrightTxt).c_str(), field, plainFont_,
                        WS_EX_CLIENTEDGE);
    Command1 = Make(instance, L"BUTTON", "Command1", L"&Start", WS_TABSTOP | BS_DEFPUSHBUTTON, startFont_);
    Uebersicht = Make(instance, L"BUTTON", "Uebersicht", L"&Übersicht", WS_TABSTOP | BS_PUSHBUTTON, boldFont_);
    prgVersion = Make(instance, L"STATIC", "prgVersion", L"", SS_RIGHT, plainFont_);
    statusLine_ = Make(instance, L"STATIC", "Statuszeile", L"", SS_OWNERDRAW | SS_NOTIFY, plainFont_);
    for (HWND control : {Option1, Option2, chkAnpassen}) PlainLook(control);
    // The focus mark: four bars around the focused control, above the other controls (the options' frame too).
    for (HWND& bar : focusBars_) {
      bar = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0, window_, nullptr, instance,
                            nullptr);
    }
    AddTooltips(instance);
  }

  void AddTooltips(HINSTANCE instance) {
    const HWND tips =
        CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, instance, nullptr);
    const auto add = [&](HWND control, const char* text) {
      std::wstring wide = Wide(text);
      TTTOOLINFOW tool{};
      tool.cbSize = TTTOOLINFOW_V2_SIZE;  // understood by every version of the common controls
      tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
      tool.hwnd = window_;
      tool.uId = reinterpret_cast<UINT_PTR>(control);
      tool.lpszText = wide.data();
      SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    };
    for (const ControlTooltip& tip : kTooltips) {
      const HWND control = GetDlgItem(window_, IdOf(tip.name));
      add(control, tip.text);
      // The options lie inside the frame: its tooltip is theirs too.
      if (control == Verhaeltnis) {
        add(Option1, tip.text);
        add(Option2, tip.text);
      }
    }
  }

  void Form_Load() {
    drives_ = LogicalDrives();
    std::wstring folder = FullPath(startFolder_.empty() ? WorkingFolder() : startFolder_);
    std::wstring drive = DriveOf(drives_, folder);
    if (drive.empty()) {
      // A working folder on no drive letter (a network share) brings its own root into the list.
      drive = RootOf(folder);
      drives_.push_back(drive);
    }
    for (const std::wstring& root : drives_) ComboBox_AddString(drvList, root.c_str());
    ShowDrive(drive, folder);
    SetControlText(prgVersion, VersionsText());
    focus_ = Seitentitel;
  }

  void ShowDrive(const std::wstring& drive, const std::wstring& folder) {
    folders_.ShowDrive(drive, folder);
    SelectDrive(drive);
  }

  /// Verzeichnis was edited: the list follows a folder that exists, without changing the text being typed.
  void Verzeichnis_Change() {
    const std::wstring folder = FullPath(Wide(ControlText(Verzeichnis)));
    // Not on network paths: looking up a half-typed server's name can take seconds.
    if (folder.size() < 2 || folder[1] != L':') return;
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
    const std::wstring drive = DriveOf(drives_, folder);
    if (drive.empty()) return;
    following_ = true;
    if (SamePath(drive, folders_.Drive())) {
      folders_.SelectFolder(folder);
    } else {
      ShowDrive(drive, folder);
    }
    following_ = false;
  }

  void SelectDrive(const std::wstring& drive) {
    for (size_t row = 0; row < drives_.size(); ++row) {
      if (SamePath(drives_[row], drive)) ComboBox_SetCurSel(drvList, static_cast<int>(row));
    }
  }

  /// The user picked another drive: show its tree, or put the selector back if it cannot be read.
  void drvList_Change() {
    const int row = ComboBox_GetCurSel(drvList);
    if (row < 0 || static_cast<size_t>(row) >= drives_.size()) return;
    const std::wstring& drive = drives_[static_cast<size_t>(row)];
    if (SamePath(drive, folders_.Drive())) return;
    if (!DriveReadable(drive)) {
      SelectDrive(folders_.Drive());  // silently: the list and Verzeichnis stay as they are
      return;
    }
    ShowDrive(drive, drive);
  }

  /// The list's current folder changed: it becomes the text of Verzeichnis.
  void dirList_Change(HTREEITEM item) {
    if (item == nullptr || following_) return;
    SetWindowTextW(Verzeichnis, folders_.PathOf(item).c_str());
    controller_.FolderChosen(ControlText(Verzeichnis));
  }

  GalleryFields Fields() const override {
    GalleryFields fields;
    fields.Seitentitel = ControlText(Seitentitel);
    fields.Verzeichnis = ControlText(Verzeichnis);
    fields.Bildbreite = ControlText(Bildbreite);
    fields.Spalten = ControlText(Spalten);
    fields.CopyrightTxt = ControlText(CopyrightTxt);
    fields.fourThree = Button_GetCheck(Option1) == BST_CHECKED;
    fields.Anpassen = Button_GetCheck(chkAnpassen) == BST_CHECKED;
    return fields;
  }

  void Command1_Click() { controller_.Start(); }
  void Uebersicht_Click() { controller_.Overview(); }

  /// The window a box belongs to: the progress window while it is open (the main window is disabled then, and a
  /// box over it would enable it when it closes).
  HWND BoxOwner() const { return progress_ && progress_->Window() != nullptr ? progress_->Window() : window_; }

  void Tell(const FormMessage& message) override {
    std::vector<std::wstring> lines;
    for (const FormText& line : message.lines) lines.push_back(Wide(German(line)));
    std::vector<std::wstring> details;
    for (const std::string& detail : message.details) details.push_back(Wide(detail));
    win32::Tell(BoxOwner(), message.kind == FormMessage::Kind::Warning ? BoxKind::Warning : BoxKind::Information,
                Wide(German(message.headline)), std::move(lines), std::move(details));
  }

  bool Ask(const FormText& question) override { return win32::Ask(BoxOwner(), Wide(German(question))); }

  void RunBusy(const std::function<void()>& work) override {
    busy_ = true;
    try {
      RunWhileBusy(window_, work);
    } catch (...) {
      busy_ = false;
      throw;
    }
    busy_ = false;
  }

  bool ShowConversion(const std::string& folder, Conversion conversion) override {
    progress_.reset();  // the last conversion's, ended and closed
    progress_ = std::make_unique<ProgressWindow>(window_, FullPath(Wide(NativePath(folder))), kConversionDone,
                                                 [this] { controller_.CancelConversion(); });
    if (progress_->Start(GetModuleHandleW(nullptr), std::move(conversion))) return true;
    progress_.reset();
    return false;
  }

  void ConversionDone() {
    if (progress_) controller_.ConversionEnded(progress_->Tally());
  }

  void SetTitle(const std::string& title) override { SetWindowTextW(Seitentitel, Wide(title).c_str()); }

  void Close() override { PostMessageW(window_, WM_CLOSE, 0, 0); }

  void ShowStatus(const StatusLine& status, const std::string& folder) override {
    ShowStatus(Wide(German(status.text)), status.Problem());
    if (status.offersPage) {
      pageToOpen_ = FullPath(JoinPath(Wide(NativePath(folder)), L"index.htm"));
      InvalidateRect(statusLine_, nullptr, TRUE);
    }
  }

  /// The status line in white, or light yellow for a problem; a click opens no page until a run offers one.
  void ShowStatus(const std::wstring& line, bool problem) {
    statusColour_ = problem ? kLightYellow : kWhite;
    pageToOpen_.clear();
    SetWindowTextW(statusLine_, line.c_str());
    InvalidateRect(statusLine_, nullptr, TRUE);
  }

  /// The status line: its text, and after a written page the link to it in light cyan, underlined: behind the
  /// text where it fits, else on the line below.
  void DrawStatus(const DRAWITEMSTRUCT& item) {
    const HDC dc = item.hDC;
    FillRect(dc, &item.rcItem, navyBrush_);
    SetBkMode(dc, TRANSPARENT);
    const HGDIOBJ before = SelectObject(dc, plainFont_);
    wchar_t text[512];
    const int length = GetWindowTextW(item.hwndItem, text, static_cast<int>(std::size(text)));
    RECT place = item.rcItem;
    SetTextColor(dc, statusColour_);
    if (pageToOpen_.empty()) {
      DrawTextW(dc, text, length, &place,
                DT_LEFT | DT_TOP | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_END_ELLIPSIS);
      SelectObject(dc, before);
      return;
    }
    const std::wstring link = Wide(OpenPageText());
    SIZE textSize, space, linkSize;
    GetTextExtentPoint32W(dc, text, length, &textSize);
    GetTextExtentPoint32W(dc, L" ", 1, &space);
    SelectObject(dc, linkFont_);
    GetTextExtentPoint32W(dc, link.c_str(), static_cast<int>(link.size()), &linkSize);
    SelectObject(dc, plainFont_);
    DrawTextW(dc, text, length, &place, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    RECT linkPlace = item.rcItem;
    if (textSize.cx + space.cx + linkSize.cx <= place.right - place.left) {
      linkPlace.left += textSize.cx + space.cx;
    } else {
      linkPlace.top += textSize.cy;
    }
    SelectObject(dc, linkFont_);
    SetTextColor(dc, kLightCyan);
    DrawTextW(dc, link.c_str(), static_cast<int>(link.size()), &linkPlace,
              DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, before);
  }

  std::wstring startFolder_;
  FormController controller_;
  HWND window_ = nullptr;
  int dpi_ = 96;
  HFONT plainFont_ = nullptr;
  HFONT boldFont_ = nullptr;
  HFONT startFont_ = nullptr;
  HFONT linkFont_ = nullptr;
  HBRUSH navyBrush_ = nullptr;
  HBRUSH yellowBrush_ = nullptr;
  HWND focusBars_[4] = {};  ///< the focus mark's top, bottom, left and right
  HWND marked_ = nullptr;   ///< the control the focus mark was last put around (or not, if it wears none)
  std::vector<std::wstring> drives_;
  FolderTree folders_{nullptr};  ///< dirList's folders; a failed change of drive goes back to its drive
  std::wstring pageToOpen_;      ///< the index.htm a click on the status line opens; empty when none is offered
  std::unique_ptr<ProgressWindow> progress_;
  COLORREF statusColour_ = kWhite;
  HWND focus_ = nullptr;    ///< the control with the focus when the window was last left
  bool following_ = false;  ///< the list follows a typed Verzeichnis: its change must not set the text again
  bool busy_ = false;       ///< a run works off the window's thread

  HWND Label1 = nullptr;
  HWND Seitentitel = nullptr;
  HWND drvList = nullptr;
  HWND dirList = nullptr;
  HWND Label4 = nullptr;
  HWND Verzeichnis = nullptr;
  HWND Label2 = nullptr;
  HWND Spalten = nullptr;
  HWND Verhaeltnis = nullptr;
  HWND Option1 = nullptr;
  HWND Option2 = nullptr;
  HWND Label3 = nullptr;
  HWND Bildbreite = nullptr;
  HWND chkAnpassen = nullptr;
  HWND Label5 = nullptr;
  HWND CopyrightTxt = nullptr;
  HWND Command1 = nullptr;
  HWND Uebersicht = nullptr;
  HWND prgVersion = nullptr;
  HWND statusLine_ = nullptr;
};

// The window's one setting, where the Qt window keeps it on Windows: "conversionCache" = "false" turns the cache off.
bool ConversionCacheSetting() {
  wchar_t value[16] = {};
  DWORD size = sizeof value;
  const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, L"Software\\QuillMora\\QuillMora", L"conversionCache",
                                      RRF_RT_REG_SZ, nullptr, value, &size);
  return status != ERROR_SUCCESS || std::wstring_view(value) != L"false";
}

}  // namespace

int RunMainWindow(const std::string& startFolder) {
  RealFileSystem fs;
  ConversionStarter starter(ConversionCacheSetting());
  Quillmora form(fs, starter, Wide(startFolder));
  if (!form.Create(GetModuleHandleW(nullptr))) return 1;
  ShowWindow(form.Window(), SW_SHOWNORMAL);
  UpdateWindow(form.Window());
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Tab, Enter, Esc and the underlined letters work as in a dialog, in the main window and the progress window.
    if (!IsDialogMessageW(GetAncestor(message.hwnd, GA_ROOT), &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    form.FollowFocus();
  }
  return static_cast<int>(message.wParam);
}

}  // namespace quillmora::win32
