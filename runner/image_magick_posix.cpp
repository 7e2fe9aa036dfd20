#include "runner/image_magick.h"

#include <cstdlib>

#include "platform/process.h"

namespace quillmora {
namespace {

constexpr std::string_view kNichtInstalliert = "ImageMagick is not installed: install the package imagemagick";

}  // namespace

std::string FindImageMagick(std::string_view suchpfad) {
  for (const char* name : {"convert", "magick"}) {
    if (std::string programm = FindOnSearchPath(suchpfad, name); !programm.empty()) return programm;
  }
  return "";
}

std::vector<std::string> ImageMagickCommandLine(const RunScriptOptions& optionen) {
  const char* umgebungsPfad = std::getenv("PATH");
  const std::string suchpfad = !optionen.searchPath.empty() ? optionen.searchPath
                               : umgebungsPfad            ? umgebungsPfad
                                                          : "/usr/local/bin:/usr/bin:/bin";
  const std::string programm = !optionen.program.empty() ? optionen.program : FindImageMagick(suchpfad);
  if (programm.empty()) return {};
  return {programm};
}

std::string NoImageMagick() { return std::string(kNichtInstalliert); }

}  // namespace quillmora
