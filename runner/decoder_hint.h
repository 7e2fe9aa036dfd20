#pragma once
// The decoder hint of the ImageMagick that wizard.bat was written for: "-size WxH" in front of a JPEG let the
// decoder read the picture already scaled down by 1/2, 1/4 or 1/8. Today's ImageMagick spells it
// "-define jpeg:size=WxH"; the runner passes that, and leaves the script as it is.
#include "runner/jpeg_size.h"
#include "runner/script_line.h"

namespace quillmora {

/// The size ImageMagick's JPEG decoder delivers for a picture of `picture` with "-define jpeg:size=" `hint`
/// (libjpeg's M/8 steps, never larger than the picture).
PictureSize DecodedSize(const PictureSize& picture, const PictureSize& hint);

/// The size "-resize WxH" (no flags) makes of a picture of `picture`: the largest that fits, rounded as
/// ImageMagick rounds, at least 1x1.
PictureSize ResizeTarget(const PictureSize& picture, const PictureSize& box);

/// Adds the decoder hint to a call whose input is a JPEG of the size `picture`, where it lets the decoder scale
/// down at least by half: for a "-size WxH" in front of the input, "-define jpeg:size=WxH"; for a call that only
/// resizes to WxH (and turns upright, draws, strips or sets output options after that), "-define
/// jpeg:size=2Wx2H" and the exact size a full decode would give ("-resize 640x427!"), so the result keeps its
/// size to the pixel.
/// Leaves every other call as it is. Returns the size the decoder then delivers.
PictureSize AddDecoderHint(ConvertCall& call, const PictureSize& picture);

}  // namespace quillmora
