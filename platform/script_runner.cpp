#include "platform/script_runner.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <sstream>

#include "platform/decoder_hinweis.h"
#include "platform/jpeg_groesse.h"
#include "platform/pfad.h"
#include "platform/prozess.h"
#include "platform/speicher_grenze.h"
#include "platform/wizard_befehl.h"
#include "text/codepage.h"

namespace quillmora {
namespace {

constexpr size_t kNameHoechstens = 255;  // the longest file name on the usual file systems of both systems

// The last separator of a path the runner made: "/" on POSIX, "\" (or "/") on Windows.
size_t LetzterTrenner(std::string_view pfad) { return pfad.find_last_of(WindowsPfade() ? "\\/" : "/"); }

std::string Dateiname(std::string_view pfad) {
  const size_t trenner = LetzterTrenner(pfad);
  return std::string(trenner == std::string_view::npos ? pfad : pfad.substr(trenner + 1));
}

std::vector<std::string> Zeilen(const std::string& text) {
  std::vector<std::string> zeilen;
  std::istringstream strom(text);
  std::string zeile;
  while (std::getline(strom, zeile)) {
    // The interpreter drops every CR, not only the one in front of the LF.
    std::erase(zeile, '\r');
    zeilen.push_back(std::move(zeile));
  }
  return zeilen;
}

// ---- The commands ----

struct Auftrag {
  int zeile;
  KonverterAufruf aufruf;
  std::string vorlaeufig;  // the hidden name convert writes to
  uint64_t bedarf;         // memory it is expected to need
  size_t bild;             // which input file, counted from 0
};

std::string Trimmen(std::string text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

constexpr std::string_view kVorlaeufig = ".quillmora-tmp";

// ".jpg" of "a_t.jpg"; empty for "out" and ".profile".
std::string Endung(std::string_view pfad) {
  const std::string_view name = pfad.substr(LetzterTrenner(pfad) + 1);
  const size_t punkt = name.rfind('.');
  return punkt != std::string_view::npos && punkt > 0 ? std::string(name.substr(punkt)) : "";
}

// ".NAME.quillmora-tmp-LAUF.EXT" beside the output: hidden, so that no listing (the picture list, the overview)
// sees it, with the output's extension, from which convert takes the format, and with this run's own mark, so that
// no convert of another run (one that outlived a runner killed outright) writes into the same file.
std::string VorlaeufigerName(const std::string& ausgabe, int zeile, const std::string& lauf) {
  const size_t trenner = LetzterTrenner(ausgabe);
  const std::string ordner = ausgabe.substr(0, trenner + 1);
  const std::string name = ausgabe.substr(trenner + 1);
  const std::string endung = Endung(name);
  const std::string marke = std::string(kVorlaeufig) + "-" + lauf;
  if (name.size() + marke.size() + endung.size() + 1 > kNameHoechstens) {
    return ordner + marke + "-" + std::to_string(zeile) + endung;
  }
  return ordner + "." + name + marke + endung;
}

// What sets this run's hidden names apart from every other run's.
std::string LaufMarke() {
  const auto zeit = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  char marke[24];
  std::snprintf(marke, sizeof marke, "%08x", static_cast<unsigned>(std::random_device{}() ^ zeit ^ (zeit >> 32)));
  return marke;
}

bool IstVorlaeufig(std::string_view name) {
  return name.starts_with('.') && name.find(kVorlaeufig) != std::string_view::npos;
}

// Removes the hidden files of a runner that was killed outright; holding the folder's lock, none are in use.
// `anfang` narrows it to one output's files.
void VorlaeufigeEntfernen(const std::string& ordner, std::string_view anfang = {}) {
  const std::string trenner = WindowsPfade() ? "\\" : "/";
  for (const std::string& name : OrdnerNamen(ordner)) {
    if (IstVorlaeufig(name) && std::string_view(name).starts_with(anfang)) Entfernen(ordner + trenner + name);
  }
}

// convert names the file it was told to write; the user knows it by its final name.
std::string AlsEndgueltig(std::string text, const Auftrag& auftrag) {
  for (const std::string& name : {AlsAusgabeArgument(auftrag.vorlaeufig), auftrag.vorlaeufig}) {
    for (size_t ort = text.find(name); ort != std::string::npos;
         ort = text.find(name, ort + auftrag.aufruf.ausgabe.size())) {
      text.replace(ort, name.size(), auftrag.aufruf.ausgabe);
    }
  }
  return text;
}

// How a line ended: `fehler` when it made no picture; else `warnung` holds what convert said while it made it
// (a truncated JPEG: "Premature end of JPEG file", the lower part grey).
struct Ausgang {
  std::string fehler;
  std::string warnung;
};

Ausgang Beendigung(const ProzessEnde& ende, const Auftrag& auftrag) {
  const std::string& vorlaeufig = auftrag.vorlaeufig;
  const std::string stderrText = AlsEndgueltig(Trimmen(ende.meldung), auftrag);
  std::string fehler;
  if (ende.signal != 0) {
    fehler = "convert was ended by signal " + std::to_string(ende.signal);
    if (!stderrText.empty()) fehler = stderrText + "\n" + fehler;
  } else if (ende.code != 0) {
    fehler = stderrText.empty() ? "convert ended with exit status " + std::to_string(ende.code) : stderrText;
  } else if (!Existiert(vorlaeufig)) {
    // A zero exit status with nothing written does happen: a picture of several frames (a GIF named x.jpg) is
    // written as NAME-0.EXT, NAME-1.EXT and so on, none of them the picture the pages show.
    fehler = stderrText.empty() ? "convert wrote no output file" : stderrText;
    const size_t trenner = LetzterTrenner(vorlaeufig);
    const std::string name = vorlaeufig.substr(trenner + 1);
    VorlaeufigeEntfernen(vorlaeufig.substr(0, trenner),
                         name.substr(0, name.size() - Endung(auftrag.aufruf.ausgabe).size()) + "-");
    return {fehler, ""};
  } else if (const std::string grund = Umbenennen(vorlaeufig, auftrag.aufruf.ausgabe); !grund.empty()) {
    fehler = "cannot name the picture " + auftrag.aufruf.ausgabe + ": " + grund;
  } else {
    return {"", stderrText};
  }
  Entfernen(vorlaeufig);
  return {fehler, ""};
}

// Runs the commands, at most `grenze` at once and within `speicher`, and collects every failure. A stop ends
// the running ones and leaves the rest undone.
void Ausfuehren(std::vector<Auftrag>& auftraege, size_t bilder, const std::vector<std::string>& programm,
                unsigned grenze, uint64_t speicher, Prozesse& prozesse, const ScriptProgressCallback& fortschritt,
                ScriptResult& ergebnis) {
  // Each convert would use every processor itself; with several at once that only makes them fight.
  if (grenze > 1 && auftraege.size() > 1) prozesse.UmgebungErgaenzen("MAGICK_THREAD_LIMIT", "1");

  size_t naechster = 0;
  uint64_t belegt = 0;
  int fertig = 0;
  int bilderFertig = 0;
  std::vector<int> offenJeBild(bilder, 0);
  for (const Auftrag& auftrag : auftraege) ++offenJeBild[auftrag.bild];
  const int gesamt = static_cast<int>(auftraege.size());

  auto melden = [&](size_t index, bool begonnen, const Ausgang& ausgang) {
    if (!fortschritt) return;
    const KonverterAufruf& aufruf = auftraege[index].aufruf;
    fortschritt({fertig, gesamt, bilderFertig, static_cast<int>(bilder), Dateiname(aufruf.ausgabe),
                 Dateiname(aufruf.eingabe), begonnen, !begonnen && ausgang.fehler.empty(), !ausgang.warnung.empty()});
  };
  auto abschliessen = [&](size_t index, const Ausgang& ausgang) {
    const Auftrag& auftrag = auftraege[index];
    const std::string datei = Dateiname(auftrag.aufruf.ausgabe);
    if (!ausgang.fehler.empty()) {
      ++ergebnis.fehlgeschlagen;
      ergebnis.meldungen.push_back({auftrag.zeile, datei, ausgang.fehler});
    } else {
      ++ergebnis.erledigt;
      if (!ausgang.warnung.empty()) ergebnis.warnungen.push_back({auftrag.zeile, datei, ausgang.warnung});
    }
    ++fertig;
    if (--offenJeBild[auftrag.bild] == 0) ++bilderFertig;
    melden(index, false, ausgang);
  };

  while ((naechster < auftraege.size() || prozesse.Laufend() > 0) && !prozesse.Gestoppt()) {
    while (prozesse.Laufend() < grenze && naechster < auftraege.size() &&
           (prozesse.Laufend() == 0 || belegt + auftraege[naechster].bedarf <= speicher)) {
      const size_t index = naechster++;
      Auftrag& auftrag = auftraege[index];
      std::vector<std::string> argv = programm;
      std::vector<std::string>& argumente = auftrag.aufruf.argumente;
      argumente[auftrag.aufruf.ausgabeIndex] = AlsAusgabeArgument(auftrag.vorlaeufig);
      argv.insert(argv.end(), argumente.begin(), argumente.end());
      if (const std::string grund = prozesse.Starten(index, argv, EingabeOrdner(auftrag.aufruf.eingabe));
          !grund.empty()) {
        abschliessen(index, {grund, ""});
        continue;
      }
      belegt += auftrag.bedarf;
      melden(index, true, {});
    }
    if (prozesse.Laufend() == 0) continue;

    const std::optional<ProzessEnde> ende = prozesse.WartenAufEines();
    if (!ende) continue;
    const size_t index = ende->kennung;
    const Ausgang ausgang = Beendigung(*ende, auftraege[index]);
    belegt -= auftraege[index].bedarf;
    abschliessen(index, ausgang);
  }

  if (!prozesse.Gestoppt()) return;
  // Stopped: end what runs, and leave nothing half-written behind.
  const std::vector<size_t> beendet = prozesse.AlleBeenden();
  for (const size_t index : beendet) Entfernen(auftraege[index].vorlaeufig);
  ergebnis.gestoppt = true;
  ergebnis.offen = static_cast<int>(beendet.size() + (auftraege.size() - naechster));
}

}  // namespace

std::string ProgressText(const ScriptProgress& fortschritt) {
  return std::to_string(fortschritt.fertig) + " / " + std::to_string(fortschritt.gesamt) + " " + fortschritt.datei;
}

namespace {

std::string MitOrt(const ScriptMessage& meldung, std::string_view art) {
  std::string text;
  if (meldung.zeile > 0) text = "line " + std::to_string(meldung.zeile);
  if (!meldung.datei.empty()) text += (text.empty() ? "" : ", ") + meldung.datei;
  if (!text.empty()) text += ": ";
  text += art;
  for (char c : meldung.text) {
    text += c;
    if (c == '\n') text += "  ";
  }
  return text;
}

}  // namespace

std::string MessageText(const ScriptMessage& meldung) { return MitOrt(meldung, ""); }

std::string WarningText(const ScriptMessage& warnung) { return MitOrt(warnung, "warning: "); }

std::string SummaryText(const ScriptResult& ergebnis) {
  std::string text = std::to_string(ergebnis.erledigt) + " done";
  if (!ergebnis.warnungen.empty()) text += " (" + std::to_string(ergebnis.warnungen.size()) + " with warnings)";
  text += ", " + std::to_string(ergebnis.fehlgeschlagen) + " failed, " + std::to_string(ergebnis.uebersprungen) +
          " skipped";
  if (ergebnis.gestoppt) text += ", " + std::to_string(ergebnis.offen) + " not done: stopped";
  return text;
}

ScriptResult RunScript(const std::string& pfad, const RunScriptOptions& optionen,
                       const ScriptProgressCallback& fortschritt) {
  // From the start, so that a stop asked for at once is not lost.
  Prozesse prozesse;
  ScriptResult ergebnis;
  std::string bytes;
  const std::string nativerPfad = NativerPfad(pfad);
  if (const std::string fehler = DateiLesen(nativerPfad, bytes); !fehler.empty()) {
    ergebnis.meldungen.push_back({0, pfad, fehler});
    return ergebnis;
  }

  BefehlsUmfeld umfeld;
  umfeld.variable = Umgebungsvariable;
  umfeld.windowsPfade = WindowsPfade();
  std::string grund;
  // Relative names are the script's folder's, and no line reaches beyond it.
  umfeld.arbeitsordner = SkriptOrdner(nativerPfad, grund);
  if (umfeld.arbeitsordner.empty()) {
    ergebnis.meldungen.push_back({0, pfad, "its folder cannot be read: " + grund});
    return ergebnis;
  }
  umfeld.gleicherOrdner = [&umfeld](const std::string& ordner) { return GleicherOrdner(ordner, umfeld.arbeitsordner); };
  std::optional<std::string> schrift;
  umfeld.arialErsatz = [&schrift]() {
    if (!schrift) schrift = ArialErsatzSuchen();
    return *schrift;
  };

  std::vector<Auftrag> auftraege;
  bool ohneSchrift = false;
  const std::vector<std::string> zeilen = Zeilen(Dekodieren(bytes, Codepage::Cp850));
  for (size_t i = 0; i < zeilen.size(); ++i) {
    const int nummer = static_cast<int>(i) + 1;
    WizardBefehl befehl = WizardBefehlLesen(zeilen[i], umfeld);
    if (befehl.art == WizardBefehl::Art::Abgelehnt) {
      ++ergebnis.uebersprungen;
      ergebnis.meldungen.push_back({nummer, "", "not run: " + befehl.grund});
    } else if (befehl.art == WizardBefehl::Art::Aufruf) {
      ohneSchrift = ohneSchrift || befehl.aufruf.ohneSchrift;
      auftraege.push_back({nummer, std::move(befehl.aufruf), "", 0, 0});
    }
  }
  if (ohneSchrift) {
    ergebnis.hinweise.push_back(
        "no Arial-compatible font found (package fonts-liberation): the copyright is drawn in ImageMagick's "
        "default font");
  }

  // Before anything is written: the earlier conversion in this folder ends first.
  const SkriptSperre sperre =
      SkriptOrdnerSperren(nativerPfad, optionen.sperrOrdner, [&prozesse] { return prozesse.Gestoppt(); });
  if (sperre.stand == SkriptSperre::Stand::Gehalten) {
    VorlaeufigeEntfernen(sperre.ordner);
  } else if (sperre.stand == SkriptSperre::Stand::OhneSperre) {
    ergebnis.hinweise.push_back("an earlier conversion in this folder is not stopped: " + sperre.grund);
  } else if (sperre.stand == SkriptSperre::Stand::NichtBeendet) {
    ergebnis.fehlgeschlagen += static_cast<int>(auftraege.size());
    ergebnis.meldungen.push_back({0, "", sperre.grund});
    return ergebnis;
  }

  if (!auftraege.empty() && !prozesse.Gestoppt()) {
    const std::vector<std::string> programm = ImageMagickBefehl(optionen);
    if (programm.empty()) {
      ergebnis.fehlgeschlagen += static_cast<int>(auftraege.size());
      ergebnis.meldungen.push_back({0, "", KeinImageMagick()});
    } else {
      // What each picture is, read from its header once: the hints and the memory follow from it.
      std::map<std::string, std::pair<size_t, std::optional<BildGroesse>>> bilder;
      const std::string lauf = LaufMarke();
      for (Auftrag& auftrag : auftraege) {
        auto [eintrag, neu] = bilder.try_emplace(auftrag.aufruf.eingabe, bilder.size(), std::nullopt);
        if (neu) eintrag->second.second = JpegGroesse(auftrag.aufruf.eingabe);
        auftrag.bild = eintrag->second.first;
        const std::optional<BildGroesse>& groesse = eintrag->second.second;
        auftrag.bedarf =
            groesse ? SpeicherBedarf(DecoderHinweisSetzen(auftrag.aufruf, *groesse)) : SpeicherBedarfUnbekannt();
        auftrag.vorlaeufig = VorlaeufigerName(auftrag.aufruf.ausgabe, auftrag.zeile, lauf);
      }
      const unsigned grenze = optionen.gleichzeitig > 0 ? optionen.gleichzeitig : Prozessoren();
      const uint64_t speicher = optionen.speicher > 0 ? optionen.speicher : HalberArbeitsspeicher();
      Ausfuehren(auftraege, bilder.size(), programm, grenze, speicher, prozesse, fortschritt, ergebnis);
    }
  }
  if (prozesse.Gestoppt() && !ergebnis.gestoppt) {
    ergebnis.gestoppt = true;
    ergebnis.offen = static_cast<int>(auftraege.size()) - ergebnis.erledigt - ergebnis.fehlgeschlagen;
  }
  ergebnis.signal = prozesse.Signal();
  for (std::vector<ScriptMessage>* liste : {&ergebnis.meldungen, &ergebnis.warnungen}) {
    std::stable_sort(liste->begin(), liste->end(),
                     [](const ScriptMessage& a, const ScriptMessage& b) { return a.zeile < b.zeile; });
  }
  return ergebnis;
}

}  // namespace quillmora
