#pragma once
// A run works on a thread of its own while the window is still drawn but takes no input.
#include <windows.h>

#include <functional>

namespace quillmora::win32 {

/// Runs `work` on a thread of its own; meanwhile `window` is disabled, shows the wait cursor and keeps being drawn.
/// Returns when `work` has ended; an exception of `work` is thrown here.
void RunWhileBusy(HWND window, const std::function<void()>& work);

}  // namespace quillmora::win32
