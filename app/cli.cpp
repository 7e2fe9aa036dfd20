/*
 * Runs the command line: `CliAusfuehren` reads the first argument and hands "gallery" and
 * "overview" to their own functions, while "run-script", "--help" and "--version" are handled in
 * place. Both commands split the rest of the line with `Zerlegen`, and `Galerie` builds
 * `GalerieFelder` from it, picks one of three script starters, holds the folder through
 * `GalerieBesitz` and then calls `GalerieLauf`. `Melden` prints the run's warnings and errors.
 * Exit statuses are 0 for success, 1 for a failed step or a superseded run, and 2 for a usage or
 * settings error.
 */
#include "app/cli.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "gallery/galerie_lauf.h"
#include "overview/uebersicht_lauf.h"
#include "platform/galerie_besitz.h"
#include "platform/pfad.h"
#include "platform/real_file_system.h"
#include "platform/script_starts.h"
#include "text/escape_controls.h"
#include "text/versions_text.h"
#if defined(QUILLMORA_WITH_QT) && !defined(_WIN32)
#include "app/progress/run_script_mit_fenster.h"
#endif

namespace quillmora {
namespace {

// Printed after every usage error and by --help, so the option list here is the one users see.
constexpr const char* kHilfe =
    "Usage:\n"
    "  quillmora [FOLDER]                 open the main window (showing FOLDER, an existing folder)\n"
    "  quillmora gallery FOLDER [options] make a gallery of FOLDER's *.jpg pictures (what \"Start\" does)\n"
    "      --title TEXT       page title (default \"Meine Bilder\")\n"
    "      --columns TEXT     thumbnails per row (default 5)\n"
    "      --width TEXT       picture width in pixels (default 640)\n"
    "      --ratio 4:3|3:2    picture ratio (default 4:3)\n"
    "      --resize           resize the pictures to the width (\"Anpassen\")\n"
    "      --copyright TEXT   stamp this text onto the pictures\n"
    "      --no-convert       write the pages and the script, but do not run the conversion\n"
    "      --no-wait          start the conversion and return at once, as the window does\n"
    "  quillmora overview FOLDER [--title TEXT]\n"
    "                                     link every subfolder's gallery on one page (what \"Uebersicht\" does)\n"
    "  quillmora --help | --version\n";

// Every usage error goes through here: the escaped message, then the whole usage text on stderr,
// then status 2.
int Nutzungsfehler(const std::string& text) {
  std::fprintf(stderr, "quillmora: %s\n%s", EscapeControls(text).c_str(), kHilfe);
  return 2;
}

// The command line's own names for the window's fields.
std::string Option(const std::string& feld) {
  if (feld == "Spalten") return "--columns";
  if (feld == "Bildbreite") return "--width";
  if (feld == "CopyrightTxt") return "--copyright";
  if (feld == "Verzeichnis") return "FOLDER";
  // A field with no option of its own, such as Seitentitel, is shown under its field name.
  return feld;
}

// The text that follows the quoted value in the settings error line; for example, ZuKlein with
// mindestens 1 gives "is below 1".
std::string Grund(const Einstellungsfehler& fehler) {
  using G = Einstellungsfehler::Grund;
  switch (fehler.grund) {
    case G::KeineZahl: return "is not a number";
    case G::ZuGross: return "is not between -32768 and 32767";
    case G::ZuKlein: return "is below " + std::to_string(fehler.mindestens);
    case G::Anfuehrungszeichen: return "must not contain a double quote (\")";
    case G::NichtDarstellbar: return "holds characters the conversion script cannot write (code page 850)";
    case G::Steuerzeichen: return "must not contain control characters (line breaks, tabs and the like)";
    case G::Vorzeichen: return "must not begin with - or + (the conversion would read it as an option)";
    case G::Punktteil: return "holds . or .. as a folder part (name the folder without them)";
    case G::Leer: return "is empty";
  }
  // Reached only for a value outside the listed reasons.
  return "";
}

// Warnings come before errors, and both are escaped so a line break in a file name cannot split a
// message. Warnings alone leave the status at 0 as long as Erfolgreich holds.
int Melden(const Bericht& bericht) {
  for (const std::string& warnung : bericht.warnungen)
    std::fprintf(stderr, "quillmora: warning: %s\n", EscapeControls(warnung).c_str());
  for (const std::string& fehler : bericht.fehler)
    std::fprintf(stderr, "quillmora: %s\n", EscapeControls(fehler).c_str());
  return bericht.Erfolgreich() ? 0 : 1;
}

// Takes the options and the one folder; "--name value" and "--name=value" both work, "--" ends the options.
struct Argumente {
  // Every argument that is not an option; the splitter accepts exactly one.
  std::vector<std::string> ordner;
  // Options in the order given, with nullopt for flags; repeats are kept, so the last one wins in
  // the callers' loops.
  std::vector<std::pair<std::string, std::optional<std::string>>> optionen;
};

// Starts at argv[2] because argv[1] is the command, and returns an error text or nullopt. For
// example, "gallery Bilder --width=800 --title X" gives ordner {"Bilder"} and optionen
// {("--width","800"),("--title","X")}. A single-dash word such as "-x" counts as a folder.
std::optional<std::string> Zerlegen(int argc, char** argv, const std::vector<std::string>& mitWert,
                                    const std::vector<std::string>& ohneWert, Argumente& args) {
  bool nurOrdner = false;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    if (nurOrdner || !arg.starts_with("--")) {
      args.ordner.push_back(arg);
      continue;
    }
    if (arg == "--") {
      nurOrdner = true;
      continue;
    }
    std::optional<std::string> wert;
    // The split is at the first '=', so "--title=a=b" gives the value "a=b".
    if (const size_t gleich = arg.find('='); gleich != std::string::npos) {
      wert = arg.substr(gleich + 1);
      arg.resize(gleich);
    }
    if (std::find(mitWert.begin(), mitWert.end(), arg) != mitWert.end()) {
      if (!wert) {
        if (i + 1 >= argc) return arg + " needs a value";
        // The next argument is taken as it stands, so "--title --resize" gives the title
        // "--resize".
        wert = argv[++i];
      }
    } else if (std::find(ohneWert.begin(), ohneWert.end(), arg) != ohneWert.end()) {
      if (wert) return arg + " takes no value";
    } else {
      return "unknown option " + arg;
    }
    args.optionen.emplace_back(arg, wert);
  }
  // Checked after the loop, so a missing or extra folder is reported only after all the options
  // parsed.
  if (args.ordner.size() != 1) return args.ordner.empty() ? "FOLDER is missing" : "give one FOLDER only";
  return std::nullopt;
}

// The script may name only the folder itself, so "." and ".." are resolved here, where the working folder is known
// (`gallery .`, `gallery ../Bilder`); other folder texts stay as given.
std::string OhnePunktteile(const std::string& ordner) {
  namespace fs = std::filesystem;
  // The bytes are read as UTF-8 so that non-ASCII folder names survive the round trip through
  // std::filesystem.
  const fs::path pfad(std::u8string(ordner.begin(), ordner.end()));
  const auto punkt = [](const fs::path& teil) { return teil == "." || teil == ".."; };
  if (std::none_of(pfad.begin(), pfad.end(), punkt)) return ordner;
  std::error_code fehler;
  fs::path normal = fs::absolute(pfad, fehler).lexically_normal();
  if (fehler) return ordner;
  // For example, "." in /home/a becomes "/home/a/." and then normalizes to "/home/a/", whose empty
  // filename is dropped to give "/home/a". A root such as "/" is kept.
  if (!normal.has_filename() && normal != normal.root_path()) normal = normal.parent_path();
  const std::u8string text = normal.u8string();
  return std::string(text.begin(), text.end());
}

// Checks the options first; a bad --ratio returns 2 before anything is written.
int Galerie(int argc, char** argv) {
  Argumente args;
  if (auto fehler = Zerlegen(argc, argv, {"--title", "--columns", "--width", "--ratio", "--copyright"},
                             {"--resize", "--no-convert", "--no-wait"}, args)) {
    return Nutzungsfehler(*fehler);
  }
  GalerieFelder felder;
  felder.Verzeichnis = OhnePunktteile(args.ordner[0]);
  // --no-convert wins over --no-wait whatever their order, because --no-wait changes only Warten.
  enum class Umwandlung { Warten, NichtWarten, Keine } umwandlung = Umwandlung::Warten;
  for (const auto& [name, wert] : args.optionen) {
    if (name == "--title") felder.Seitentitel = *wert;
    if (name == "--columns") felder.Spalten = *wert;
    if (name == "--width") felder.Bildbreite = *wert;
    if (name == "--copyright") felder.CopyrightTxt = *wert;
    if (name == "--resize") felder.Anpassen = true;
    if (name == "--no-convert") umwandlung = Umwandlung::Keine;
    if (name == "--no-wait" && umwandlung == Umwandlung::Warten) umwandlung = Umwandlung::NichtWarten;
    if (name == "--ratio") {
      if (*wert != "4:3" && *wert != "3:2") return Nutzungsfehler("--ratio: '" + *wert + "' is neither 4:3 nor 3:2");
      felder.Option43 = *wert == "4:3";
    }
  }

  RealFileSystem fs;
  NoStart keiner;
  DetachedRunnerStarter abgetrennt(OwnExecutable());
  WaitingRunner wartend;
  // All three starters live on this stack frame and the reference picks one, so the chosen starter
  // outlives GalerieLauf.
  ScriptStarter& starter = umwandlung == Umwandlung::Keine         ? static_cast<ScriptStarter&>(keiner)
                           : umwandlung == Umwandlung::NichtWarten ? static_cast<ScriptStarter&>(abgetrennt)
                                                                   : static_cast<ScriptStarter&>(wartend);
  // The folder is this run's from its first write to its last picture; an earlier run there stops first.
  GalerieBesitz besitz(felder.Verzeichnis);
  // A folder that cannot be taken ends the run with 1 before GalerieLauf writes anything.
  if (!besitz.Fehler().empty()) {
    std::fprintf(stderr, "quillmora: %s: %s\n", EscapeControls(NativerPfad(felder.Verzeichnis)).c_str(),
                 EscapeControls(besitz.Fehler()).c_str());
    return 1;
  }
  Bilderliste liste;
  GalerieErgebnis ergebnis = GalerieLauf(fs, starter, felder, liste);
  // A run superseded by a newer one reports only that, with status 1, even when its settings were
  // wrong.
  if (const std::string verdraengt = GalerieBesitz::StoppPruefen(); !verdraengt.empty()) {
    std::fprintf(stderr, "quillmora: %s: %s\n", EscapeControls(NativerPfad(felder.Verzeichnis)).c_str(),
                 verdraengt.c_str());
    return 1;
  }
  // Settings errors print in the form "--columns: 'abc' is not a number (field Spalten)".
  if (const auto& fehler = ergebnis.einstellungsfehler) {
    std::fprintf(stderr, "quillmora: %s: '%s' %s (field %s)\n", Option(fehler->feld).c_str(),
                 EscapeControls(fehler->text).c_str(), Grund(*fehler).c_str(), fehler->feld.c_str());
    return 2;
  }
  // Only the waiting runner collects the conversion's own messages; with the other starters there
  // is nothing to add.
  if (umwandlung == Umwandlung::Warten) {
    for (const std::string& fehler : wartend.Fehler()) ergebnis.bericht.fehler.push_back(fehler);
    for (const std::string& warnung : wartend.Warnungen()) ergebnis.bericht.warnungen.push_back(warnung);
  }
  const int status = Melden(ergebnis.bericht);
  // The page path goes to stdout, apart from the messages on stderr; it is joined with a backslash
  // and then passed through NativerPfad.
  std::printf("%s\n", EscapeControls(NativerPfad(felder.Verzeichnis + "\\index.htm")).c_str());
  return status;
}

// --title is the only option accepted here, so the loop takes the last title given, and "Meine
// Bilder" applies without one.
int Uebersicht(int argc, char** argv) {
  Argumente args;
  if (auto fehler = Zerlegen(argc, argv, {"--title"}, {}, args)) return Nutzungsfehler(*fehler);
  std::string titel = "Meine Bilder";
  for (const auto& [name, wert] : args.optionen) titel = *wert;
  RealFileSystem fs;
  const int status = Melden(UebersichtLauf(fs, titel, args.ordner[0]));
  std::printf("%s\n", EscapeControls(NativerPfad(args.ordner[0] + "\\index.htm")).c_str());
  return status;
}

}  // namespace

const char* Hilfe() { return kHilfe; }

// True only for a single argument that names an existing directory and is not one of the command
// words.
bool NurOrdner(int argc, char** argv) {
  if (argc != 2) return false;
  const std::string arg = argv[1];
  // A command wins over a folder of the same name in the working folder.
  for (const char* befehl : {"gallery", "overview", "run-script", "help", "-h", "--help", "--version"}) {
    if (arg == befehl) return false;
  }
  std::error_code fehler;
  // The error_code overload makes a missing or unreadable path give false instead of throwing.
  return std::filesystem::is_directory(arg, fehler);
}

// With no argument, befehl is empty and the result is the "no command given" usage error.
int CliAusfuehren(int argc, char** argv) {
  const std::string befehl = argc > 1 ? argv[1] : "";
  if (befehl == "--help" || befehl == "-h" || befehl == "help") {
    std::printf("QuillMora %d.%d.%d: static HTML photo galleries.\n%s", Version::kMajor, Version::kMinor,
                Version::kRevision, kHilfe);
    return 0;
  }
  if (befehl == "--version") {
    std::printf("QuillMora %d.%d.%d\n%s\n", Version::kMajor, Version::kMinor, Version::kRevision,
                VersionsText().c_str());
    return 0;
  }
  if (befehl == "gallery") return Galerie(argc, argv);
  if (befehl == "overview") return Uebersicht(argc, argv);
  if (befehl == "run-script") {
    // Exactly one argument after run-script, the script's path.
    if (argc != 3) return Nutzungsfehler("run-script takes the script's path");
#if defined(QUILLMORA_WITH_QT) && !defined(_WIN32)
    return RunScriptMitFenster(argv[2]);  // its own progress window where there is a display
#else
    return RunScriptCommand(argv[2]);
#endif
  }
  if (befehl.empty()) return Nutzungsfehler("no command given");
  // A single unknown word may be meant as the FOLDER of "quillmora [FOLDER]", so the message names
  // both readings.
  if (argc == 2) return Nutzungsfehler("'" + befehl + "' is neither a command nor a folder");
  return Nutzungsfehler("unknown command " + befehl);
}

}  // namespace quillmora
