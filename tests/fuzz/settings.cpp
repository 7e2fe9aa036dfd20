// The settings reader over any field texts: a number field is read as the number it is written as (its form
// decides before its size), a width below 1 or a negative column count is refused, and a copyright text that
// is accepted can go into a script line unchanged.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "fuzzer-common.h"
#include "gallery/gallery_settings.h"
#include "text/codepage.h"

using namespace quillmora;
using fuzz::Zeigen;
using Reason = SettingsError::Reason;

namespace {

// What a number field holds, by the C library's reading: blanks around it ignored, "," as the decimal point,
// one sign, digits with an exponent. nullopt when it is no number; infinity when no double holds it.
std::optional<double> Zahl(const std::string& text) {
  const size_t anfang = text.find_first_not_of(" \t");
  if (anfang == std::string::npos) return std::nullopt;
  std::string zahl = text.substr(anfang, text.find_last_not_of(" \t") + 1 - anfang);
  // Without this, strtod would also read hexadecimal, "inf" and "nan".
  if (zahl.find_first_not_of("0123456789.,+-eE") != std::string::npos) return std::nullopt;
  std::replace(zahl.begin(), zahl.end(), ',', '.');
  char* ende = nullptr;
  errno = 0;
  const double wert = std::strtod(zahl.c_str(), &ende);
  if (ende != zahl.c_str() + zahl.size()) return std::nullopt;
  return wert;
}

// The field's outcome as a number: its value, or why it is refused.
std::variant<int16_t, Reason> Erwartet(const std::string& text, int kleinster) {
  const auto zahl = Zahl(text);
  if (!zahl) return Reason::NotANumber;
  const double gerundet = std::nearbyint(*zahl);
  if (!(gerundet >= kleinster && gerundet <= 32767)) return Reason::OutOfRange;
  return static_cast<int16_t>(gerundet);
}

bool MitSteuerzeichen(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto f = fuzz::Felder(fuzz::Text(data, size), 4);
  GalleryFields felder;
  felder.Spalten = f[0];
  felder.Bildbreite = f[1];
  felder.CopyrightTxt = f[2];
  felder.Verzeichnis = f[3].empty() ? "/g" : f[3];
  felder.Anpassen = size % 2 == 1;
  const auto ergebnis = ReadSettings(felder);
  const auto* auftrag = std::get_if<GalerieAuftrag>(&ergebnis);
  const auto* errors = std::get_if<SettingsError>(&ergebnis);

  // The fields are read in this order; the first one refused is the one reported.
  const std::pair<const char*, const std::string*> zahlFelder[] = {{"Spalten", &felder.Spalten},
                                                                   {"Bildbreite", &felder.Bildbreite}};
  for (const auto& [field, text] : zahlFelder) {
    const bool width = std::string_view(field) == "Bildbreite";
    const auto erwartet = Erwartet(*text, width ? 1 : 0);
    const std::string fall = std::string(field) + " " + Zeigen(*text) + ": ";
    if (const auto* reason = std::get_if<Reason>(&erwartet)) {
      // A number below the field's least (width 0, columns -1) is refused like one too large: either reason.
      const bool zuKlein = *reason == Reason::OutOfRange;
      FUZZ_CHECK(
          errors && errors->field == field && (errors->reason == *reason || (zuKlein && errors->reason != Reason::NotANumber)),
          fall + (errors ? "refused as " + errors->Description() : "accepted"));
      return 0;
    }
    FUZZ_CHECK(!errors || errors->field != field, fall + "refused as " + errors->Description());
    if (auftrag) {
      const int16_t wert = width ? auftrag->Bildbreite : auftrag->TabelleSpalten;
      FUZZ_CHECK(wert == std::get<int16_t>(erwartet), fall + "read as " + std::to_string(wert));
    }
  }

  if (auftrag) {
    const std::string& copyright = auftrag->Copyright;
    FUZZ_CHECK(copyright.find('"') == std::string::npos && !MitSteuerzeichen(copyright) &&
                   Encode(copyright, Codepage::Cp850),
               "the copyright " + Zeigen(copyright) + " was accepted");
  } else {
    // The folder text has rules of its own (tested by their table); the numbers are not why it is refused.
    FUZZ_CHECK(errors->field == "CopyrightTxt" || errors->field == "Verzeichnis",
               "refused for " + errors->Description());
  }
  return 0;
}
