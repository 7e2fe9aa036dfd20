// The script line parser and the decoder hints over any line: a call names its two files where it says, reads a
// .jpg picture of the script's own folder and writes one of that picture's derived names there; the hint keeps
// the files in place and never promises more pixels than the picture has.
#include "platform/wizard_befehl.h"

#include <cctype>
#include <cstring>

#include "fuzzer-common.h"
#include "platform/decoder_hinweis.h"
#include "text/codepage.h"

using namespace quillmora;
using fuzz::Zeigen;

namespace {

BefehlsUmfeld Umfeld(bool windowsPfade) {
  BefehlsUmfeld umfeld;
  umfeld.variable = [](const std::string& name) -> std::optional<std::string> {
    if (name == "SystemRoot") return "C:\\Windows";
    if (name == "X") return "a b\"c%";
    return std::nullopt;
  };
  umfeld.arbeitsordner = windowsPfade ? "C:\\g" : "/g";
  umfeld.windowsPfade = windowsPfade;
  umfeld.arialErsatz = [] { return std::string("/usr/share/fonts/arial.ttf"); };
  return umfeld;
}

void AufrufPruefen(const KonverterAufruf& aufruf, const std::string& zeile) {
  const auto& a = aufruf.argumente;
  FUZZ_CHECK(
      aufruf.eingabeIndex < a.size() && aufruf.ausgabeIndex < a.size() && aufruf.eingabeIndex != aufruf.ausgabeIndex,
      "file places out of the arguments for " + Zeigen(zeile));
  FUZZ_CHECK(a[aufruf.eingabeIndex] == aufruf.eingabe, Zeigen(zeile) + ": input " + Zeigen(aufruf.eingabe) +
                                                           " but the argument is " + Zeigen(a[aufruf.eingabeIndex]));
  FUZZ_CHECK(
      a[aufruf.ausgabeIndex] == AlsAusgabeArgument(aufruf.ausgabe),
      Zeigen(zeile) + ": output " + Zeigen(aufruf.ausgabe) + " but the argument is " + Zeigen(a[aufruf.ausgabeIndex]));
}

// A file directly in `ordner`: its name after the folder and one separator, with no separator of its own.
std::string NameIn(const std::string& datei, const std::string& ordner, char trenner) {
  if (!datei.starts_with(ordner + trenner)) return "";
  const std::string name = datei.substr(ordner.size() + 1);
  return name.find_first_of("/\\") == std::string::npos ? name : "";
}

void OrdnerPruefen(const KonverterAufruf& aufruf, const std::string& zeile, bool windowsPfade) {
  const BefehlsUmfeld umfeld = Umfeld(windowsPfade);
  const char trenner = windowsPfade ? '\\' : '/';
  const std::string bild = NameIn(aufruf.eingabe, umfeld.arbeitsordner, trenner);
  const std::string ausgabe = NameIn(aufruf.ausgabe, umfeld.arbeitsordner, trenner);
  FUZZ_CHECK(!bild.empty() && !ausgabe.empty(), Zeigen(zeile) + " reads " + Zeigen(aufruf.eingabe) + " and writes " +
                                                    Zeigen(aufruf.ausgabe) + ", not both in the script's folder");
  std::string klein = bild;
  for (char& c : klein) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  FUZZ_CHECK(klein.ends_with(".jpg"), Zeigen(zeile) + " reads " + Zeigen(bild) + ", not a .jpg picture");
  bool abgeleitet = false;
  for (const char* zusatz : {"_t.", "_a.", "_c."}) {
    std::string name;
    for (const char c : bild) name += c == '.' ? std::string(zusatz) : std::string(1, c);
    abgeleitet = abgeleitet || name == ausgabe;
  }
  FUZZ_CHECK(abgeleitet, Zeigen(zeile) + " writes " + Zeigen(ausgabe) + ", no derived name of " + Zeigen(bild));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  // Four bytes for the picture's size, then the script's bytes up to the first line end, as the runner reads them.
  const BildGroesse bild{uint32_t{data[0]} << 8 | data[1], uint32_t{data[2]} << 8 | data[3]};
  std::string zeile = Dekodieren(fuzz::Text(data + 4, size - 4), Codepage::Cp850);
  zeile = zeile.substr(0, zeile.find('\n'));
  std::erase(zeile, '\r');

  for (const bool windowsPfade : {false, true}) {
    WizardBefehl befehl = WizardBefehlLesen(zeile, Umfeld(windowsPfade));
    if (befehl.art != WizardBefehl::Art::Aufruf) continue;
    KonverterAufruf& aufruf = befehl.aufruf;
    AufrufPruefen(aufruf, zeile);
    OrdnerPruefen(aufruf, zeile, windowsPfade);
    if (!windowsPfade) {
      FUZZ_CHECK(aufruf.eingabe.starts_with('/') && aufruf.ausgabe.starts_with('/'),
                 Zeigen(zeile) + " gave the relative " + Zeigen(aufruf.eingabe) + " / " + Zeigen(aufruf.ausgabe));
    }
    if (bild.breite == 0 || bild.hoehe == 0) continue;
    const BildGroesse geliefert = DecoderHinweisSetzen(aufruf, bild);
    AufrufPruefen(aufruf, zeile);
    FUZZ_CHECK(geliefert.breite >= 1 && geliefert.hoehe >= 1 && geliefert.breite <= bild.breite &&
                   geliefert.hoehe <= bild.hoehe,
               Zeigen(zeile) + ": " + std::to_string(geliefert.breite) + "x" + std::to_string(geliefert.hoehe) +
                   " from " + std::to_string(bild.breite) + "x" + std::to_string(bild.hoehe));
  }
  return 0;
}
