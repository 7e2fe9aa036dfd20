#pragma once
// The conversion's own window on Windows: how far it is, which picture it converts, and at the end what failed.
#include <string>

namespace quillmora::win32 {

/// Runs the script at `path` (RunScript) while a window shows its progress; the window stays open until closed,
/// and closing it before the end stops the conversion. Returns the exit status: 0 when every line made its
/// picture, 1 otherwise.
int RunProgressWindow(const std::string& path);

}  // namespace quillmora::win32
