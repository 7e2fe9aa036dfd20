#pragma once
// Start-up of the window, for main() when the program gets no arguments.

namespace quillmora {

/// Shows the main window and runs the event loop until it is closed; returns the exit code.
int FensterStarten(int& argc, char** argv);

}  // namespace quillmora
