#pragma once
// The message boxes of the windows: a heading, the lines (failures, hints), and the rest behind "Details".
#include <windows.h>

#include <string>
#include <vector>

namespace quillmora::win32 {

enum class BoxKind { Information, Warning };

/// Shows `heading` and `lines` (already as the user is to see them) in a modal box over `owner`. A long list shows
/// its first lines and keeps every line behind "Details", so that the box fits the screen.
void Tell(HWND owner, BoxKind kind, const std::wstring& heading, const std::vector<std::wstring>& lines);

}  // namespace quillmora::win32
