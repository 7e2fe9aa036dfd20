/*
 * Collects lines as code-page bytes, each ended by CR LF, and writes them out. Write failures and
 * lines written with "?" are noted in a Bericht as text.
 */
#include "text/text_ausgabe.h"

#include <algorithm>

#include "platform/pfad.h"

namespace quillmora {

void TextAusgabe::Zeile(std::string_view utf8) {
  ++zeilen_;
  if (auto bytes = Kodieren(utf8, codepage_)) {
    bytes_ += *bytes;
  } else {
    // Keep the line's place and length readable; the caller reports the file as not faithfully written.
    if (ersteUnkodierbareZeile_ == 0) ersteUnkodierbareZeile_ = zeilen_;
    // The whole line failed to encode, so each character is tried alone, with its length guessed
    // from its lead byte. For example, 0xE2 takes 3 bytes and a stray continuation byte takes 1;
    // min keeps a character cut off at the line's end inside the line.
    for (size_t i = 0; i < utf8.size();) {
      const std::string_view rest = utf8.substr(i);
      size_t laenge = 1;
      const auto b = static_cast<unsigned char>(rest[0]);
      if (b >= 0xC0) laenge = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
      laenge = std::min(laenge, rest.size());
      auto zeichen = Kodieren(rest.substr(0, laenge), codepage_);
      bytes_ += zeichen ? *zeichen : "?";
      i += laenge;
    }
  }
  bytes_ += "\r\n";
}

bool AusgabeSchreiben(FileSystem& fs, const std::string& pfad, const TextAusgabe& datei, Bericht& bericht) {
  // A non-empty returned text means failure; it goes into the error entry after the native path.
  if (const std::string fehler = fs.WriteFile(pfad, datei.Bytes()); !fehler.empty()) {
    bericht.fehler.push_back(NativerPfad(pfad) + ": " + fehler);
    return false;
  }
  if (datei.ErsteUnkodierbareZeile() > 0) {
    bericht.warnungen.push_back(NativerPfad(pfad) + ": line " + std::to_string(datei.ErsteUnkodierbareZeile()) +
                                " holds characters its code page cannot hold; they are written as \"?\"");
  }
  return true;
}

}  // namespace quillmora
