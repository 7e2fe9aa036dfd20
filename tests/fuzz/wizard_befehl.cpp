// The script line parser and the decoder hints over any line: a call names its two files where it says, as
// absolute paths, and the hint keeps them there and never promises more pixels than the picture has.
#include "platform/wizard_befehl.h"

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
