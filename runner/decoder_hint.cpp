#include "runner/decoder_hint.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

namespace quillmora {

// "WxH" with two positive numbers and nothing else; flags such as "!" or ">" and percentages are not.
std::optional<PictureSize> ParseGeometry(std::string_view text) {
  PictureSize size;
  uint32_t* target = &size.width;
  size_t digits = 0;
  for (char c : text) {
    if (c == 'x' && target == &size.width && digits > 0) {
      target = &size.height;
      digits = 0;
    } else if (c >= '0' && c <= '9' && digits < 6) {
      *target = *target * 10 + static_cast<uint32_t>(c - '0');
      ++digits;
    } else {
      return std::nullopt;
    }
  }
  if (target != &size.height || digits == 0 || size.width == 0 || size.height == 0) return std::nullopt;
  return size;
}

// ImageMagick's divisor for a jpeg:size hint: how often the hint fits into the picture, in whole times.
uint32_t Divisor(const PictureSize& picture, const PictureSize& hint) {
  return std::min(picture.width / hint.width, picture.height / hint.height);
}

bool HasJpegHint(const std::vector<std::string>& arguments) {
  for (size_t i = 0; i + 1 < arguments.size(); ++i) {
    if (arguments[i] == "-define" && arguments[i + 1].starts_with("jpeg:size=")) return true;
  }
  return false;
}

namespace {

void InsertHint(ConvertCall& call, const PictureSize& hint) {
  const std::string value = "jpeg:size=" + std::to_string(hint.width) + "x" + std::to_string(hint.height);
  const size_t before = call.inputIndex;
  call.arguments.insert(call.arguments.begin() + static_cast<std::ptrdiff_t>(before), {"-define", value});
  call.inputIndex += 2;
  if (call.outputIndex > before) call.outputIndex += 2;
}

}  // namespace

// Options that act on the pixels before the resize would see a smaller picture with the hint, and a turn
// before it would swap the sides the exact size is worked out for, so besides output settings only a draw and
// "-auto-orient" may stand there, and only after the resize. (ImageMagick 6 applies a "-resize" in front of the
// input as the picture is read, so "-resize 640x480 IN -auto-orient" resizes first.)
size_t OnlyResize(const ConvertCall& call) {
  constexpr std::string_view kAside[] = {"-font",    "-pointsize", "+profile",
                                         "-quality", "-interlace", "-sampling-factor"};
  size_t resize = std::string::npos;
  const auto& a = call.arguments;
  for (size_t i = 0; i < a.size(); ++i) {
    if (i == call.inputIndex || i == call.outputIndex) continue;
    if (a[i] == "-resize") {
      if (resize != std::string::npos || i + 1 >= a.size()) return std::string::npos;
      resize = i++;
    } else if (a[i] == "-draw" || a[i] == "-auto-orient") {
      if (resize == std::string::npos) return std::string::npos;
      if (a[i] == "-draw") ++i;
    } else if (a[i] == "-strip") {
    } else if (std::find(std::begin(kAside), std::end(kAside), a[i]) != std::end(kAside)) {
      ++i;
    } else {
      return std::string::npos;
    }
  }
  return resize;
}

PictureSize DecodedSize(const PictureSize& picture, const PictureSize& hint) {
  const uint32_t divisor = hint.width > 0 && hint.height > 0 ? Divisor(picture, hint) : 0;
  if (divisor < 2) return picture;
  // libjpeg takes the smallest M/8 that is at least 1/divisor, and rounds the size up.
  const uint32_t eighths = (8 + divisor - 1) / divisor;
  return {(picture.width * eighths + 7) / 8, (picture.height * eighths + 7) / 8};
}

PictureSize ResizeTarget(const PictureSize& picture, const PictureSize& box) {
  if (picture.width == 0 || picture.height == 0) return box;
  const double factor =
      std::min(static_cast<double>(box.width) / picture.width, static_cast<double>(box.height) / picture.height);
  return {std::max(1u, static_cast<uint32_t>(std::floor(factor * picture.width + 0.5))),
          std::max(1u, static_cast<uint32_t>(std::floor(factor * picture.height + 0.5)))};
}

bool ExactResize(ConvertCall& call, const PictureSize& picture, bool quarterTurned) {
  // Options that leave the picture's size as it is; each takes a value.
  constexpr std::string_view kKeepSize[] = {
      "-size", "-define", "-font", "-pointsize", "+profile", "-quality", "-interlace", "-sampling-factor", "-draw"};
  auto& a = call.arguments;
  PictureSize current = picture;
  for (size_t i = 0; i < a.size(); ++i) {
    if (i == call.inputIndex || i == call.outputIndex || a[i] == "-strip") continue;
    if (a[i] == "-auto-orient") {
      if (quarterTurned) current = {current.height, current.width};
    } else if (a[i] == "-resize" || a[i] == "-thumbnail") {
      const std::optional<PictureSize> box = i + 1 < a.size() ? ParseGeometry(a[i + 1]) : std::nullopt;
      if (!box) return false;
      const PictureSize target = ResizeTarget(current, *box);
      a[i + 1] = std::to_string(target.width) + "x" + std::to_string(target.height) + "!";
      return true;
    } else if (std::find(std::begin(kKeepSize), std::end(kKeepSize), a[i]) != std::end(kKeepSize)) {
      ++i;
    } else {
      return false;
    }
  }
  return false;
}

PictureSize AddDecoderHint(ConvertCall& call, const PictureSize& picture, bool quarterTurned) {
  auto& a = call.arguments;
  if (HasJpegHint(a)) return picture;  // a hand-written hint stays as it is; what it gives is ImageMagick's
  const auto size = std::find(a.begin(), a.end(), "-size");
  if (size != a.end()) {
    const size_t place = static_cast<size_t>(size - a.begin());
    const std::optional<PictureSize> hint = place + 1 < a.size() ? ParseGeometry(a[place + 1]) : std::nullopt;
    if (place > call.inputIndex || !hint || Divisor(picture, *hint) < 2) return picture;
    InsertHint(call, *hint);
    // A line whose resize this cannot follow keeps the hint: it is what its "-size" meant.
    ExactResize(call, picture, quarterTurned);
    return DecodedSize(picture, *hint);
  }

  const size_t resize = OnlyResize(call);
  if (resize == std::string::npos) return picture;
  const std::optional<PictureSize> box = ParseGeometry(a[resize + 1]);
  if (!box || box->width > 32767 || box->height > 32767) return picture;
  // Twice the target keeps the result as sharp as from the full picture.
  const PictureSize hint{box->width * 2, box->height * 2};
  if (Divisor(picture, hint) < 2) return picture;
  // The decoder's rounding may shift the fitted size by a pixel; the exact size keeps it as a full decode has it.
  ExactResize(call, picture, quarterTurned);
  InsertHint(call, hint);
  return DecodedSize(picture, hint);
}

}  // namespace quillmora
