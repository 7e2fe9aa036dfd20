#include "runner/decoder_hint.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

namespace quillmora {

// "WxH" with two positive numbers and nothing else; flags such as "!" or ">" and percentages are not.
std::optional<PictureSize> ParseGeometry(std::string_view text) {
  PictureSize groesse;
  uint32_t* ziel = &groesse.width;
  size_t ziffern = 0;
  for (char c : text) {
    if (c == 'x' && ziel == &groesse.width && ziffern > 0) {
      ziel = &groesse.height;
      ziffern = 0;
    } else if (c >= '0' && c <= '9' && ziffern < 6) {
      *ziel = *ziel * 10 + static_cast<uint32_t>(c - '0');
      ++ziffern;
    } else {
      return std::nullopt;
    }
  }
  if (ziel != &groesse.height || ziffern == 0 || groesse.width == 0 || groesse.height == 0) return std::nullopt;
  return groesse;
}

uint32_t Divisor(const PictureSize& bild, const PictureSize& hinweis) {
  return std::min(bild.width / hinweis.width, bild.height / hinweis.height);
}

bool HasJpegHint(const std::vector<std::string>& arguments) {
  for (size_t i = 0; i + 1 < arguments.size(); ++i) {
    if (arguments[i] == "-define" && arguments[i + 1].starts_with("jpeg:size=")) return true;
  }
  return false;
}

namespace {

void InsertHint(ConvertCall& call, const PictureSize& hinweis) {
  const std::string wert = "jpeg:size=" + std::to_string(hinweis.width) + "x" + std::to_string(hinweis.height);
  const size_t vorher = call.inputIndex;
  call.arguments.insert(call.arguments.begin() + static_cast<std::ptrdiff_t>(vorher), {"-define", wert});
  call.inputIndex += 2;
  if (call.outputIndex > vorher) call.outputIndex += 2;
}

}  // namespace

// Options that act on the pixels before the resize would see a smaller picture with the hint, and a turn
// before it would swap the sides the exact size is worked out for, so besides output settings only a draw and
// "-auto-orient" may stand there, and only after the resize. (ImageMagick 6 applies a "-resize" in front of the
// input as the picture is read, so "-resize 640x480 IN -auto-orient" resizes first.)
size_t OnlyResize(const ConvertCall& call) {
  constexpr std::string_view kNebenbei[] = {"-font",    "-pointsize", "+profile",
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
    } else if (std::find(std::begin(kNebenbei), std::end(kNebenbei), a[i]) != std::end(kNebenbei)) {
      ++i;
    } else {
      return std::string::npos;
    }
  }
  return resize;
}

PictureSize DecodedSize(const PictureSize& bild, const PictureSize& hinweis) {
  const uint32_t teiler = hinweis.width > 0 && hinweis.height > 0 ? Divisor(bild, hinweis) : 0;
  if (teiler < 2) return bild;
  // libjpeg takes the smallest M/8 that is at least 1/teiler, and rounds the size up.
  const uint32_t achtel = (8 + teiler - 1) / teiler;
  return {(bild.width * achtel + 7) / 8, (bild.height * achtel + 7) / 8};
}

PictureSize ResizeTarget(const PictureSize& bild, const PictureSize& rahmen) {
  if (bild.width == 0 || bild.height == 0) return rahmen;
  const double faktor =
      std::min(static_cast<double>(rahmen.width) / bild.width, static_cast<double>(rahmen.height) / bild.height);
  return {std::max(1u, static_cast<uint32_t>(std::floor(faktor * bild.width + 0.5))),
          std::max(1u, static_cast<uint32_t>(std::floor(faktor * bild.height + 0.5)))};
}

PictureSize AddDecoderHint(ConvertCall& call, const PictureSize& bild) {
  auto& a = call.arguments;
  if (HasJpegHint(a)) return bild;  // a hand-written hint stays as it is; what it gives is ImageMagick's
  const auto size = std::find(a.begin(), a.end(), "-size");
  if (size != a.end()) {
    const size_t ort = static_cast<size_t>(size - a.begin());
    const std::optional<PictureSize> hinweis = ort + 1 < a.size() ? ParseGeometry(a[ort + 1]) : std::nullopt;
    if (ort > call.inputIndex || !hinweis || Divisor(bild, *hinweis) < 2) return bild;
    InsertHint(call, *hinweis);
    return DecodedSize(bild, *hinweis);
  }

  const size_t resize = OnlyResize(call);
  if (resize == std::string::npos) return bild;
  const std::optional<PictureSize> rahmen = ParseGeometry(a[resize + 1]);
  if (!rahmen || rahmen->width > 32767 || rahmen->height > 32767) return bild;
  // Twice the target keeps the result as sharp as from the full picture.
  const PictureSize hinweis{rahmen->width * 2, rahmen->height * 2};
  if (Divisor(bild, hinweis) < 2) return bild;
  // The decoder's rounding may shift the fitted size by a pixel; the exact size keeps it as a full decode has it.
  const PictureSize ziel = ResizeTarget(bild, *rahmen);
  a[resize + 1] = std::to_string(ziel.width) + "x" + std::to_string(ziel.height) + "!";
  InsertHint(call, hinweis);
  return DecodedSize(bild, hinweis);
}

}  // namespace quillmora
