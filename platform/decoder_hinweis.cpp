#include "platform/decoder_hinweis.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

namespace quillmora {
namespace {

// "WxH" with two positive numbers and nothing else; flags such as "!" or ">" and percentages are not.
std::optional<BildGroesse> Geometrie(std::string_view text) {
  BildGroesse groesse;
  uint32_t* ziel = &groesse.breite;
  size_t ziffern = 0;
  for (char c : text) {
    if (c == 'x' && ziel == &groesse.breite && ziffern > 0) {
      ziel = &groesse.hoehe;
      ziffern = 0;
    } else if (c >= '0' && c <= '9' && ziffern < 6) {
      *ziel = *ziel * 10 + static_cast<uint32_t>(c - '0');
      ++ziffern;
    } else {
      return std::nullopt;
    }
  }
  if (ziel != &groesse.hoehe || ziffern == 0 || groesse.breite == 0 || groesse.hoehe == 0) return std::nullopt;
  return groesse;
}

// ImageMagick's divisor for a jpeg:size hint: how often the hint fits into the picture, in whole times.
uint32_t Teiler(const BildGroesse& bild, const BildGroesse& hinweis) {
  return std::min(bild.breite / hinweis.breite, bild.hoehe / hinweis.hoehe);
}

bool HatJpegHinweis(const std::vector<std::string>& argumente) {
  for (size_t i = 0; i + 1 < argumente.size(); ++i) {
    if (argumente[i] == "-define" && argumente[i + 1].starts_with("jpeg:size=")) return true;
  }
  return false;
}

void HinweisEinfuegen(KonverterAufruf& aufruf, const BildGroesse& hinweis) {
  const std::string wert = "jpeg:size=" + std::to_string(hinweis.breite) + "x" + std::to_string(hinweis.hoehe);
  const size_t vorher = aufruf.eingabeIndex;
  aufruf.argumente.insert(aufruf.argumente.begin() + static_cast<std::ptrdiff_t>(vorher), {"-define", wert});
  aufruf.eingabeIndex += 2;
  if (aufruf.ausgabeIndex > vorher) aufruf.ausgabeIndex += 2;
}

// Where the call is the writer's resize line (perhaps stamped and turned upright): the one "-resize" in it, else
// npos. Options that act on the pixels before the resize would see a smaller picture with the hint, and a turn
// before it would swap the sides the exact size is worked out for, so besides output settings only a draw and
// "-auto-orient" may stand there, and only after the resize. (ImageMagick 6 applies a "-resize" in front of the
// input as the picture is read, so "-resize 640x480 IN -auto-orient" resizes first.)
size_t NurResize(const KonverterAufruf& aufruf) {
  constexpr std::string_view kNebenbei[] = {"-font",    "-pointsize", "+profile",
                                            "-quality", "-interlace", "-sampling-factor"};
  size_t resize = std::string::npos;
  const auto& a = aufruf.argumente;
  for (size_t i = 0; i < a.size(); ++i) {
    if (i == aufruf.eingabeIndex || i == aufruf.ausgabeIndex) continue;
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

}  // namespace

BildGroesse DekodierteGroesse(const BildGroesse& bild, const BildGroesse& hinweis) {
  const uint32_t teiler = hinweis.breite > 0 && hinweis.hoehe > 0 ? Teiler(bild, hinweis) : 0;
  if (teiler < 2) return bild;
  // libjpeg takes the smallest M/8 that is at least 1/teiler, and rounds the size up.
  const uint32_t achtel = (8 + teiler - 1) / teiler;
  return {(bild.breite * achtel + 7) / 8, (bild.hoehe * achtel + 7) / 8};
}

BildGroesse ResizeZiel(const BildGroesse& bild, const BildGroesse& rahmen) {
  if (bild.breite == 0 || bild.hoehe == 0) return rahmen;
  const double faktor =
      std::min(static_cast<double>(rahmen.breite) / bild.breite, static_cast<double>(rahmen.hoehe) / bild.hoehe);
  return {std::max(1u, static_cast<uint32_t>(std::floor(faktor * bild.breite + 0.5))),
          std::max(1u, static_cast<uint32_t>(std::floor(faktor * bild.hoehe + 0.5)))};
}

BildGroesse DecoderHinweisSetzen(KonverterAufruf& aufruf, const BildGroesse& bild) {
  auto& a = aufruf.argumente;
  if (HatJpegHinweis(a)) return bild;  // a hand-written hint stays as it is; what it gives is ImageMagick's
  const auto size = std::find(a.begin(), a.end(), "-size");
  if (size != a.end()) {
    const size_t ort = static_cast<size_t>(size - a.begin());
    const std::optional<BildGroesse> hinweis = ort + 1 < a.size() ? Geometrie(a[ort + 1]) : std::nullopt;
    if (ort > aufruf.eingabeIndex || !hinweis || Teiler(bild, *hinweis) < 2) return bild;
    HinweisEinfuegen(aufruf, *hinweis);
    return DekodierteGroesse(bild, *hinweis);
  }

  const size_t resize = NurResize(aufruf);
  if (resize == std::string::npos) return bild;
  const std::optional<BildGroesse> rahmen = Geometrie(a[resize + 1]);
  if (!rahmen || rahmen->breite > 32767 || rahmen->hoehe > 32767) return bild;
  // Twice the target keeps the result as sharp as from the full picture.
  const BildGroesse hinweis{rahmen->breite * 2, rahmen->hoehe * 2};
  if (Teiler(bild, hinweis) < 2) return bild;
  // The decoder's rounding may shift the fitted size by a pixel; the exact size keeps it as a full decode has it.
  const BildGroesse ziel = ResizeZiel(bild, *rahmen);
  a[resize + 1] = std::to_string(ziel.breite) + "x" + std::to_string(ziel.hoehe) + "!";
  HinweisEinfuegen(aufruf, hinweis);
  return DekodierteGroesse(bild, hinweis);
}

}  // namespace quillmora
