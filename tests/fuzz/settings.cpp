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
using fuzz::Show;
using Reason = SettingsError::Reason;

namespace {

// A refusal for the fuzzer's report: the field, its reason's number and the text.
std::string Refused(const quillmora::SettingsError& errors) {
  return errors.field + " (reason " + std::to_string(static_cast<int>(errors.reason)) + "): " + errors.text;
}

// What a number field holds, by the C library's reading: blanks around it ignored, "," as the decimal point,
// one sign, digits with an exponent. nullopt when it is no number; infinity when no double holds it.
std::optional<double> Number(const std::string& text) {
  const size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return std::nullopt;
  std::string number = text.substr(start, text.find_last_not_of(" \t") + 1 - start);
  // Without this, strtod would also read hexadecimal, "inf" and "nan".
  if (number.find_first_not_of("0123456789.,+-eE") != std::string::npos) return std::nullopt;
  std::replace(number.begin(), number.end(), ',', '.');
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(number.c_str(), &end);
  if (end != number.c_str() + number.size()) return std::nullopt;
  return value;
}

// The field's outcome as a number: its value, or why it is refused.
std::variant<int16_t, Reason> Expected(const std::string& text, int smallest) {
  const auto number = Number(text);
  if (!number) return Reason::NotANumber;
  const double rounded = std::nearbyint(*number);
  if (!(rounded >= smallest && rounded <= 32767)) return Reason::OutOfRange;
  return static_cast<int16_t>(rounded);
}

bool WithControlCharacters(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto f = fuzz::Fields(fuzz::Text(data, size), 4);
  GalleryFields fields;
  fields.Spalten = f[0];
  fields.Bildbreite = f[1];
  fields.CopyrightTxt = f[2];
  fields.Verzeichnis = f[3].empty() ? "/g" : f[3];
  fields.Anpassen = size % 2 == 1;
  const auto result = ReadSettings(fields);
  const auto* job = std::get_if<GalerieAuftrag>(&result);
  const auto* errors = std::get_if<SettingsError>(&result);

  // The fields are read in this order; the first one refused is the one reported.
  const std::pair<const char*, const std::string*> numberFields[] = {{"Spalten", &fields.Spalten},
                                                                     {"Bildbreite", &fields.Bildbreite}};
  for (const auto& [field, text] : numberFields) {
    const bool width = std::string_view(field) == "Bildbreite";
    const auto expected = Expected(*text, width ? 1 : 0);
    const std::string testCase = std::string(field) + " " + Show(*text) + ": ";
    if (const auto* reason = std::get_if<Reason>(&expected)) {
      // A number below the field's least (width 0, columns -1) is refused like one too large: either reason.
      const bool tooSmall = *reason == Reason::OutOfRange;
      FUZZ_CHECK(errors && errors->field == field &&
                     (errors->reason == *reason || (tooSmall && errors->reason != Reason::NotANumber)),
                 testCase + (errors ? "refused as " + Refused(*errors) : "accepted"));
      return 0;
    }
    FUZZ_CHECK(!errors || errors->field != field, testCase + "refused as " + Refused(*errors));
    if (job) {
      const int16_t value = width ? job->Bildbreite : job->TabelleSpalten;
      FUZZ_CHECK(value == std::get<int16_t>(expected), testCase + "read as " + std::to_string(value));
    }
  }

  if (job) {
    const std::string& copyright = job->Copyright;
    FUZZ_CHECK(copyright.find('"') == std::string::npos && !WithControlCharacters(copyright) &&
                   Encode(copyright, Codepage::Cp850),
               "the copyright " + Show(copyright) + " was accepted");
  } else {
    // The folder text has rules of its own (tested by their table); the numbers are not why it is refused.
    FUZZ_CHECK(errors->field == "CopyrightTxt" || errors->field == "Verzeichnis", "refused for " + Refused(*errors));
  }
  return 0;
}
