#include "gallery/gallery_settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "text/codepage.h"
#include "text/control_characters.h"

namespace quillmora {
namespace {

using Reason = SettingsError::Reason;

// The exponent's value, held at a bound far beyond any double so that a long run of digits cannot overflow.
long Exponent(std::string_view ziffern, bool negativ) {
  long wert = 0;
  for (char c : ziffern) wert = std::min(wert * 10 + (c - '0'), 1000000L);
  return negativ ? -wert : wert;
}

// A number field as the window's number conversion reads it: blanks around it are ignored, a sign, digits with
// "." or "," before a fraction, and an exponent. The form is checked first, so that a text that is no number is
// never called too large; a fraction then rounds to the nearest integer, ties to even.
std::variant<int16_t, Reason> ZahlLesen(const std::string& text) {
  const size_t anfang = text.find_first_not_of(" \t");
  if (anfang == std::string::npos) return Reason::NotANumber;
  std::string zahl = text.substr(anfang, text.find_last_not_of(" \t") + 1 - anfang);
  std::replace(zahl.begin(), zahl.end(), ',', '.');

  const auto ziffern = [&](size_t& i) {
    const size_t von = i;
    while (i < zahl.size() && zahl[i] >= '0' && zahl[i] <= '9') ++i;
    return std::string_view(zahl).substr(von, i - von);
  };
  size_t i = zahl.starts_with('+') || zahl.starts_with('-') ? 1 : 0;
  const std::string_view ganz = ziffern(i);
  std::string_view bruch;
  if (i < zahl.size() && zahl[i] == '.') bruch = ziffern(++i);
  if (ganz.empty() && bruch.empty()) return Reason::NotANumber;
  long exponent = 0;
  if (i < zahl.size() && (zahl[i] == 'e' || zahl[i] == 'E')) {
    const bool negativ = ++i < zahl.size() && zahl[i] == '-';
    if (i < zahl.size() && (zahl[i] == '+' || zahl[i] == '-')) ++i;
    const std::string_view hoch = ziffern(i);
    if (hoch.empty()) return Reason::NotANumber;
    exponent = Exponent(hoch, negativ);
  }
  if (i != zahl.size()) return Reason::NotANumber;

  if (zahl.starts_with('+')) zahl.erase(0, 1);
  double wert = 0;
  if (std::from_chars(zahl.data(), zahl.data() + zahl.size(), wert).ec == std::errc::result_out_of_range) {
    // Too small for a double rounds to 0; too large is out of range. Which one it is follows from the position
    // of the first digit that is not 0 (1e-400 and 0.000...1 are tiny, 1e400 is not).
    const std::string mantisse = std::string(ganz) + std::string(bruch);
    const size_t erste = mantisse.find_first_not_of('0');
    if (erste != std::string::npos && static_cast<long>(ganz.size()) - static_cast<long>(erste) + exponent > 0) {
      return Reason::OutOfRange;
    }
    wert = 0;
  }
  const double gerundet = std::nearbyint(wert);  // the default rounding mode rounds ties to even
  if (gerundet < -32768 || gerundet > 32767) return Reason::OutOfRange;
  return static_cast<int16_t>(gerundet);
}

// A number field read and held to its smallest value.
std::variant<int16_t, SettingsError> Zahlfeld(const char* field, const std::string& text, int16_t mindestens) {
  const auto zahl = ZahlLesen(text);
  if (const auto* reason = std::get_if<Reason>(&zahl)) return SettingsError{field, text, *reason};
  if (std::get<int16_t>(zahl) < mindestens) return SettingsError{field, text, Reason::TooSmall, mindestens};
  return std::get<int16_t>(zahl);
}

// Why the script cannot carry the text inside a quoted file or draw argument exactly, if it cannot: a double quote
// would end the argument, a control character the line, and a character code page 850 lacks becomes another one.
std::optional<Reason> NichtImSkript(const std::string& text) {
  if (text.find('"') != std::string::npos) return Reason::DoubleQuote;
  if (HasControlCharacters(text)) return Reason::ControlCharacters;
  if (!Encode(text, Codepage::Cp850)) return Reason::NotEncodable;
  return std::nullopt;
}

// Whether a part of the folder text is "." or "..": the conversion takes only files of the folder itself.
bool HatPunktteil(std::string_view ordner) {
  for (size_t anfang = 0; anfang <= ordner.size();) {
    const size_t ende = std::min(ordner.find_first_of("/\\", anfang), ordner.size());
    const std::string_view teil = ordner.substr(anfang, ende - anfang);
    if (teil == "." || teil == "..") return true;
    anfang = ende + 1;
  }
  return false;
}

}  // namespace

std::variant<GalerieAuftrag, SettingsError> ReadSettings(const GalleryFields& felder) {
  GalerieAuftrag auftrag;
  auftrag.Verhaeltnis = felder.Option43 ? Ratio::FourThree : Ratio::ThreeTwo;
  auftrag.Anpassen = felder.Anpassen;
  auftrag.Titel = felder.Seitentitel;
  auftrag.Verzeichnis = felder.Verzeichnis;
  auftrag.Copyright = felder.CopyrightTxt;

  // Columns 0 has a meaning of its own (every picture its own row); a width below 1 gives no picture at all.
  const auto spalten = Zahlfeld("Spalten", felder.Spalten, 0);
  if (const auto* fehler = std::get_if<SettingsError>(&spalten)) return *fehler;
  auftrag.TabelleSpalten = std::get<int16_t>(spalten);
  const auto breite = Zahlfeld("Bildbreite", felder.Bildbreite, 1);
  if (const auto* fehler = std::get_if<SettingsError>(&breite)) return *fehler;
  auftrag.Bildbreite = std::get<int16_t>(breite);

  // The folder begins every file argument of the script; one beginning with "-" or "+" would be read as an option.
  if (felder.Verzeichnis.empty()) return SettingsError{"Verzeichnis", "", Reason::Empty};
  if (const auto reason = NichtImSkript(felder.Verzeichnis)) {
    return SettingsError{"Verzeichnis", felder.Verzeichnis, *reason};
  }
  if (felder.Verzeichnis.starts_with('-') || felder.Verzeichnis.starts_with('+')) {
    return SettingsError{"Verzeichnis", felder.Verzeichnis, Reason::Sign};
  }
  if (HatPunktteil(felder.Verzeichnis)) return SettingsError{"Verzeichnis", felder.Verzeichnis, Reason::DotPart};
  if (const auto reason = NichtImSkript(felder.CopyrightTxt)) {
    return SettingsError{"CopyrightTxt", felder.CopyrightTxt, *reason};
  }
  return auftrag;
}

int16_t Bildhoehe(int16_t Bildbreite, Ratio Verhaeltnis) {
  constexpr double kVierZuDrei = 1.333333333333;
  constexpr double kDreiZuZwei = 1.4925;
  if (Verhaeltnis == Ratio::FourThree) return static_cast<int16_t>(std::nearbyint(Bildbreite / kVierZuDrei));
  if (Verhaeltnis == Ratio::ThreeTwo) return static_cast<int16_t>(std::nearbyint(Bildbreite / kDreiZuZwei));
  return 0;
}

}  // namespace quillmora
