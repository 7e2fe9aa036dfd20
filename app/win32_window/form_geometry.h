#pragma once
// Where the form's controls lie in pixels: the twips of the layout table, scaled to the screen's dots per inch.
#include <string_view>

namespace quillmora::win32 {

/// The form's client area in twips: the layout's controls and room for the status line below the credit line.
inline constexpr int kClientWidthTwips = 4815;
inline constexpr int kClientHeightTwips = 5115;

struct PixelRect {
  int left, top, width, height;
  bool operator==(const PixelRect&) const = default;
};

/// `twips` in pixels at `dpi` dots per inch, rounded to the nearest pixel (15 twips a pixel at 96).
int ToPixels(int twips, int dpi);

/// The place of the control `name` in the window's client area at `dpi`. The options lie inside their frame in the
/// table; they are the window's children here, so the frame's place is added, and Option1 ends where Option2
/// begins (they overlap in the table). Throws std::logic_error for a name
/// the form does not have: a fault of the program.
PixelRect PixelPlace(std::string_view name, int dpi);

}  // namespace quillmora::win32
