#pragma once
// Start-up of the window, for main() when the program gets no arguments or just a folder.
#include <string>

namespace quillmora {

/// Shows the main window on `folder` (the working folder when it is empty) and runs the event loop until the window
/// is closed; returns the exit code.
int RunWindow(int& argc, char** argv, const std::string& folder);

}  // namespace quillmora
