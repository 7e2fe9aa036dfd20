#pragma once
// A copy turned upright fits the frame as a picture stored upright does. The writer's resize line reads
// "-resize WxH IN -auto-orient": ImageMagick 6 applies a "-resize" in front of the input as the picture is read,
// so it fits the picture as stored and turns it afterwards; a photo stored on its side would come out at HxW.
#include "runner/script_line.h"

namespace quillmora {

/// For a picture whose orientation tag turns it a quarter: when a plain "-resize WxH" stands in front of the input
/// and an "-auto-orient" follows the input (none before the resize), the box becomes "HxW", so that the picture,
/// once upright, is as large as fits WxH. Leaves every other call as it is; returns whether it changed the call.
bool FitUpright(ConvertCall& call);

}  // namespace quillmora
