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
long Exponent(std::string_view digits, bool negative) {
  long value = 0;
  for (char c : digits) value = std::min(value * 10 + (c - '0'), 1000000L);
  return negative ? -value : value;
}

// A number field as the window's number conversion reads it: blanks around it are ignored, a sign, digits with
// "." or "," before a fraction, and an exponent. The form is checked first, so that a text that is no number is
// never called too large; a fraction then rounds to the nearest integer, ties to even.
std::variant<int16_t, Reason> ReadNumber(const std::string& text) {
  const size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return Reason::NotANumber;
  std::string number = text.substr(start, text.find_last_not_of(" \t") + 1 - start);
  std::replace(number.begin(), number.end(), ',', '.');

  const auto digits = [&](size_t& i) {
    const size_t from = i;
    while (i < number.size() && number[i] >= '0' && number[i] <= '9') ++i;
    return std::string_view(number).substr(from, i - from);
  };
  size_t i = number.starts_with('+') || number.starts_with('-') ? 1 : 0;
  const std::string_view whole = digits(i);
  std::string_view fraction;
  if (i < number.size() && number[i] == '.') fraction = digits(++i);
  if (whole.empty() && fraction.empty()) return Reason::NotANumber;
  long exponent = 0;
  if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
    const bool negative = ++i < number.size() && number[i] == '-';
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) ++i;
    const std::string_view exponentDigits = digits(i);
    if (exponentDigits.empty()) return Reason::NotANumber;
    exponent = Exponent(exponentDigits, negative);
  }
  if (i != number.size()) return Reason::NotANumber;

  if (number.starts_with('+')) number.erase(0, 1);
  double value = 0;
  if (std::from_chars(number.data(), number.data() + number.size(), value).ec == std::errc::result_out_of_range) {
    // Too small for a double rounds to 0; too large is out of range. Which one it is follows from the position
    // of the first digit that is not 0 (1e-400 and 0.000...1 are tiny, 1e400 is not).
    const std::string mantissa = std::string(whole) + std::string(fraction);
    const size_t first = mantissa.find_first_not_of('0');
    if (first != std::string::npos && static_cast<long>(whole.size()) - static_cast<long>(first) + exponent > 0) {
      return Reason::OutOfRange;
    }
    value = 0;
  }
  const double rounded = std::nearbyint(value);  // the default rounding mode rounds ties to even
  if (rounded < -32768 || rounded > 32767) return Reason::OutOfRange;
  return static_cast<int16_t>(rounded);
}

// A number field read and held to its smallest value.
std::variant<int16_t, SettingsError> NumberField(const char* field, const std::string& text, int16_t minimum) {
  const auto number = ReadNumber(text);
  if (const auto* reason = std::get_if<Reason>(&number)) return SettingsError{field, text, *reason};
  if (std::get<int16_t>(number) < minimum) return SettingsError{field, text, Reason::TooSmall, minimum};
  return std::get<int16_t>(number);
}

// Why the script cannot carry the text inside a quoted file or draw argument exactly, if it cannot: a double quote
// would end the argument, a control character the line, and a character code page 850 lacks becomes another one.
std::optional<Reason> WhyScriptCannotCarry(const std::string& text) {
  if (text.find('"') != std::string::npos) return Reason::DoubleQuote;
  if (HasControlCharacters(text)) return Reason::ControlCharacters;
  if (!Encode(text, Codepage::Cp850)) return Reason::NotEncodable;
  return std::nullopt;
}

// Whether a part of the folder text is "." or "..": the conversion takes only files of the folder itself.
bool HasDotPart(std::string_view folder) {
  for (size_t start = 0; start <= folder.size();) {
    const size_t end = std::min(folder.find_first_of("/\\", start), folder.size());
    const std::string_view part = folder.substr(start, end - start);
    if (part == "." || part == "..") return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::variant<GalerieAuftrag, SettingsError> ReadSettings(const GalleryFields& fields) {
  GalerieAuftrag job;
  job.Verhaeltnis = fields.fourThree ? Ratio::FourThree : Ratio::ThreeTwo;
  job.Anpassen = fields.Anpassen;
  job.Titel = fields.Seitentitel;
  job.Verzeichnis = fields.Verzeichnis;
  job.Copyright = fields.CopyrightTxt;

  // Columns 0 has a meaning of its own (every picture its own row); a width below 1 gives no picture at all.
  const auto columns = NumberField("Spalten", fields.Spalten, 0);
  if (const auto* error = std::get_if<SettingsError>(&columns)) return *error;
  job.TabelleSpalten = std::get<int16_t>(columns);
  const auto width = NumberField("Bildbreite", fields.Bildbreite, 1);
  if (const auto* error = std::get_if<SettingsError>(&width)) return *error;
  job.Bildbreite = std::get<int16_t>(width);

  // The folder begins every file argument of the script; one beginning with "-" or "+" would be read as an option.
  if (fields.Verzeichnis.empty()) return SettingsError{"Verzeichnis", "", Reason::Empty};
  if (const auto reason = WhyScriptCannotCarry(fields.Verzeichnis)) {
    return SettingsError{"Verzeichnis", fields.Verzeichnis, *reason};
  }
  if (fields.Verzeichnis.starts_with('-') || fields.Verzeichnis.starts_with('+')) {
    return SettingsError{"Verzeichnis", fields.Verzeichnis, Reason::Sign};
  }
  if (HasDotPart(fields.Verzeichnis)) return SettingsError{"Verzeichnis", fields.Verzeichnis, Reason::DotPart};
  if (const auto reason = WhyScriptCannotCarry(fields.CopyrightTxt)) {
    return SettingsError{"CopyrightTxt", fields.CopyrightTxt, *reason};
  }
  return job;
}

int16_t Bildhoehe(int16_t Bildbreite, Ratio Verhaeltnis) {
  constexpr double kFourToThree = 1.333333333333;
  constexpr double kThreeToTwo = 1.4925;
  if (Verhaeltnis == Ratio::FourThree) return static_cast<int16_t>(std::nearbyint(Bildbreite / kFourToThree));
  if (Verhaeltnis == Ratio::ThreeTwo) return static_cast<int16_t>(std::nearbyint(Bildbreite / kThreeToTwo));
  return 0;
}

}  // namespace quillmora
