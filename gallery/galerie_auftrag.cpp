#include "gallery/galerie_auftrag.h"

#include <charconv>
#include <cmath>

#include "text/codepage.h"

namespace quillmora {
namespace {

using Grund = Einstellungsfehler::Grund;

// A number field as the window's number conversion reads it: blanks around it are ignored, "." or "," may
// separate a fraction, and a fraction rounds to the nearest integer, ties to even.
std::variant<int16_t, Grund> ZahlLesen(const std::string& text) {
  const size_t anfang = text.find_first_not_of(" \t");
  if (anfang == std::string::npos) return Grund::KeineZahl;
  std::string zahl = text.substr(anfang, text.find_last_not_of(" \t") + 1 - anfang);
  for (char& c : zahl) {
    if (c == ',') c = '.';
    if (!(c >= '0' && c <= '9') && c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E') return Grund::KeineZahl;
  }
  if (zahl.starts_with('+')) zahl.erase(0, 1);
  double wert = 0;
  const auto [ende, fehler] = std::from_chars(zahl.data(), zahl.data() + zahl.size(), wert);
  if (fehler == std::errc::result_out_of_range) return Grund::ZuGross;
  if (fehler != std::errc() || ende != zahl.data() + zahl.size()) return Grund::KeineZahl;
  const double gerundet = std::nearbyint(wert);  // the default rounding mode rounds ties to even
  if (gerundet < -32768 || gerundet > 32767) return Grund::ZuGross;
  return static_cast<int16_t>(gerundet);
}

}  // namespace

std::string Einstellungsfehler::Beschreibung() const {
  switch (grund) {
    case Grund::KeineZahl: return feld + ": '" + text + "' ist keine Zahl";
    case Grund::ZuGross: return feld + ": '" + text + "' liegt nicht zwischen -32768 und 32767";
    case Grund::Anfuehrungszeichen: return feld + ": '" + text + "' darf kein \" enthalten";
    case Grund::NichtDarstellbar: return feld + ": '" + text + "' enthält Zeichen, die das Skript nicht schreiben kann";
    case Grund::Leer: return feld + ": kein Ordner angegeben";
  }
  return feld;
}

std::variant<GalerieAuftrag, Einstellungsfehler> EinstellungenLesen(const GalerieFelder& felder) {
  GalerieAuftrag auftrag;
  auftrag.Verhaeltnis = felder.Option43 ? 1 : 2;
  auftrag.Anpassen = felder.Anpassen;
  auftrag.Titel = felder.Seitentitel;
  auftrag.Verzeichnis = felder.Verzeichnis;
  auftrag.Copyright = felder.CopyrightTxt;

  const auto spalten = ZahlLesen(felder.Spalten);
  if (const auto* grund = std::get_if<Grund>(&spalten)) return Einstellungsfehler{"Spalten", felder.Spalten, *grund};
  auftrag.TabelleSpalten = std::get<int16_t>(spalten);

  const auto breite = ZahlLesen(felder.Bildbreite);
  if (const auto* grund = std::get_if<Grund>(&breite))
    return Einstellungsfehler{"Bildbreite", felder.Bildbreite, *grund};
  auftrag.Bildbreite = std::get<int16_t>(breite);

  // The copyright goes into a quoted argument of the script's commands: a double quote would end it early, and a
  // character the script's code page lacks would be stamped as something else.
  if (felder.CopyrightTxt.find('"') != std::string::npos) {
    return Einstellungsfehler{"CopyrightTxt", felder.CopyrightTxt, Grund::Anfuehrungszeichen};
  }
  if (!Kodieren(felder.CopyrightTxt, Codepage::Cp850)) {
    return Einstellungsfehler{"CopyrightTxt", felder.CopyrightTxt, Grund::NichtDarstellbar};
  }
  return auftrag;
}

int16_t Bildhoehe(int16_t Bildbreite, uint8_t Verhaeltnis) {
  constexpr double kVierZuDrei = 1.333333333333;
  constexpr double kDreiZuZwei = 1.4925;
  if (Verhaeltnis == 1) return static_cast<int16_t>(std::nearbyint(Bildbreite / kVierZuDrei));
  if (Verhaeltnis == 2) return static_cast<int16_t>(std::nearbyint(Bildbreite / kDreiZuZwei));
  return 0;
}

}  // namespace quillmora
