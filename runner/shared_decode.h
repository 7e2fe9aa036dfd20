#pragma once
// One convert for both lines of a picture: the thumbnail and the copy made from one decode of the photo, at the
// copy's scale, instead of two converts that each decode it.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "runner/jpeg_size.h"
#include "runner/script_line.h"

namespace quillmora {

/// The arguments (after the program) of a convert that makes the pictures of two lines, and where its files are.
struct SharedDecode {
  std::vector<std::string> arguments;
  size_t outputIndex[2] = {0, 0};  ///< the output of the first and of the second call given
  PictureSize decoded;             ///< the size the decoder delivers
};

/// For two calls as the script has them (no hints added) that read the same JPEG of the size `picture` (turned a
/// quarter by its orientation tag when `quarterTurned`): one convert that reads it once with the decoder hint at
/// the size of the copy, writes the thumbnail from a clone of the decoded picture and then makes the copy, each
/// resized to the exact size its line makes from the full picture (ExactResize). nullopt where that does not hold
/// or gains nothing: the lines then run each alone. The thumbnail is a line "[-size WxH] IN [-auto-orient] -resize
/// WxH [output settings] OUT", the copy a resize line (OnlyResize) whose hint lets the decoder scale down at least
/// by half.
std::optional<SharedDecode> ShareDecode(const ConvertCall& a, const ConvertCall& b, const PictureSize& picture,
                                        bool quarterTurned);

}  // namespace quillmora
