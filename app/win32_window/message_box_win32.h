#pragma once
// The message boxes of the windows: a headline, the lines in words, and the system's own texts behind "Details".
#include <windows.h>

#include <string>
#include <vector>

namespace quillmora::win32 {

enum class BoxKind { Information, Warning };

/// Shows `headline` and `lines` in a modal box over `owner`, with `details` behind "Details". A long list of lines
/// shows its first ones and the rest behind "Details" too, so that the box fits the screen.
void Tell(HWND owner, BoxKind kind, const std::wstring& headline, std::vector<std::wstring> lines,
          std::vector<std::wstring> details = {});

/// Asks `question` with "Ja" and "Nein", "Nein" being the default; true for "Ja".
bool Ask(HWND owner, const std::wstring& question);

}  // namespace quillmora::win32
