#pragma once

namespace quillmora {

/// The command line: "gallery", "overview", "run-script", "--help", "--version". Returns the exit status:
/// 0 when everything was written, 1 when a step failed, 2 for a usage or settings error.
int RunCommandLine(int argc, char** argv);

/// Whether the call names just a folder ("quillmora /home/anna/Bilder", as the desktop entry and a file manager's
/// "Open with" call it): one argument, an existing folder, and not a command's name. The window opens on it.
bool IsJustFolder(int argc, char** argv);

/// The usage text of the command line.
const char* UsageText();

}  // namespace quillmora
