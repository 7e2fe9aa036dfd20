#pragma once
// The main window on Windows, made with the Win32 API: the form of the Qt window, with the same controls, names,
// places, colours and handlers.
#include <string>

namespace quillmora::win32 {

/// Shows the form over `startFolder` (the working folder when empty) and runs until the window is closed. Runs
/// write to the disk and start their conversion in a runner process of `selfExecutable`. Returns the exit status.
int RunMainWindow(const std::string& startFolder, const std::string& selfExecutable);

}  // namespace quillmora::win32
