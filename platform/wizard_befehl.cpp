#include "platform/wizard_befehl.h"

#include <algorithm>
#include <cctype>

namespace quillmora {
namespace {

struct Option {
  std::string_view name;
  int werte;
};

// The options the gallery writer uses, and a few harmless ones a hand-edited script may add. Nothing here reads
// or writes a file other than the line's own two (that is why "-profile", "-write" and the like are missing).
constexpr Option kOptionen[] = {
    {"-size", 1},    {"-resize", 1},    {"-thumbnail", 1}, {"+profile", 1},         {"-strip", 0},
    {"-font", 1},    {"-pointsize", 1}, {"-draw", 1},      {"-auto-orient", 0},     {"-define", 1},
    {"-quality", 1}, {"-interlace", 1}, {"-unsharp", 1},   {"-sampling-factor", 1},
};

bool IstLeerraum(char c) { return c == ' ' || c == '\t'; }

bool GleichOhneFall(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool EndetOhneFall(std::string_view text, std::string_view ende) {
  return text.size() >= ende.size() && GleichOhneFall(text.substr(text.size() - ende.size()), ende);
}

WizardBefehl Abgelehnt(std::string grund) {
  WizardBefehl befehl;
  befehl.art = WizardBefehl::Art::Abgelehnt;
  befehl.grund = std::move(grund);
  return befehl;
}

// A batch file's "%" expansion: "%%" is one "%", %1..%9 and %* are the (absent) arguments, %NAME% is the
// variable or nothing, and a "%" without a closing one disappears.
std::string ProzentErsetzen(std::string_view zeile, const BefehlsUmfeld& umfeld) {
  std::string ergebnis;
  size_t i = 0;
  while (i < zeile.size()) {
    if (zeile[i] != '%') {
      ergebnis += zeile[i++];
      continue;
    }
    if (i + 1 >= zeile.size()) break;  // a lone "%" at the end
    const char naechstes = zeile[i + 1];
    if (naechstes == '%') {
      ergebnis += '%';
      i += 2;
    } else if (std::isdigit(static_cast<unsigned char>(naechstes)) || naechstes == '*') {
      i += 2;  // the script is started without arguments
    } else {
      const size_t ende = zeile.find('%', i + 1);
      if (ende == std::string_view::npos) {
        ++i;
        continue;
      }
      const std::string name(zeile.substr(i + 1, ende - i - 1));
      if (umfeld.variable) {
        if (std::optional<std::string> wert = umfeld.variable(name)) ergebnis += *wert;
      }
      i = ende + 1;
    }
  }
  return ergebnis;
}

// The interpreter's own special characters outside double quotes: "^" escapes the next one; "&", "|", "<" and
// ">" would chain or redirect, which the runner does not do. Returns nullopt with the reason for those.
std::optional<std::string> SonderzeichenAufloesen(std::string_view zeile, std::string& grund) {
  std::string ergebnis;
  bool inAnfuehrung = false;
  for (size_t i = 0; i < zeile.size(); ++i) {
    const char c = zeile[i];
    if (c == '"') inAnfuehrung = !inAnfuehrung;
    if (!inAnfuehrung) {
      if (c == '^') {
        if (i + 1 < zeile.size()) ergebnis += zeile[++i];
        continue;
      }
      if (c == '&' || c == '|' || c == '<' || c == '>') {
        grund = std::string("chained command or redirection (") + c + ") is not run";
        return std::nullopt;
      }
    }
    ergebnis += c;
  }
  return ergebnis;
}

// CommandLineToArgvW: the program name ends at whitespace outside quotes, with no escapes; then 2n backslashes
// and a quote give n backslashes and toggle quoting, 2n+1 give n and a literal quote, other backslashes are
// literal, and "" inside quotes is a literal quote.
std::vector<std::string> Zerlegen(std::string_view zeile) {
  std::vector<std::string> argumente;
  size_t i = 0;
  std::string programm;
  bool inAnfuehrung = false;
  for (; i < zeile.size() && (inAnfuehrung || !IstLeerraum(zeile[i])); ++i) {
    if (zeile[i] == '"') {
      inAnfuehrung = !inAnfuehrung;
    } else {
      programm += zeile[i];
    }
  }
  argumente.push_back(programm);

  while (true) {
    while (i < zeile.size() && IstLeerraum(zeile[i])) ++i;
    if (i >= zeile.size()) break;
    std::string argument;
    inAnfuehrung = false;
    while (i < zeile.size() && (inAnfuehrung || !IstLeerraum(zeile[i]))) {
      size_t striche = 0;
      while (i < zeile.size() && zeile[i] == '\\') {
        ++striche;
        ++i;
      }
      if (i < zeile.size() && zeile[i] == '"') {
        argument.append(striche / 2, '\\');
        if (striche % 2 == 1) {
          argument += '"';
        } else if (inAnfuehrung && i + 1 < zeile.size() && zeile[i + 1] == '"') {
          argument += '"';
          ++i;
        } else {
          inAnfuehrung = !inAnfuehrung;
        }
        ++i;
      } else {
        argument.append(striche, '\\');
        if (i < zeile.size() && (inAnfuehrung || !IstLeerraum(zeile[i]))) argument += zeile[i++];
      }
    }
    argumente.push_back(std::move(argument));
  }
  return argumente;
}

// The draw text the writer uses is "fill COLOUR" and "text X,Y 'TEXT'" and nothing else; other primitives
// (image, for one) would read files. The text keeps ImageMagick's own escapes.
bool ZeichnungVerstanden(std::string_view mvg, std::string& grund) {
  size_t i = 0;
  auto wort = [&]() {
    while (i < mvg.size() && std::isspace(static_cast<unsigned char>(mvg[i]))) ++i;
    const size_t anfang = i;
    while (i < mvg.size() && !std::isspace(static_cast<unsigned char>(mvg[i]))) ++i;
    return mvg.substr(anfang, i - anfang);
  };
  auto nurAus = [](std::string_view text, std::string_view erlaubt) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [&](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || erlaubt.find(c) != std::string_view::npos;
    });
  };
  while (true) {
    const std::string_view primitiv = wort();
    if (primitiv.empty()) return true;
    if (primitiv == "fill") {
      if (!nurAus(wort(), "#(),.%")) break;
    } else if (primitiv == "text") {
      const std::string_view ort = wort();
      if (!nurAus(ort, ",.-+") || ort.find(',') == std::string_view::npos) break;
      while (i < mvg.size() && std::isspace(static_cast<unsigned char>(mvg[i]))) ++i;
      if (i >= mvg.size() || (mvg[i] != '\'' && mvg[i] != '"')) break;
      const char zeichen = mvg[i++];
      if (i < mvg.size() && mvg[i] == '@') break;  // "@file" would read the text from a file
      while (i < mvg.size() && mvg[i] != zeichen) i += mvg[i] == '\\' ? 2 : 1;
      if (i >= mvg.size()) break;
      ++i;
    } else {
      grund = "draw primitive \"" + std::string(primitiv) + "\" is not run";
      return false;
    }
  }
  grund = "draw text not understood: " + std::string(mvg);
  return false;
}

// A Windows path: "\\server\share\x", "C:\x", "C:x" and "\x" are the system's to resolve and stay; a relative one
// is read against the working folder, which also keeps "msl:x" from being read as ImageMagick's "format:" prefix.
std::string AlsWindowsDatei(std::string argument, const BefehlsUmfeld& umfeld) {
  std::replace(argument.begin(), argument.end(), '/', '\\');
  const bool laufwerk =
      argument.size() >= 2 && argument[1] == ':' && std::isalpha(static_cast<unsigned char>(argument[0]));
  if (laufwerk || argument.starts_with('\\')) return argument;
  std::string ordner = umfeld.arbeitsordner;
  if (!ordner.ends_with('\\') && !ordner.ends_with('/')) ordner += '\\';
  return ordner + argument;
}

std::string AlsDatei(std::string argument, const BefehlsUmfeld& umfeld) {
  if (umfeld.windowsPfade) return AlsWindowsDatei(std::move(argument), umfeld);
  std::replace(argument.begin(), argument.end(), '\\', '/');
  if (argument.starts_with('/')) return argument;
  // Absolute, so that a folder called "msl:x" cannot be read as ImageMagick's "format:" prefix.
  std::string ordner = umfeld.arbeitsordner;
  if (!ordner.ends_with('/')) ordner += '/';
  return ordner + argument;
}

}  // namespace

std::string AlsAusgabeArgument(std::string_view datei) {
  std::string ergebnis;
  for (char c : datei) {
    if (c == '%') ergebnis += '%';  // "%%" is a plain "%" to ImageMagick
    ergebnis += c;
  }
  return ergebnis;
}

WizardBefehl WizardBefehlLesen(std::string_view zeile, const BefehlsUmfeld& umfeld) {
  const std::string erweitert = ProzentErsetzen(zeile, umfeld);
  std::string_view rest = erweitert;
  while (!rest.empty() && IstLeerraum(rest.front())) rest.remove_prefix(1);
  if (rest.starts_with('@')) rest.remove_prefix(1);  // "@" only silences the echo
  while (!rest.empty() && IstLeerraum(rest.front())) rest.remove_prefix(1);
  if (rest.empty()) return {};

  std::string grund;
  const std::optional<std::string> befehlszeile = SonderzeichenAufloesen(rest, grund);
  if (!befehlszeile) return Abgelehnt(grund);
  const std::vector<std::string> argumente = Zerlegen(*befehlszeile);

  const std::string& programm = argumente.front();
  if (!GleichOhneFall(programm, KonverterProgramm) &&
      !GleichOhneFall(programm, std::string(KonverterProgramm) + ".exe")) {
    return Abgelehnt("not a convert command: " + programm);
  }

  WizardBefehl befehl;
  befehl.art = WizardBefehl::Art::Aufruf;
  KonverterAufruf& aufruf = befehl.aufruf;
  std::vector<std::string> dateien;
  for (size_t i = 1; i < argumente.size(); ++i) {
    const std::string& argument = argumente[i];
    if (!argument.starts_with('-') && !argument.starts_with('+')) {
      if (argument.empty()) return Abgelehnt("empty file name");
      dateien.push_back(AlsDatei(argument, umfeld));
      if (dateien.size() == 1) {
        aufruf.eingabe = dateien.back();
        aufruf.eingabeIndex = aufruf.argumente.size();
        aufruf.argumente.push_back(aufruf.eingabe);
      } else if (dateien.size() == 2) {
        aufruf.ausgabe = dateien.back();
        aufruf.ausgabeIndex = aufruf.argumente.size();
        aufruf.argumente.push_back(AlsAusgabeArgument(aufruf.ausgabe));
      } else {
        return Abgelehnt("more than one input and one output file: " + argument);
      }
      continue;
    }
    const auto option =
        std::find_if(std::begin(kOptionen), std::end(kOptionen), [&](const Option& o) { return o.name == argument; });
    if (option == std::end(kOptionen)) return Abgelehnt("unknown option " + argument);
    if (i + option->werte >= argumente.size()) return Abgelehnt("option " + argument + " lacks its value");
    if (option->werte == 0) {
      aufruf.argumente.push_back(argument);
      continue;
    }
    std::string wert = argumente[++i];
    if (option->name == "-font") {
      std::string schraeg = wert;
      std::replace(schraeg.begin(), schraeg.end(), '\\', '/');
      if (!umfeld.windowsPfade) wert = schraeg;
      if (EndetOhneFall(schraeg, "/Fonts/arial.ttf")) {
        // %SystemRoot% is rarely defined outside Windows, so whatever came before does not matter there; on
        // Windows the line's own path stays when the system has Arial.
        const std::string ersatz = umfeld.arialErsatz ? umfeld.arialErsatz() : "";
        if (!umfeld.windowsPfade || ersatz.empty()) wert = ersatz;
        if (wert.empty()) {
          aufruf.ohneSchrift = true;
          continue;
        }
      }
    } else if (option->name == "-draw" && !ZeichnungVerstanden(wert, grund)) {
      return Abgelehnt(grund);
    }
    aufruf.argumente.push_back(argument);
    aufruf.argumente.push_back(std::move(wert));
  }
  if (dateien.empty()) return Abgelehnt("no input file");
  if (dateien.size() < 2) return Abgelehnt("no output file");
  return befehl;
}

}  // namespace quillmora
