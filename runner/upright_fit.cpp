/*
 * Swaps the width and height of a "-resize" box that stands in front of the input when an
 * "-auto-orient" follows it, so that a photo stored on its side fits the frame once it is turned.
 */
#include "runner/upright_fit.h"

#include <optional>
#include <string>

#include "runner/decoder_hint.h"

namespace quillmora {

bool FitUpright(ConvertCall& call) {
  auto& a = call.arguments;
  std::optional<size_t> resize;
  bool turned = false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (i == call.inputIndex || i == call.outputIndex) continue;
    if (a[i] == "-auto-orient") {
      if (!resize) return false;  // turned before the resize, which then fits the upright picture
      turned = true;
    } else if (a[i] == "-resize" && i + 1 < call.inputIndex && !resize) {
      resize = i + 1;
    }
  }
  if (!resize || !turned) return false;
  const std::optional<PictureSize> box = ParseGeometry(a[*resize]);
  if (!box) return false;
  // The box is rebuilt from the two parsed numbers: "640x480" becomes "480x640".
  a[*resize] = std::to_string(box->height) + "x" + std::to_string(box->width);
  return true;
}

}  // namespace quillmora
