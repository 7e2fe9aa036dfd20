#pragma once
// The main window on Windows, made with the Win32 API: the form of the Qt window, with the same controls, names,
// places, colours and handlers.
#include <string>

namespace quillmora::win32 {

/// Shows the form over `startFolder` (the working folder when empty) and runs until the window is closed. A gallery
/// run's conversion runs in this process, with its progress window. Returns the exit status.
int RunMainWindow(const std::string& startFolder);

}  // namespace quillmora::win32
