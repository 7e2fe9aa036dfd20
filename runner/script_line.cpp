#include "runner/script_line.h"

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

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool EndsIgnoringCase(std::string_view text, std::string_view ende) {
  return text.size() >= ende.size() && EqualIgnoringCase(text.substr(text.size() - ende.size()), ende);
}

ScriptLine Refused(std::string reason) {
  ScriptLine befehl;
  befehl.kind = ScriptLine::Kind::Refused;
  befehl.reason = std::move(reason);
  return befehl;
}

// A batch file's "%" expansion, of the two forms the gallery writer uses: "%%" is one "%", and %SystemRoot% the
// Windows folder (in the font path). Any other "%" (a variable, an argument, a lone one) could put text of
// the environment into a file name; such a line is refused, with the reason in `reason`.
std::optional<std::string> ExpandPercent(std::string_view zeile, const LineContext& umfeld, std::string& reason) {
  constexpr std::string_view kErlaubt = "%SystemRoot%";
  std::string ergebnis;
  size_t i = 0;
  while (i < zeile.size()) {
    if (zeile[i] != '%') {
      ergebnis += zeile[i++];
    } else if (zeile.substr(i).starts_with("%%")) {
      ergebnis += '%';
      i += 2;
    } else if (EqualIgnoringCase(zeile.substr(i, kErlaubt.size()), kErlaubt)) {
      if (umfeld.variable) ergebnis += umfeld.variable("SystemRoot").value_or("");
      i += kErlaubt.size();
    } else {
      const size_t ende = zeile.find('%', i + 1);
      const char naechstes = i + 1 < zeile.size() ? zeile[i + 1] : ' ';
      if (std::isdigit(static_cast<unsigned char>(naechstes)) || naechstes == '*') {
        reason = "argument %" + std::string(1, naechstes) + " is not run";
        return std::nullopt;
      }
      reason = ende == std::string_view::npos
                  ? "a single % is not run (the script writes %%): " + std::string(zeile.substr(i))
                  : "variable " + std::string(zeile.substr(i, ende - i + 1)) + " is not run";
      return std::nullopt;
    }
  }
  return ergebnis;
}

// The interpreter's own special characters outside double quotes: "^" escapes the next one; "&", "|", "<" and
// ">" would chain or redirect, which the runner does not do. Returns nullopt with the reason for those.
std::optional<std::string> ResolveSpecialCharacters(std::string_view zeile, std::string& reason) {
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
        reason = std::string("chained command or redirection (") + c + ") is not run";
        return std::nullopt;
      }
    }
    ergebnis += c;
  }
  return ergebnis;
}

// One argument as the C runtime reads it, and whether its quotes were plain: none at all, or one pair around the
// whole of it. Anything else ("a"b"c", \", "" inside quotes) makes the C runtime join or drop quotes, and a line
// whose text means something else than it shows is refused rather than read.
struct QuoteArgument {
  std::string text;
  bool schlicht = true;
};

// CommandLineToArgvW: the program name ends at whitespace outside quotes, with no escapes; then 2n backslashes
// and a quote give n backslashes and toggle quoting, 2n+1 give n and a literal quote, other backslashes are
// literal, and "" inside quotes is a literal quote.
std::vector<QuoteArgument> SplitArguments(std::string_view zeile) {
  std::vector<QuoteArgument> arguments;
  const auto schlicht = [](std::string_view roh) {
    const size_t anzahl = static_cast<size_t>(std::count(roh.begin(), roh.end(), '"'));
    return anzahl == 0 ||
           (anzahl == 2 && roh.size() >= 2 && roh.front() == '"' && roh.back() == '"' && !roh.ends_with("\\\""));
  };
  size_t i = 0;
  std::string programm;
  bool inAnfuehrung = false;
  for (; i < zeile.size() && (inAnfuehrung || !IsBlank(zeile[i])); ++i) {
    if (zeile[i] == '"') {
      inAnfuehrung = !inAnfuehrung;
    } else {
      programm += zeile[i];
    }
  }
  arguments.push_back({programm, schlicht(zeile.substr(0, i))});

  while (true) {
    while (i < zeile.size() && IsBlank(zeile[i])) ++i;
    if (i >= zeile.size()) break;
    const size_t anfang = i;
    std::string argument;
    inAnfuehrung = false;
    while (i < zeile.size() && (inAnfuehrung || !IsBlank(zeile[i]))) {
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
        if (i < zeile.size() && (inAnfuehrung || !IsBlank(zeile[i]))) argument += zeile[i++];
      }
    }
    arguments.push_back({std::move(argument), schlicht(zeile.substr(anfang, i - anfang))});
  }
  return arguments;
}

// The draw text the writer uses is "fill COLOUR" and "text X,Y 'TEXT'" and nothing else; other primitives
// (image, for one) would read files. The text keeps ImageMagick's own escapes.
bool DrawingUnderstood(std::string_view mvg, std::string& reason) {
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
      reason = "draw primitive \"" + std::string(primitiv) + "\" is not run";
      return false;
    }
  }
  reason = "draw text not understood: " + std::string(mvg);
  return false;
}

// Where a file of a line lies: its folder (empty for a bare name) and its name, "\" and "/" both separating.
// Separators doubled or at the end of the folder count once, as the file system reads them.
std::pair<std::string, std::string> FolderAndName(const std::string& datei, const LineContext& umfeld) {
  const char trenner = umfeld.windowsPaths ? '\\' : '/';
  std::string pfad = datei;
  std::replace(pfad.begin(), pfad.end(), umfeld.windowsPaths ? '/' : '\\', trenner);
  const size_t letzter = pfad.rfind(trenner);
  if (letzter == std::string::npos) return {"", pfad};
  std::string ordner = pfad.substr(0, letzter);
  while (ordner.size() > 1 && ordner.back() == trenner) ordner.pop_back();
  // "C:" alone is a drive's current folder; "C:\" its root.
  if (ordner.empty() || (umfeld.windowsPaths && ordner.size() == 2 && ordner[1] == ':')) ordner += trenner;
  return {ordner, pfad.substr(letzter + 1)};
}

// A file of the script's own folder, named there; nullopt with the reason for any other.
std::optional<std::string> InScriptFolder(const std::string& datei, const LineContext& umfeld, std::string& reason) {
  const auto [ordner, name] = FolderAndName(datei, umfeld);
  const char trenner = umfeld.windowsPaths ? '\\' : '/';
  bool klettert = name == "." || name == "..";
  for (size_t anfang = 0; anfang <= ordner.size();) {
    const size_t ende = std::min(ordner.find(trenner, anfang), ordner.size());
    const std::string_view teil = std::string_view(ordner).substr(anfang, ende - anfang);
    klettert = klettert || teil == "." || teil == "..";
    anfang = ende + 1;
  }
  if (klettert) {
    reason = "climbs out of the script's folder: " + datei;
    return std::nullopt;
  }
  if (name.empty()) {
    reason = "no file name: " + datei;
    return std::nullopt;
  }
  // On Windows ":" in a name would write a file's hidden stream, or another drive.
  if (umfeld.windowsPaths && name.find(':') != std::string::npos) {
    reason = "not a file name: " + datei;
    return std::nullopt;
  }
  // A relative folder is the command interpreter's: the current folder's (a gallery of a relative folder text).
  if (!ordner.empty()) {
    const bool gleich = umfeld.gleicherOrdner ? umfeld.gleicherOrdner(ordner) : ordner == umfeld.workingFolder;
    if (!gleich) {
      reason = "not in the script's folder: " + datei;
      return std::nullopt;
    }
  }
  std::string skriptOrdner = umfeld.workingFolder;
  if (!skriptOrdner.ends_with(trenner)) skriptOrdner += trenner;
  return skriptOrdner + name;
}

std::string NameOf(const std::string& pfad, const LineContext& umfeld) {
  return pfad.substr(pfad.rfind(umfeld.windowsPaths ? '\\' : '/') + 1);
}

// The gallery's derived names of a picture: every "." replaced by "_t.", "_a." or "_c.".
bool IsDerived(std::string_view bild, std::string_view output) {
  for (const std::string_view zusatz : {"_t.", "_a.", "_c."}) {
    std::string abgeleitet;
    for (const char c : bild) {
      if (c == '.') {
        abgeleitet += zusatz;
      } else {
        abgeleitet += c;
      }
    }
    if (abgeleitet == output) return true;
  }
  return false;
}

}  // namespace

std::string AsOutputArgument(std::string_view datei) {
  std::string ergebnis;
  for (char c : datei) {
    if (c == '%') ergebnis += '%';  // "%%" is a plain "%" to ImageMagick
    ergebnis += c;
  }
  return ergebnis;
}

ScriptLine ParseScriptLine(std::string_view zeile, const LineContext& umfeld) {
  std::string reason;
  const std::optional<std::string> erweitert = ExpandPercent(zeile, umfeld, reason);
  if (!erweitert) return Refused(reason);
  std::string_view rest = *erweitert;
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  if (rest.starts_with('@')) rest.remove_prefix(1);  // "@" only silences the echo
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  if (rest.empty()) return {};

  const std::optional<std::string> befehlszeile = ResolveSpecialCharacters(rest, reason);
  if (!befehlszeile) return Refused(reason);
  const std::vector<QuoteArgument> arguments = SplitArguments(*befehlszeile);

  const std::string& programm = arguments.front().text;
  if (!EqualIgnoringCase(programm, kConvertProgram) &&
      !EqualIgnoringCase(programm, std::string(kConvertProgram) + ".exe")) {
    return Refused("not a convert command: " + programm);
  }
  for (const QuoteArgument& argument : arguments) {
    if (!argument.schlicht) return Refused("quotes inside an argument: " + argument.text);
  }

  ScriptLine befehl;
  befehl.kind = ScriptLine::Kind::Call;
  ConvertCall& call = befehl.call;
  size_t dateien = 0;
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i].text;
    if (!argument.starts_with('-') && !argument.starts_with('+')) {
      if (argument.empty()) return Refused("empty file name");
      const std::optional<std::string> datei = InScriptFolder(argument, umfeld, reason);
      if (!datei) return Refused(reason);
      if (++dateien == 1) {
        if (!EndsIgnoringCase(*datei, ".jpg")) return Refused("reads no .jpg picture: " + argument);
        call.input = *datei;
        call.inputIndex = call.arguments.size();
        call.arguments.push_back(call.input);
      } else if (dateien == 2) {
        if (!IsDerived(NameOf(call.input, umfeld), NameOf(*datei, umfeld))) {
          return Refused("writes " + argument + ", no _t., _a. or _c. name of the picture it reads");
        }
        call.output = *datei;
        call.outputIndex = call.arguments.size();
        call.arguments.push_back(AsOutputArgument(call.output));
      } else {
        return Refused("more than one input and one output file: " + argument);
      }
      continue;
    }
    const auto option =
        std::find_if(std::begin(kOptionen), std::end(kOptionen), [&](const Option& o) { return o.name == argument; });
    if (option == std::end(kOptionen)) return Refused("unknown option " + argument);
    if (i + option->werte >= arguments.size()) return Refused("option " + argument + " lacks its value");
    if (option->werte == 0) {
      call.arguments.push_back(argument);
      continue;
    }
    std::string wert = arguments[++i].text;
    if (option->name == "-font") {
      std::string schraeg = wert;
      std::replace(schraeg.begin(), schraeg.end(), '\\', '/');
      if (!umfeld.windowsPaths) wert = schraeg;
      if (EndsIgnoringCase(schraeg, "/Fonts/arial.ttf")) {
        // %SystemRoot% is rarely defined outside Windows, so whatever came before does not matter there; on
        // Windows the line's own path stays when the system has Arial.
        const std::string ersatz = umfeld.arialSubstitute ? umfeld.arialSubstitute() : "";
        if (!umfeld.windowsPaths || ersatz.empty()) wert = ersatz;
        if (wert.empty()) {
          call.noFont = true;
          continue;
        }
      }
    } else if (option->name == "-draw" && !DrawingUnderstood(wert, reason)) {
      return Refused(reason);
    }
    call.arguments.push_back(argument);
    call.arguments.push_back(std::move(wert));
  }
  if (dateien == 0) return Refused("no input file");
  if (dateien < 2) return Refused("no output file");
  return befehl;
}

}  // namespace quillmora
