#include "runner/shared_decode.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "runner/decoder_hint.h"

namespace quillmora {
namespace {

PictureSize Turned(const PictureSize& size) { return {size.height, size.width}; }

// The frame of a thumbnail line, and in `decoded` what its decoder delivers alone; nullopt for any other line.
std::optional<PictureSize> ThumbnailFrame(const ConvertCall& call, const PictureSize& picture, PictureSize& decoded) {
  const auto& a = call.arguments;
  if (call.outputIndex + 1 != a.size() || call.inputIndex > call.outputIndex) return std::nullopt;
  decoded = picture;
  if (call.inputIndex == 2 && a[0] == "-size") {
    const std::optional<PictureSize> hint = ParseGeometry(a[1]);
    if (!hint) return std::nullopt;
    decoded = DecodedSize(picture, *hint);
  } else if (call.inputIndex != 0) {
    return std::nullopt;
  }
  size_t i = call.inputIndex + 1;
  if (i < call.outputIndex && a[i] == "-auto-orient") ++i;
  if (i + 1 >= call.outputIndex || (a[i] != "-resize" && a[i] != "-thumbnail")) return std::nullopt;
  const std::optional<PictureSize> frame = ParseGeometry(a[i + 1]);
  // Only output settings may follow: they act on the thumbnail alone.
  constexpr std::string_view kWithValue[] = {"+profile", "-quality", "-interlace", "-sampling-factor"};
  for (i += 2; i < call.outputIndex; ++i) {
    if (a[i] == "-strip") continue;
    if (std::find(std::begin(kWithValue), std::end(kWithValue), a[i]) == std::end(kWithValue)) return std::nullopt;
    ++i;
  }
  return frame;
}

std::optional<SharedDecode> ThumbnailAndCopy(const ConvertCall& thumbnail, const ConvertCall& copy,
                                             const PictureSize& picture) {
  PictureSize alone;
  const std::optional<PictureSize> frame = ThumbnailFrame(thumbnail, picture, alone);
  const size_t resize = OnlyResize(copy);
  if (!frame || resize == std::string::npos || copy.outputIndex + 1 != copy.arguments.size() ||
      HasJpegHint(copy.arguments)) {
    return std::nullopt;
  }
  const std::optional<PictureSize> copyFrame = ParseGeometry(copy.arguments[resize + 1]);
  if (!copyFrame || copyFrame->width > 32767 || copyFrame->height > 32767 || Divisor(picture, *copyFrame) < 2) {
    return std::nullopt;
  }
  SharedDecode shared;
  shared.decoded = DecodedSize(picture, *copyFrame);
  // The thumbnail must come out as its line alone makes it, whichever way the picture is turned upright.
  for (const bool turned : {false, true}) {
    const auto sides = [turned](const PictureSize& size) { return turned ? Turned(size) : size; };
    if (ResizeTarget(sides(alone), *frame) != ResizeTarget(sides(shared.decoded), *frame)) return std::nullopt;
  }

  auto& out = shared.arguments;
  // With respected parentheses a setting of the thumbnail's own (its -quality) stays with the thumbnail, as in its
  // line alone, instead of reaching the copy written after it.
  out = {"-respect-parentheses", "-define", "jpeg:size=" + copy.arguments[resize + 1],
         copy.arguments[copy.inputIndex]};
  out.push_back("(");
  out.push_back("+clone");
  out.insert(out.end(), thumbnail.arguments.begin() + static_cast<std::ptrdiff_t>(thumbnail.inputIndex) + 1,
             thumbnail.arguments.end() - 1);
  out.push_back("-write");
  shared.outputIndex[0] = out.size();
  out.push_back(thumbnail.arguments[thumbnail.outputIndex]);
  out.push_back("+delete");
  out.push_back(")");
  // The copy's own options in their order ("-resize" in front of the input acts as the picture is read, so it
  // stays first), its resize at the exact size a full decode gives.
  const PictureSize target = ResizeTarget(picture, *copyFrame);
  for (size_t i = 0; i < copy.outputIndex; ++i) {
    if (i == copy.inputIndex) continue;
    out.push_back(i == resize + 1 ? std::to_string(target.width) + "x" + std::to_string(target.height) + "!"
                                  : copy.arguments[i]);
  }
  shared.outputIndex[1] = out.size();
  out.push_back(copy.arguments[copy.outputIndex]);
  return shared;
}

}  // namespace

std::optional<SharedDecode> ShareDecode(const ConvertCall& a, const ConvertCall& b, const PictureSize& picture) {
  if (a.input != b.input) return std::nullopt;
  if (std::optional<SharedDecode> shared = ThumbnailAndCopy(a, b, picture)) return shared;
  std::optional<SharedDecode> shared = ThumbnailAndCopy(b, a, picture);
  if (shared) std::swap(shared->outputIndex[0], shared->outputIndex[1]);
  return shared;
}

}  // namespace quillmora
