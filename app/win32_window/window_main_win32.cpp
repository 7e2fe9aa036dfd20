// quillmora-window.exe: the window of the Windows build, a program without a console (the Start menu's entry).
//   quillmora-window [FOLDER]    the main window, showing FOLDER (the working folder without one)
// The command line is quillmora.exe, a console program: a console program started from the Start menu would open
// a console window beside the form.
#include <windows.h>
// (first: the other Windows headers need its types)
#include <commctrl.h>

#include "app/win32_window/main_window_win32.h"
#include "app/win32_window/message_box_win32.h"
#include "app/win32_window/win32_text.h"

int main(int argc, char** argv) {
  using namespace quillmora::win32;
  // The form is laid out in twips and scaled to the screen's dots per inch itself, so Windows need not stretch it.
  SetProcessDPIAware();
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_TREEVIEW_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);

  if (argc == 1) return RunMainWindow("");
  if (argc == 2) {
    const DWORD attributes = GetFileAttributesW(Wide(argv[1]).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return RunMainWindow(argv[1]);
  }
  Tell(nullptr, BoxKind::Warning, L"Aufruf: quillmora-window [ORDNER]",
       {L"Ohne Ordner zeigt das Fenster den aktuellen Ordner.", L"",
        L"Die Befehlszeile ist quillmora.exe (quillmora --help)."});
  return 2;
}
