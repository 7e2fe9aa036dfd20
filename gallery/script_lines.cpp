#include "gallery/script_lines.h"

#include "gallery/picture_list.h"
#include "text/replace_text.h"

namespace quillmora {
namespace {

// The command interpreter expands "%NAME%" in a script; "%%" stands for a plain "%".
std::string DoublePercent(const std::string& text) { return TextErsetzen(text, "%", "%%", Compare::Bytes); }

// The copyright inside the draw text's quotes: convert reads "\\" and "\'" there as the characters themselves.
std::string StampText(const std::string& Copyright) {
  return DoublePercent(TextErsetzen(TextErsetzen(Copyright, "\\", "\\\\", Compare::Bytes), "'", "\\'", Compare::Bytes));
}

}  // namespace

std::vector<std::string> WizardZeilen(const std::string& Verzeichnis, const std::string& name, int16_t Bildbreite,
                                      int16_t Bildhoehe, const std::string& Copyright, bool Anpassen) {
  const std::string folder = DoublePercent(Verzeichnis) + "\\";
  const std::string picture = "\"" + folder + DoublePercent(name) + "\"";
  const auto target = [&](const char* ersatz) {
    return "\"" + folder + DoublePercent(DerivedName(name, ersatz)) + "\"";
  };
  const std::string program = std::string(KonverterPfad) + "convert ";
  const std::string size = std::to_string(Bildbreite) + "x" + std::to_string(Bildhoehe);
  // "©" is the byte 0xB8 in the script's code page.
  const std::string stamp = " -font %SystemRoot%\\Fonts\\arial.ttf -pointsize 14 -draw \"fill black text 3,10 '©" +
                            StampText(Copyright) + "' fill white text 3,11 '©" + StampText(Copyright) + "'\" ";

  // "-auto-orient" turns a picture that stores its orientation as a tag upright: the thumbnail loses the tag with
  // "+profile", and the stamp must stand at the top left of the picture as it is seen.
  const std::string upright = picture + " -auto-orient";
  std::vector<std::string> lines = {program + "-size 120x160 " + upright + " -resize 120x120 +profile \"*\" " +
                                    target("_t.")};
  if (Anpassen && Copyright.empty()) {
    lines.push_back(program + "-resize " + size + " " + upright + " " + target("_a."));
  } else if (Anpassen) {
    lines.push_back(program + "-resize " + size + " " + upright + stamp + target("_a."));
  } else if (!Copyright.empty()) {
    lines.push_back(program + upright + stamp + target("_c."));
  }
  return lines;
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
