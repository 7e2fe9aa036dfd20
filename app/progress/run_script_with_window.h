#pragma once
// `quillmora run-script` with its own window where there is a display.
#include <string>

#include "runner/script_runner.h"

namespace quillmora {

/// Runs the script at the path text as RunScriptCommand does, but where a display can be reached (DISPLAY or
/// WAYLAND_DISPLAY set, and Qt connects) shows the progress in a window of its own that receives the focus and
/// stays open after the run until it is closed; the conversion runs on a thread of its own meanwhile. Without a
/// display it is RunScriptCommand. Prints the summary to the terminal either way. Returns the exit status: 0 when
/// every line made its picture, else 1; stopped by a signal, ends the process by it.
int RunScriptWithWindow(const std::string& path, const RunScriptOptions& options);

}  // namespace quillmora
