#include "runner/script_runner.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <sstream>

#include "runner/decoder_hint.h"
#include "runner/image_magick.h"
#include "runner/script_lock.h"
#include "runner/jpeg_size.h"
#include "text/path.h"
#include "platform/process.h"
#include "runner/memory_estimate.h"
#include "runner/script_line.h"
#include "text/codepage.h"

namespace quillmora {
namespace {

constexpr size_t kNameHoechstens = 255;  // the longest file name on the usual file systems of both systems

// The last separator of a path the runner made: "/" on POSIX, "\" (or "/") on Windows.
size_t LastSeparator(std::string_view pfad) { return pfad.find_last_of(WindowsPaths() ? "\\/" : "/"); }

std::string FileNameOf(std::string_view pfad) {
  const size_t trenner = LastSeparator(pfad);
  return std::string(trenner == std::string_view::npos ? pfad : pfad.substr(trenner + 1));
}

std::vector<std::string> Zeilen(const std::string& text) {
  std::vector<std::string> zeilen;
  std::istringstream strom(text);
  std::string line;
  while (std::getline(strom, line)) {
    // The interpreter drops every CR, not only the one in front of the LF.
    std::erase(line, '\r');
    zeilen.push_back(std::move(line));
  }
  return zeilen;
}

// ---- The commands ----

struct Job {
  int line;
  ConvertCall call;
  std::string vorlaeufig;  // the hidden name convert writes to
  uint64_t bedarf;         // memory it is expected to need
  size_t picture;             // which input file, counted from 0
};

std::string TrimRight(std::string text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

constexpr std::string_view kVorlaeufig = ".quillmora-tmp";

// ".jpg" of "a_t.jpg"; empty for "out" and ".profile".
std::string Extension(std::string_view pfad) {
  const std::string_view name = pfad.substr(LastSeparator(pfad) + 1);
  const size_t punkt = name.rfind('.');
  return punkt != std::string_view::npos && punkt > 0 ? std::string(name.substr(punkt)) : "";
}

// ".NAME.quillmora-tmp-LAUF.EXT" beside the output: hidden, so that no listing (the picture list, the overview)
// sees it, with the output's extension, from which convert takes the format, and with this run's own mark, so that
// no convert of another run (one that outlived a runner killed outright) writes into the same file.
std::string TemporaryName(const std::string& output, int line, const std::string& lauf) {
  const size_t trenner = LastSeparator(output);
  const std::string folder = output.substr(0, trenner + 1);
  const std::string name = output.substr(trenner + 1);
  const std::string endung = Extension(name);
  const std::string marke = std::string(kVorlaeufig) + "-" + lauf;
  if (name.size() + marke.size() + endung.size() + 1 > kNameHoechstens) {
    return folder + marke + "-" + std::to_string(line) + endung;
  }
  return folder + "." + name + marke + endung;
}

// What sets this run's hidden names apart from every other run's.
std::string LaufMarke() {
  const auto zeit = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  char marke[24];
  std::snprintf(marke, sizeof marke, "%08x", static_cast<unsigned>(std::random_device{}() ^ zeit ^ (zeit >> 32)));
  return marke;
}

bool IsTemporary(std::string_view name) {
  return name.starts_with('.') && name.find(kVorlaeufig) != std::string_view::npos;
}

// Removes the hidden files of a runner that was killed outright; holding the folder's lock, none are in use.
// `anfang` narrows it to one output's files.
void RemoveTemporaries(const std::string& folder, std::string_view anfang = {}) {
  const std::string trenner = WindowsPaths() ? "\\" : "/";
  for (const std::string& name : FolderNames(folder)) {
    if (IsTemporary(name) && std::string_view(name).starts_with(anfang)) Remove(folder + trenner + name);
  }
}

// convert names the file it was told to write; the user knows it by its final name.
std::string WithFinalName(std::string text, const Job& auftrag) {
  for (const std::string& name : {AsOutputArgument(auftrag.vorlaeufig), auftrag.vorlaeufig}) {
    for (size_t ort = text.find(name); ort != std::string::npos;
         ort = text.find(name, ort + auftrag.call.output.size())) {
      text.replace(ort, name.size(), auftrag.call.output);
    }
  }
  return text;
}

// How a line ended: `errors` when it made no picture; else `warning` holds what convert said while it made it
// (a truncated JPEG: "Premature end of JPEG file", the lower part grey).
struct LineOutcome {
  std::string errors;
  std::string warning;
};

LineOutcome EndOf(const ProcessEnd& ende, const Job& auftrag) {
  const std::string& vorlaeufig = auftrag.vorlaeufig;
  const std::string stderrText = WithFinalName(TrimRight(ende.message), auftrag);
  std::string errors;
  if (ende.signal != 0) {
    errors = "convert was ended by signal " + std::to_string(ende.signal);
    if (!stderrText.empty()) errors = stderrText + "\n" + errors;
  } else if (ende.code != 0) {
    errors = stderrText.empty() ? "convert ended with exit status " + std::to_string(ende.code) : stderrText;
  } else if (!Exists(vorlaeufig)) {
    // A zero exit status with nothing written does happen: a picture of several frames (a GIF named x.jpg) is
    // written as NAME-0.EXT, NAME-1.EXT and so on, none of them the picture the pages show.
    errors = stderrText.empty() ? "convert wrote no output file" : stderrText;
    const size_t trenner = LastSeparator(vorlaeufig);
    const std::string name = vorlaeufig.substr(trenner + 1);
    RemoveTemporaries(vorlaeufig.substr(0, trenner),
                         name.substr(0, name.size() - Extension(auftrag.call.output).size()) + "-");
    return {errors, ""};
  } else if (const std::string reason = Rename(vorlaeufig, auftrag.call.output); !reason.empty()) {
    errors = "cannot name the picture " + auftrag.call.output + ": " + reason;
  } else {
    return {"", stderrText};
  }
  Remove(vorlaeufig);
  return {errors, ""};
}

// Runs the commands, at most `grenze` at once and within `memory`, and collects every failure. A stop ends
// the running ones and leaves the rest undone.
void Execute(std::vector<Job>& auftraege, size_t bilder, const std::vector<std::string>& program,
                unsigned grenze, uint64_t memory, ProcessSet& prozesse, const ScriptProgressCallback& fortschritt,
                ScriptResult& ergebnis) {
  // Each convert would use every processor itself; with several at once that only makes them fight.
  if (grenze > 1 && auftraege.size() > 1) prozesse.AddEnvironment("MAGICK_THREAD_LIMIT", "1");

  size_t naechster = 0;
  uint64_t belegt = 0;
  int linesDone = 0;
  int picturesDone = 0;
  std::vector<int> offenJeBild(bilder, 0);
  for (const Job& auftrag : auftraege) ++offenJeBild[auftrag.picture];
  const int lines = static_cast<int>(auftraege.size());

  auto melden = [&](size_t index, bool started, const LineOutcome& ausgang) {
    if (!fortschritt) return;
    const ConvertCall& call = auftraege[index].call;
    fortschritt({linesDone, lines, picturesDone, static_cast<int>(bilder), FileNameOf(call.output),
                 FileNameOf(call.input), started, !started && ausgang.errors.empty(), !ausgang.warning.empty()});
  };
  auto abschliessen = [&](size_t index, const LineOutcome& ausgang) {
    const Job& auftrag = auftraege[index];
    const std::string file = FileNameOf(auftrag.call.output);
    if (!ausgang.errors.empty()) {
      ++ergebnis.failed;
      ergebnis.messages.push_back({auftrag.line, file, ausgang.errors});
    } else {
      ++ergebnis.done;
      if (!ausgang.warning.empty()) ergebnis.warnings.push_back({auftrag.line, file, ausgang.warning});
    }
    ++linesDone;
    if (--offenJeBild[auftrag.picture] == 0) ++picturesDone;
    melden(index, false, ausgang);
  };

  while ((naechster < auftraege.size() || prozesse.Running() > 0) && !prozesse.Stopped()) {
    while (prozesse.Running() < grenze && naechster < auftraege.size() &&
           (prozesse.Running() == 0 || belegt + auftraege[naechster].bedarf <= memory)) {
      const size_t index = naechster++;
      Job& auftrag = auftraege[index];
      std::vector<std::string> argv = program;
      std::vector<std::string>& arguments = auftrag.call.arguments;
      arguments[auftrag.call.outputIndex] = AsOutputArgument(auftrag.vorlaeufig);
      argv.insert(argv.end(), arguments.begin(), arguments.end());
      if (const std::string reason = prozesse.Start(index, argv, InputFolder(auftrag.call.input));
          !reason.empty()) {
        abschliessen(index, {reason, ""});
        continue;
      }
      belegt += auftrag.bedarf;
      melden(index, true, {});
    }
    if (prozesse.Running() == 0) continue;

    const std::optional<ProcessEnd> ende = prozesse.WaitForOne();
    if (!ende) continue;
    const size_t index = ende->id;
    const LineOutcome ausgang = EndOf(*ende, auftraege[index]);
    belegt -= auftraege[index].bedarf;
    abschliessen(index, ausgang);
  }

  if (!prozesse.Stopped()) return;
  // Stopped: end what runs, and leave nothing half-written behind.
  const std::vector<size_t> beendet = prozesse.EndAll();
  for (const size_t index : beendet) Remove(auftraege[index].vorlaeufig);
  ergebnis.stopped = true;
  ergebnis.notDone = static_cast<int>(beendet.size() + (auftraege.size() - naechster));
}

}  // namespace

std::string ProgressText(const ScriptProgress& fortschritt) {
  return std::to_string(fortschritt.linesDone) + " / " + std::to_string(fortschritt.lines) + " " + fortschritt.file;
}

namespace {

std::string MitOrt(const ScriptMessage& message, std::string_view kind) {
  std::string text;
  if (message.line > 0) text = "line " + std::to_string(message.line);
  if (!message.file.empty()) text += (text.empty() ? "" : ", ") + message.file;
  if (!text.empty()) text += ": ";
  text += kind;
  for (char c : message.text) {
    text += c;
    if (c == '\n') text += "  ";
  }
  return text;
}

}  // namespace

std::string MessageText(const ScriptMessage& message) { return MitOrt(message, ""); }

std::string WarningText(const ScriptMessage& warning) { return MitOrt(warning, "warning: "); }

std::string SummaryText(const ScriptResult& ergebnis) {
  std::string text = std::to_string(ergebnis.done) + " done";
  if (!ergebnis.warnings.empty()) text += " (" + std::to_string(ergebnis.warnings.size()) + " with warnings)";
  text += ", " + std::to_string(ergebnis.failed) + " failed, " + std::to_string(ergebnis.skipped) +
          " skipped";
  if (ergebnis.stopped) text += ", " + std::to_string(ergebnis.notDone) + " not done: stopped";
  return text;
}

ScriptResult RunScript(const std::string& pfad, const RunScriptOptions& optionen,
                       const ScriptProgressCallback& fortschritt) {
  // From the start, so that a stop asked for at once is not lost.
  ProcessSet prozesse;
  ScriptResult ergebnis;
  std::string bytes;
  const std::string nativerPfad = NativePath(pfad);
  if (const std::string errors = ReadWholeFile(nativerPfad, bytes); !errors.empty()) {
    ergebnis.messages.push_back({0, pfad, errors});
    return ergebnis;
  }

  LineContext umfeld;
  umfeld.variable = EnvironmentVariable;
  umfeld.windowsPaths = WindowsPaths();
  std::string reason;
  // Relative names are the script's folder's, and no line reaches beyond it.
  umfeld.workingFolder = ScriptFolder(nativerPfad, reason);
  if (umfeld.workingFolder.empty()) {
    ergebnis.messages.push_back({0, pfad, "its folder cannot be read: " + reason});
    return ergebnis;
  }
  umfeld.gleicherOrdner = [&umfeld](const std::string& folder) { return SameFolder(folder, umfeld.workingFolder); };
  std::optional<std::string> schrift;
  umfeld.arialSubstitute = [&schrift]() {
    if (!schrift) schrift = FindArialSubstitute();
    return *schrift;
  };

  std::vector<Job> auftraege;
  bool noFont = false;
  const std::vector<std::string> zeilen = Zeilen(Decode(bytes, Codepage::Cp850));
  for (size_t i = 0; i < zeilen.size(); ++i) {
    const int nummer = static_cast<int>(i) + 1;
    ScriptLine befehl = ParseScriptLine(zeilen[i], umfeld);
    if (befehl.kind == ScriptLine::Kind::Refused) {
      ++ergebnis.skipped;
      ergebnis.messages.push_back({nummer, "", "not run: " + befehl.reason});
    } else if (befehl.kind == ScriptLine::Kind::Call) {
      noFont = noFont || befehl.call.noFont;
      auftraege.push_back({nummer, std::move(befehl.call), "", 0, 0});
    }
  }
  if (noFont) {
    ergebnis.hints.push_back(
        "no Arial-compatible font found (package fonts-liberation): the copyright is drawn in ImageMagick's "
        "default font");
  }

  // Before anything is written: the earlier conversion in this folder ends first.
  const ScriptLock sperre =
      LockScriptFolder(nativerPfad, optionen.lockFolder, [&prozesse] { return prozesse.Stopped(); });
  if (sperre.state == ScriptLock::State::Held) {
    RemoveTemporaries(sperre.folder);
  } else if (sperre.state == ScriptLock::State::NoLock) {
    ergebnis.hints.push_back("an earlier conversion in this folder is not stopped: " + sperre.reason);
  } else if (sperre.state == ScriptLock::State::NotEnded) {
    ergebnis.failed += static_cast<int>(auftraege.size());
    ergebnis.messages.push_back({0, "", sperre.reason});
    return ergebnis;
  }

  if (!auftraege.empty() && !prozesse.Stopped()) {
    const std::vector<std::string> program = ImageMagickCommandLine(optionen);
    if (program.empty()) {
      ergebnis.failed += static_cast<int>(auftraege.size());
      ergebnis.messages.push_back({0, "", NoImageMagick()});
    } else {
      // What each picture is, read from its header once: the hints and the memory follow from it.
      std::map<std::string, std::pair<size_t, std::optional<PictureSize>>> bilder;
      const std::string lauf = LaufMarke();
      for (Job& auftrag : auftraege) {
        auto [eintrag, neu] = bilder.try_emplace(auftrag.call.input, bilder.size(), std::nullopt);
        if (neu) eintrag->second.second = ReadJpegSize(auftrag.call.input);
        auftrag.picture = eintrag->second.first;
        const std::optional<PictureSize>& groesse = eintrag->second.second;
        auftrag.bedarf =
            groesse ? MemoryNeed(AddDecoderHint(auftrag.call, *groesse)) : MemoryNeedUnknown();
        auftrag.vorlaeufig = TemporaryName(auftrag.call.output, auftrag.line, lauf);
      }
      const unsigned grenze = optionen.concurrency > 0 ? optionen.concurrency : ProcessorCount();
      const uint64_t memory = optionen.memory > 0 ? optionen.memory : HalfOfPhysicalMemory();
      Execute(auftraege, bilder.size(), program, grenze, memory, prozesse, fortschritt, ergebnis);
    }
  }
  if (prozesse.Stopped() && !ergebnis.stopped) {
    ergebnis.stopped = true;
    ergebnis.notDone = static_cast<int>(auftraege.size()) - ergebnis.done - ergebnis.failed;
  }
  ergebnis.signal = prozesse.Signal();
  for (std::vector<ScriptMessage>* liste : {&ergebnis.messages, &ergebnis.warnings}) {
    std::stable_sort(liste->begin(), liste->end(),
                     [](const ScriptMessage& a, const ScriptMessage& b) { return a.line < b.line; });
  }
  return ergebnis;
}

}  // namespace quillmora
