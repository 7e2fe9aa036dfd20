// A whole gallery run over fuzzed picture names, folder and copyright on the fake file system. The script it
// writes, read back by the runner's line parser, reads each listed picture and writes each of its derived files
// exactly once, all in the folder; the pages have the markup of a run over plain names, and each of their links
// names its file as a browser reads it.
#include <algorithm>
#include <map>
#include <memory>
#include <sstream>

#include "../fake_file_system.h"
#include "fuzzer-common.h"
#include "gallery/gallery_run.h"
#include "runner/script_line.h"
#include "text/codepage.h"

using namespace quillmora;
using fuzz::Zeigen;

namespace {

constexpr size_t kNamen = 12;

struct Lauf {
  FakeFileSystem fs;
  std::unique_ptr<Bilderliste> liste = std::make_unique<Bilderliste>();
  GalleryResult ergebnis;
};

std::unique_ptr<Lauf> Galerie(const GalleryFields& felder, const std::vector<std::string>& namen) {
  auto lauf = std::make_unique<Lauf>();
  lauf->fs.AddFolder(felder.Verzeichnis);
  for (const std::string& name : namen) lauf->fs.AddFile(felder.Verzeichnis + "\\" + name, "jpeg");
  RecordingStarter starter;
  lauf->ergebnis = GalleryRun(lauf->fs, starter, felder, *lauf->liste);
  return lauf;
}

// The script's lines as the runner reads them: decoded, cut at LF, every CR dropped.
std::vector<std::string> SkriptZeilen(const std::string& bytes) {
  std::vector<std::string> zeilen;
  std::istringstream strom(Decode(bytes, Codepage::Cp850));
  std::string line;
  while (std::getline(strom, line)) {
    std::erase(line, '\r');
    if (!line.empty()) zeilen.push_back(line);
  }
  return zeilen;
}

// What shapes a page: tags, attribute quotes and lines.
std::string Gestalt(const std::string& seite) {
  std::string gestalt;
  for (const char c : seite) {
    if (std::string_view("<>\"'\r\n").find(c) != std::string_view::npos) gestalt += c;
  }
  return gestalt;
}

// The file a link names as a browser reads it: blanks around it trimmed, a scheme ("png:") making it no file of
// the folder, "./" naming the page's own folder.
std::string BrowserLiest(std::string_view url) {
  constexpr std::string_view kLeer = " \t\n\r\f";
  url.remove_prefix(std::min(url.size(), url.find_first_not_of(kLeer)));
  url = url.substr(0, url.find_last_not_of(kLeer) + 1);
  const size_t schema = url.find_first_of(":/?#");
  if (schema != std::string_view::npos && url[schema] == ':')
    return "<the scheme " + std::string(url.substr(0, schema)) + ">";
  if (url.starts_with("./")) url.remove_prefix(2);
  return fuzz::ProzentGelesen(url);
}

// The texts between `anfang` and the next `"`, in page order.
std::vector<std::string> Werte(const std::string& seite, std::string_view anfang) {
  std::vector<std::string> werte;
  for (size_t ort = seite.find(anfang); ort != std::string::npos; ort = seite.find(anfang, ort)) {
    ort += anfang.size();
    const size_t ende = seite.find('"', ort);
    werte.push_back(seite.substr(ort, ende - ort));
  }
  return werte;
}

// Each thumbnail in index.htm and each entry of the viewer's list names the derived file of its picture.
void LinksPruefen(const Lauf& lauf, const GalleryFields& felder) {
  const Bilderliste& liste = *lauf.liste;
  const std::string ersatz = felder.Anpassen ? "_a." : felder.CopyrightTxt.empty() ? "" : "_c.";
  const std::string index = Decode(lauf.fs.Bytes(felder.Verzeichnis + "/index.htm"), Codepage::Windows1252);
  const std::string picture = Decode(lauf.fs.Bytes(felder.Verzeichnis + "/picture.htm"), Codepage::Windows1252);
  const std::vector<std::string> bilder = Werte(index, "<img src=\"");
  // The list's entries: one a line from "BildListe = new Array(" on, each in quotes.
  std::vector<std::string> eintraege = Werte(picture.substr(picture.find("new Array(")), "\n\"");
  eintraege.resize(std::min<size_t>(eintraege.size(), liste.anzahl));
  FUZZ_CHECK(bilder.size() == static_cast<size_t>(liste.anzahl) && eintraege.size() == bilder.size(),
             "thumbnails or viewer entries missing");
  for (int p = 1; p <= liste.anzahl; ++p) {
    const std::string& name = liste.namen[p];
    const std::string daumen = DerivedName(name, "_t.");
    const std::string kopie = ersatz.empty() ? name : DerivedName(name, ersatz);
    FUZZ_CHECK(BrowserLiest(bilder[p - 1]) == daumen, Zeigen(name) + ": the thumbnail's link " + Zeigen(bilder[p - 1]) +
                                                          " names " + Zeigen(BrowserLiest(bilder[p - 1])));
    FUZZ_CHECK(BrowserLiest(eintraege[p - 1]) == kopie, Zeigen(name) + ": the viewer's entry " +
                                                            Zeigen(eintraege[p - 1]) + " names " +
                                                            Zeigen(BrowserLiest(eintraege[p - 1])));
  }
}

void SkriptPruefen(const Lauf& lauf, const GalleryFields& felder, size_t zeilenJeBild) {
  const std::string folder = FakeFileSystem::Normal(felder.Verzeichnis);
  LineContext umfeld;
  umfeld.variable = [](const std::string& name) -> std::optional<std::string> {
    if (name == "SystemRoot") return "C:\\Windows";
    return std::nullopt;
  };
  // The runner's own check of a line's folder is by file identity; here it is the folder's text.
  umfeld.workingFolder = folder;
  umfeld.gleicherOrdner = [&](const std::string& zeilenOrdner) {
    return FakeFileSystem::Normal(zeilenOrdner) == folder;
  };
  umfeld.arialSubstitute = [] { return std::string("/usr/share/fonts/arial.ttf"); };

  std::map<std::string, int> gelesen, geschrieben;
  for (const std::string& line : SkriptZeilen(lauf.fs.Bytes(folder + "/wizard.bat"))) {
    const ScriptLine befehl = ParseScriptLine(line, umfeld);
    FUZZ_CHECK(befehl.kind == ScriptLine::Kind::Call,
               "the folder " + Zeigen(felder.Verzeichnis) + " gave the line " + Zeigen(line) + ": " + befehl.reason);
    ++gelesen[FakeFileSystem::Normal(befehl.call.input)];
    ++geschrieben[FakeFileSystem::Normal(befehl.call.output)];
  }

  const Bilderliste& liste = *lauf.liste;
  std::map<std::string, int> bilder, abgeleitete;
  for (int p = 1; p <= liste.anzahl; ++p) {
    const std::string& name = liste.namen[p];
    FUZZ_CHECK(lauf.fs.Exists(folder + "/" + name), "listed but not in the folder: " + Zeigen(name));
    bilder[FakeFileSystem::Normal(folder + "/" + name)] = static_cast<int>(zeilenJeBild);
    for (const char* ersatz : {"_t.", "_a.", "_c."}) {
      abgeleitete[FakeFileSystem::Normal(folder + "/" + DerivedName(name, ersatz))] = 0;
    }
  }
  for (const auto& [file, anzahl] : gelesen) {
    FUZZ_CHECK(bilder.count(file) && bilder.at(file) == anzahl,
               "the script reads " + Zeigen(file) + " " + std::to_string(anzahl) + " times; the folder is " +
                   Zeigen(felder.Verzeichnis));
  }
  FUZZ_CHECK(gelesen.size() == bilder.size(), "listed pictures missing from the script");
  for (const auto& [file, anzahl] : geschrieben) {
    FUZZ_CHECK(anzahl == 1 && abgeleitete.count(file), "the script writes " + Zeigen(file) + " " +
                                                            std::to_string(anzahl) + " times; the folder is " +
                                                            Zeigen(felder.Verzeichnis));
  }
  FUZZ_CHECK(geschrieben.size() == bilder.size() * zeilenJeBild, "derived files missing from the script");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 2000) return 0;
  // A byte of choices, then copyright, folder and picture names as fields; every name gets ".jpg" so it is listed.
  auto teile = fuzz::Felder(fuzz::Text(data + 1, size - 1), 2 + kNamen);
  GalleryFields felder;
  felder.Anpassen = data[0] & 1;
  felder.CopyrightTxt = data[0] & 2 ? teile[0] : "";
  felder.Option43 = !(data[0] & 4);
  felder.Spalten = std::to_string(data[0] >> 4);
  felder.Verzeichnis = "/" + teile[1];
  std::vector<std::string> namen, schlicht;
  for (size_t i = 2; i < teile.size(); ++i) {
    const std::string& name = teile[i];
    if (name.empty() || name.find_first_of("/\\") != std::string::npos) continue;
    namen.push_back(name + ".jpg");
  }
  const auto lauf = Galerie(felder, namen);
  if (lauf->ergebnis.settingsError || !lauf->fs.Exists(felder.Verzeichnis + "/wizard.bat")) return 0;

  const bool kopie = felder.Anpassen || !felder.CopyrightTxt.empty();
  SkriptPruefen(*lauf, felder, kopie ? 2 : 1);
  LinksPruefen(*lauf, felder);

  // The same run over as many plain names gives pages of the same shape: no name adds markup or lines.
  for (int p = 1; p <= lauf->liste->anzahl; ++p) schlicht.push_back("n" + std::to_string(p) + ".jpg");
  const auto vergleich = Galerie(felder, schlicht);
  for (const char* seite : {"/index.htm", "/picture.htm"}) {
    const std::string bytes = lauf->fs.Bytes(felder.Verzeichnis + seite);
    FUZZ_CHECK(
        Gestalt(bytes) == Gestalt(vergleich->fs.Bytes(felder.Verzeichnis + seite)),
        std::string(seite) + " changes shape with the names, the first listed being " + Zeigen(lauf->liste->namen[1]));
  }
  return 0;
}
