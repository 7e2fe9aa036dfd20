#include "runner/shared_decode.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "runner/decoder_hint.h"

namespace quillmora {
namespace {

PictureSize Turned(const PictureSize& size) { return {size.height, size.width}; }

// Where the resize of a thumbnail line is ("-resize" or "-thumbnail", followed by a plain frame); nullopt for any
// other line.
std::optional<size_t> ThumbnailResize(const ConvertCall& call) {
  const auto& a = call.arguments;
  if (call.outputIndex + 1 != a.size() || call.inputIndex > call.outputIndex) return std::nullopt;
  if (call.inputIndex == 2 && a[0] == "-size") {
    if (!ParseGeometry(a[1])) return std::nullopt;
  } else if (call.inputIndex != 0) {
    return std::nullopt;
  }
  size_t i = call.inputIndex + 1;
  if (i < call.outputIndex && a[i] == "-auto-orient") ++i;
  if (i + 1 >= call.outputIndex || (a[i] != "-resize" && a[i] != "-thumbnail") || !ParseGeometry(a[i + 1])) {
    return std::nullopt;
  }
  const size_t resize = i;
  // Only output settings may follow: they act on the thumbnail alone.
  constexpr std::string_view kWithValue[] = {"+profile", "-quality", "-interlace", "-sampling-factor"};
  for (i += 2; i < call.outputIndex; ++i) {
    if (a[i] == "-strip") continue;
    if (std::find(std::begin(kWithValue), std::end(kWithValue), a[i]) == std::end(kWithValue)) return std::nullopt;
    ++i;
  }
  return resize;
}

std::optional<SharedDecode> ThumbnailAndCopy(const ConvertCall& thumbnail, const ConvertCall& copy,
                                             const PictureSize& picture, bool quarterTurned) {
  const std::optional<size_t> thumbnailResize = ThumbnailResize(thumbnail);
  const size_t resize = OnlyResize(copy);
  if (!thumbnailResize || resize == std::string::npos || copy.outputIndex + 1 != copy.arguments.size() ||
      HasJpegHint(copy.arguments)) {
    return std::nullopt;
  }
  const std::optional<PictureSize> copyFrame = ParseGeometry(copy.arguments[resize + 1]);
  if (!copyFrame || copyFrame->width > 32767 || copyFrame->height > 32767 || Divisor(picture, *copyFrame) < 2) {
    return std::nullopt;
  }
  SharedDecode shared;
  shared.decoded = DecodedSize(picture, *copyFrame);
  // The thumbnail comes out at the size its line makes from the full picture, whatever the decoder's rounding, and
  // never from a decode smaller than itself.
  const bool turned = quarterTurned && *thumbnailResize - 1 != thumbnail.inputIndex &&
                      thumbnail.arguments[*thumbnailResize - 1] == "-auto-orient";
  const PictureSize upright = turned ? Turned(picture) : picture;
  const PictureSize decodedUpright = turned ? Turned(shared.decoded) : shared.decoded;
  const PictureSize thumbnailSize = ResizeTarget(upright, *ParseGeometry(thumbnail.arguments[*thumbnailResize + 1]));
  if (thumbnailSize.width > decodedUpright.width || thumbnailSize.height > decodedUpright.height) return std::nullopt;
  ConvertCall exactThumbnail = thumbnail, exactCopy = copy;
  if (!ExactResize(exactThumbnail, picture, quarterTurned) || !ExactResize(exactCopy, picture, quarterTurned)) {
    return std::nullopt;
  }

  auto& out = shared.arguments;
  // With respected parentheses a setting of the thumbnail's own (its -quality) stays with the thumbnail, as in its
  // line alone, instead of reaching the copy written after it.
  out = {"-respect-parentheses", "-define", "jpeg:size=" + copy.arguments[resize + 1], copy.arguments[copy.inputIndex]};
  out.push_back("(");
  out.push_back("+clone");
  out.insert(out.end(), exactThumbnail.arguments.begin() + static_cast<std::ptrdiff_t>(exactThumbnail.inputIndex) + 1,
             exactThumbnail.arguments.end() - 1);
  out.push_back("-write");
  shared.outputIndex[0] = out.size();
  out.push_back(thumbnail.arguments[thumbnail.outputIndex]);
  out.push_back("+delete");
  out.push_back(")");
  // The copy's own options in their order ("-resize" in front of the input acts as the picture is read, so it
  // stays first).
  for (size_t i = 0; i < copy.outputIndex; ++i) {
    if (i != copy.inputIndex) out.push_back(exactCopy.arguments[i]);
  }
  shared.outputIndex[1] = out.size();
  out.push_back(copy.arguments[copy.outputIndex]);
  return shared;
}

}  // namespace

std::optional<SharedDecode> ShareDecode(const ConvertCall& a, const ConvertCall& b, const PictureSize& picture,
                                        bool quarterTurned) {
  if (a.input != b.input) return std::nullopt;
  if (std::optional<SharedDecode> shared = ThumbnailAndCopy(a, b, picture, quarterTurned)) return shared;
  std::optional<SharedDecode> shared = ThumbnailAndCopy(b, a, picture, quarterTurned);
  if (shared) std::swap(shared->outputIndex[0], shared->outputIndex[1]);
  return shared;
}

}  // namespace quillmora
