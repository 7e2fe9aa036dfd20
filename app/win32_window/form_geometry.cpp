#include "app/win32_window/form_geometry.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "app/form/layout.h"

namespace quillmora::win32 {
namespace {

const ControlPlace& PlaceOrThrow(std::string_view name) {
  const ControlPlace* place = PlaceOf(name);
  if (place == nullptr) throw std::logic_error("no place in the layout for " + std::string(name));
  return *place;
}

}  // namespace

TwipsSize ClientTwips() {
  int margin = kLayout[0].left;
  TwipsSize size{0, 0};
  for (const ControlPlace& place : kLayout) {
    if (place.name == "Option1" || place.name == "Option2") continue;  // inside their frame
    margin = std::min(margin, place.left);
    size.width = std::max(size.width, place.left + place.width);
    size.height = std::max(size.height, place.top + place.height);
  }
  return {size.width + margin, size.height + margin};
}

int ToPixels(int twips, int dpi) { return (twips * dpi + 720) / 1440; }

PixelRect PixelPlace(std::string_view name, int dpi) {
  const ControlPlace& place = PlaceOrThrow(name);
  int left = place.left;
  int top = place.top;
  if (name == "Option1" || name == "Option2") {
    const ControlPlace& frame = PlaceOrThrow("Verhaeltnis");
    left += frame.left;
    top += frame.top;
  }
  int width = place.width;
  // Option1 reaches 135 twips into Option2. Sibling windows cannot share pixels without the one hiding the other's
  // button, so it ends where Option2 begins; its text is far shorter.
  if (name == "Option1") width = std::min(width, PlaceOrThrow("Option2").left - place.left);
  // Edges rounded, not sizes, so that controls that meet in twips meet in pixels.
  const int right = ToPixels(left + width, dpi);
  const int bottom = ToPixels(top + place.height, dpi);
  return {ToPixels(left, dpi), ToPixels(top, dpi), right - ToPixels(left, dpi), bottom - ToPixels(top, dpi)};
}

}  // namespace quillmora::win32
