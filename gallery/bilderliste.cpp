#include "gallery/bilderliste.h"

#include "platform/pfad.h"
#include "text/codepage.h"
#include "text/text_ersetzen.h"

namespace quillmora {

void AbgeleiteteBilderLoeschen(FileSystem& fs, const std::string& Verzeichnis, Bericht& bericht) {
  for (const char* muster : {"\\*_t.jpg", "\\*_c.jpg", "\\*_a.jpg"}) {
    for (const std::string& fehler : fs.DeleteMatching(Verzeichnis + muster)) {
      bericht.fehler.push_back(NativerPfad(Verzeichnis + "\\") + fehler + " (not deleted; it is listed as a picture)");
    }
  }
}

void ListeFuellen(FileSystem& fs, const std::string& Verzeichnis, Bilderliste& liste, Bericht& bericht) {
  std::vector<std::string> namen;
  if (const std::string fehler = fs.List(Verzeichnis + "\\*.jpg", false, namen); !fehler.empty()) {
    bericht.fehler.push_back(NativerPfad(Verzeichnis) + ": " + fehler);
  }
  int16_t anzahl = 0;
  int ohnePlatz = 0;
  for (const std::string& name : namen) {
    // The pages and the script each have their own code page; a name that one of them cannot hold would name a
    // file that does not exist. A double quote or a backslash (neither can stand in a Windows name) would end the
    // script's quoted file argument or split the name in two.
    if (!Kodieren(name, Codepage::Windows1252) || !Kodieren(name, Codepage::Cp850) ||
        name.find_first_of("\"\\") != std::string::npos) {
      bericht.warnungen.push_back(name + ": left out, the gallery's pages cannot name this file");
    } else if (anzahl == Bilderliste::kKapazitaet) {
      ++ohnePlatz;
    } else {
      liste.namen[++anzahl] = name;
    }
  }
  if (ohnePlatz > 0) {
    bericht.warnungen.push_back(std::to_string(ohnePlatz) + " pictures left out: a gallery holds at most " +
                                std::to_string(Bilderliste::kKapazitaet));
  }
  liste.anzahl = anzahl;
}

void DatSort(Bilderliste& liste) {
  auto& name = liste.namen;
  const int n = liste.anzahl;
  for (int gap = n / 2; gap > 0; gap /= 2) {
    for (int i = 1; i <= n - gap; ++i) {
      if (name[i] >= name[i + gap]) {
        std::string temp = std::move(name[i + gap]);
        int mark = i;
        name[i + gap] = name[i];
        // DatChange: move the larger names up by one gap until temp's place is found.
        while (mark - gap >= 1 && temp < name[mark - gap]) {
          name[mark] = name[mark - gap];
          mark -= gap;
        }
        name[mark] = std::move(temp);
      }
    }
  }
}

std::string AbgeleiteterName(std::string_view name, std::string_view ersatz) {
  return TextErsetzen(name, ".", ersatz, 0);
}

}  // namespace quillmora
