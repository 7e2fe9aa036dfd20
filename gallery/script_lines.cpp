#include "gallery/script_lines.h"

#include "gallery/picture_list.h"
#include "text/replace_text.h"

namespace quillmora {
namespace {

// The command interpreter expands "%NAME%" in a script; "%%" stands for a plain "%".
std::string Prozent(const std::string& text) { return TextErsetzen(text, "%", "%%", Compare::Bytes); }

// The copyright inside the draw text's quotes: convert reads "\\" and "\'" there as the characters themselves.
std::string Zeichentext(const std::string& Copyright) {
  return Prozent(TextErsetzen(TextErsetzen(Copyright, "\\", "\\\\", Compare::Bytes), "'", "\\'", Compare::Bytes));
}

}  // namespace

std::vector<std::string> WizardZeilen(const std::string& Verzeichnis, const std::string& name, int16_t Bildbreite,
                                      int16_t Bildhoehe, const std::string& Copyright, bool Anpassen) {
  const std::string ordner = Prozent(Verzeichnis) + "\\";
  const std::string bild = "\"" + ordner + Prozent(name) + "\"";
  const auto ziel = [&](const char* ersatz) { return "\"" + ordner + Prozent(DerivedName(name, ersatz)) + "\""; };
  const std::string programm = std::string(KonverterPfad) + "convert ";
  const std::string groesse = std::to_string(Bildbreite) + "x" + std::to_string(Bildhoehe);
  // "©" is the byte 0xB8 in the script's code page.
  const std::string stempel = " -font %SystemRoot%\\Fonts\\arial.ttf -pointsize 14 -draw \"fill black text 3,10 '©" +
                              Zeichentext(Copyright) + "' fill white text 3,11 '©" + Zeichentext(Copyright) + "'\" ";

  // "-auto-orient" turns a picture that stores its orientation as a tag upright: the thumbnail loses the tag with
  // "+profile", and the stamp must stand at the top left of the picture as it is seen.
  const std::string aufrecht = bild + " -auto-orient";
  std::vector<std::string> zeilen = {programm + "-size 120x160 " + aufrecht + " -resize 120x120 +profile \"*\" " +
                                     ziel("_t.")};
  if (Anpassen && Copyright.empty()) {
    zeilen.push_back(programm + "-resize " + groesse + " " + aufrecht + " " + ziel("_a."));
  } else if (Anpassen) {
    zeilen.push_back(programm + "-resize " + groesse + " " + aufrecht + stempel + ziel("_a."));
  } else if (!Copyright.empty()) {
    zeilen.push_back(programm + aufrecht + stempel + ziel("_c."));
  }
  return zeilen;
}

bool IsWizardScript(std::string_view head) {
  const std::string program = std::string(KonverterPfad) + "convert ";
  for (size_t start = 0; start < head.size();) {
    const std::string_view rest = head.substr(start);
    // A line cut off by the end of the head may be shorter than the program's path.
    if (!rest.starts_with(program) && !std::string_view(program).starts_with(rest)) return false;
    const size_t end = head.find("\r\n", start);
    if (end == std::string_view::npos) break;
    start = end + 2;
  }
  return true;
}

std::string WizardStarten(ScriptStarter& starter, const std::string& Verzeichnis) {
  return starter.Start(Verzeichnis + "\\wizard.bat");
}

}  // namespace quillmora
