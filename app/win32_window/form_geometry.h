#pragma once
// Where the form's controls lie in pixels: the twips of the layout table, scaled to the screen's dots per inch.
#include <string_view>

namespace quillmora::win32 {

struct TwipsSize {
  int width, height;
};

/// The form's client area in twips: its controls, with the left margin of the leftmost on the right and below.
TwipsSize ClientTwips();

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
