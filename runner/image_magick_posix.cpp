#include "runner/image_magick.h"

#include <cstdlib>

#include "platform/process.h"

namespace quillmora {
namespace {

constexpr std::string_view kNotInstalled = "ImageMagick is not installed: install the package imagemagick";

}  // namespace

std::string FindImageMagick(std::string_view searchPath) {
  for (const char* name : {"convert", "magick"}) {
    if (std::string program = FindOnSearchPath(searchPath, name); !program.empty()) return program;
  }
  return "";
}

std::vector<std::string> ImageMagickCommandLine(const RunScriptOptions& options) {
  const char* environmentPath = std::getenv("PATH");
  const std::string searchPath = !options.searchPath.empty() ? options.searchPath
                               : environmentPath            ? environmentPath
                                                          : "/usr/local/bin:/usr/bin:/bin";
  const std::string program = !options.program.empty() ? options.program : FindImageMagick(searchPath);
  if (program.empty()) return {};
  return {program};
}

std::string NoImageMagick() { return std::string(kNotInstalled); }

}  // namespace quillmora
