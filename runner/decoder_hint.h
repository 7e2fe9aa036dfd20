#pragma once
// The decoder hint of the ImageMagick that wizard.bat was written for: "-size WxH" in front of a JPEG let the
// decoder read the picture already scaled down by 1/2, 1/4 or 1/8. Today's ImageMagick spells it
// "-define jpeg:size=WxH"; the runner passes that, and leaves the script as it is.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/jpeg_size.h"
#include "runner/script_line.h"

namespace quillmora {

/// "WxH" with two positive numbers and nothing else; flags such as "!" or ">" and percentages are not.
std::optional<PictureSize> ParseGeometry(std::string_view text);

/// ImageMagick's divisor for a jpeg:size hint: how often the hint fits into the picture, in whole times.
uint32_t Divisor(const PictureSize& picture, const PictureSize& hint);

/// Whether the arguments hold a "-define jpeg:size=..." already.
bool HasJpegHint(const std::vector<std::string>& arguments);

/// Where the call is the writer's resize line (perhaps stamped and turned upright): the one "-resize" in it, else
/// npos.
size_t OnlyResize(const ConvertCall& call);

/// The size ImageMagick's JPEG decoder delivers for a picture of `picture` with "-define jpeg:size=" `hint`
/// (libjpeg's M/8 steps, never larger than the picture).
PictureSize DecodedSize(const PictureSize& picture, const PictureSize& hint);

/// The size "-resize WxH" (no flags) makes of a picture of `picture`: the largest that fits, rounded as
/// ImageMagick rounds, at least 1x1.
PictureSize ResizeTarget(const PictureSize& picture, const PictureSize& box);

/// Gives the call's first "-resize WxH" (or "-thumbnail WxH") the exact size it makes from the full picture of
/// `picture` ("-resize 120x67!"), so that a smaller decode comes out as large as the line makes it alone. The size
/// is that of the picture as it stands at the resize: turned upright by an "-auto-orient" before it when
/// `quarterTurned`. Only where nothing before the resize changes the size (settings, a draw, output options);
/// returns whether it changed the call.
bool ExactResize(ConvertCall& call, const PictureSize& picture, bool quarterTurned);

/// Adds the decoder hint to a call whose input is a JPEG of the size `picture` (turned a quarter by its
/// orientation tag when `quarterTurned`), where it lets the decoder scale down at least by half: for a "-size WxH"
/// in front of the input, "-define jpeg:size=WxH"; for a call that only resizes to WxH (and turns upright, draws,
/// strips or sets output options after that), "-define jpeg:size=2Wx2H". The resize after the hint gets the exact
/// size a full decode gives ("-resize 640x427!", ExactResize), so the result keeps its size to the pixel.
/// Leaves every other call as it is. Returns the size the decoder then delivers.
PictureSize AddDecoderHint(ConvertCall& call, const PictureSize& picture, bool quarterTurned);

}  // namespace quillmora
