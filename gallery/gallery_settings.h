#pragma once
// The settings of one gallery run, read from the field texts of the window (or the command line).
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace quillmora {

/// The texts and choices exactly as the user left them in the window.
struct GalleryFields {
  std::string Seitentitel = "Meine Bilder";
  std::string Verzeichnis;
  std::string Bildbreite = "640";
  std::string Spalten = "5";
  std::string CopyrightTxt;
  bool fourThree = true;  ///< "4:3" selected; otherwise "3:2"
  bool Anpassen = false;
};

/// The codes `Verhaeltnis` takes: the picture's width to height.
enum class Ratio : uint8_t { FourThree = 1, ThreeTwo = 2 };

struct GalerieAuftrag {
  std::string Titel;
  std::string Verzeichnis;
  int16_t Bildbreite = 640;
  Ratio Verhaeltnis = Ratio::FourThree;
  int16_t TabelleSpalten = 5;
  std::string Copyright;
  bool Anpassen = false;
};

/// A field text the run cannot use: which field, its text, and why.
struct SettingsError {
  enum class Reason {
    NotANumber,
    OutOfRange,
    TooSmall,
    DoubleQuote,
    NotEncodable,
    ControlCharacters,
    Sign,
    DotPart,
    Empty
  };
  std::string field;  ///< the field's name: "Spalten", "Bildbreite", "CopyrightTxt", "Verzeichnis"
  std::string text;
  Reason reason;
  int minimum = 0;  ///< with TooSmall: the field's smallest value
};

/// Reads the settings from the fields. Fails for a number field that is no number, does not fit 16 bits or lies
/// below the field's smallest value (width 1, columns 0), and for a folder or copyright text that a script command
/// could not carry unchanged.
std::variant<GalerieAuftrag, SettingsError> ReadSettings(const GalleryFields& fields);

/// The picture height for the width and the ratio code (1 is 4:3, 2 is 3:2, anything else gives 0).
int16_t Bildhoehe(int16_t Bildbreite, Ratio Verhaeltnis);

}  // namespace quillmora
