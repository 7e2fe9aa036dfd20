#include "gallery/picture_list.h"

#include <algorithm>
#include <optional>

#include "text/path.h"
#include "text/wildcard.h"
#include "text/codepage.h"
#include "text/control_characters.h"
#include "text/replace_text.h"

namespace quillmora {
namespace {

constexpr const char* kAbgeleitete[] = {"*_t.jpg", "*_c.jpg", "*_a.jpg"};

bool IstAbgeleitet(std::string_view name) {
  return std::any_of(std::begin(kAbgeleitete), std::end(kAbgeleitete),
                     [&](const char* muster) { return MatchesWildcard(name, muster); });
}

// A combining accent (U+0300 to U+036F, the bytes CC 80 to CD AF): the name is written decomposed, as some systems
// store "ü" as "u" and the accent.
bool HatZerlegteAkzente(std::string_view name) {
  for (size_t i = 0; i + 1 < name.size(); ++i) {
    const auto b = static_cast<unsigned char>(name[i]);
    const auto folge = static_cast<unsigned char>(name[i + 1]);
    if ((b == 0xCC && folge >= 0x80) || (b == 0xCD && folge >= 0x80 && folge <= 0xAF)) return true;
  }
  return false;
}

// Why the pages or the script could not name the file, or nothing. Each has its own code page: a name one of them
// cannot hold would name a file that does not exist. A double quote or a backslash (neither can stand in a
// Windows name) would end the script's quoted file argument or split the name in two, and a control character
// (CR, LF ...) would end the script's line, so that the rest of the name runs as a command of its own.
std::optional<Problem::Kind> NichtBenennbar(const std::string& name) {
  if (HasControlCharacters(name)) return Problem::Kind::ControlCharacterName;
  if (name.find_first_of("\"\\") != std::string::npos) return Problem::Kind::QuoteInName;
  if (Encode(name, Codepage::Windows1252) && Encode(name, Codepage::Cp850)) return std::nullopt;
  // The script's code page has no combining accents, and what it carries names the composed form, which is
  // another file: the name has to be composed on disk.
  if (HatZerlegteAkzente(name)) return Problem::Kind::DecomposedName;
  return Problem::Kind::UnnameablePicture;
}

}  // namespace

void DeleteDerivedPictures(FileSystem& fs, const std::string& Verzeichnis, Report& bericht) {
  std::vector<std::string> geblieben;
  for (const char* muster : kAbgeleitete) {
    for (std::string& fehler : fs.DeleteMatching(Verzeichnis + "\\" + muster)) geblieben.push_back(std::move(fehler));
  }
  // One line for all of them: they usually stay for one reason (read-only files, a folder of someone else's).
  if (geblieben.empty()) return;
  // The file system says "name: reason".
  const std::string& erstes = geblieben.front();
  const size_t doppelpunkt = erstes.find(": ");
  bericht.errors.push_back({Problem::Kind::DerivedKept, Verzeichnis,
                            doppelpunkt == std::string::npos ? "" : erstes.substr(doppelpunkt + 2),
                            erstes.substr(0, doppelpunkt), geblieben.size()});
}

void FillList(FileSystem& fs, const std::string& Verzeichnis, Bilderliste& liste, Report& bericht) {
  std::vector<std::string> namen;
  if (const FileResult listed = fs.List(Verzeichnis + "\\*.jpg", false, namen); !listed.Ok()) {
    bericht.errors.push_back({Problem::Kind::NotListed, Verzeichnis, listed.reason});
  }
  int16_t anzahl = 0;
  std::vector<std::string> ohnePlatz;
  for (const std::string& name : namen) {
    // A derived picture that could not be deleted is no picture of the user's: listing it would make a_t_t.jpg.
    if (IstAbgeleitet(name)) continue;
    if (const auto grund = NichtBenennbar(name)) {
      bericht.warnings.push_back({*grund, "", "", name});
    } else if (anzahl == Bilderliste::kKapazitaet) {
      ohnePlatz.push_back(name);
    } else {
      liste.namen[++anzahl] = name;
    }
  }
  if (!ohnePlatz.empty()) {
    bericht.warnings.push_back({Problem::Kind::TooManyPictures, "", "", ohnePlatz.front(), ohnePlatz.size(),
                                static_cast<size_t>(Bilderliste::kKapazitaet)});
  }
  // Windows lists "x.jpeg" for "*.jpg" as well when its short name ends in ".JPG": such a file is a picture.
  std::vector<std::string> jpeg;
  // A folder that cannot be listed is reported above already.
  static_cast<void>(fs.List(Verzeichnis + "\\*.jpeg", false, jpeg));
  std::erase_if(jpeg, [&](const std::string& name) { return std::ranges::find(namen, name) != namen.end(); });
  if (!jpeg.empty()) {
    bericht.warnings.push_back({Problem::Kind::JpegLeftOut, "", "", jpeg.front(), jpeg.size()});
  }
  liste.anzahl = anzahl;
}

void DatSort(Bilderliste& liste) {
  // std::string compares its characters as unsigned bytes: "Z" before "a", "é" after both.
  std::sort(liste.namen.begin() + 1, liste.namen.begin() + 1 + liste.anzahl);
}

std::string DerivedName(std::string_view name, std::string_view ersatz) {
  return TextErsetzen(name, ".", ersatz, Compare::Bytes);
}

}  // namespace quillmora
