#include "runner/image_magick.h"

namespace quillmora {

std::string ImageMagickVersion(const std::vector<std::string>& program, ProcessRunner& processes,
                               const std::string& folder, std::string& reason) {
  // convert prints "-version" on stdout, which the runner does not read; "info:fd:2" writes the version text of a
  // one-pixel picture to stderr, which it does.
  std::vector<std::string> argv = program;
  argv.insert(argv.end(), {"-size", "1x1", "xc:", "-format", "%[version]", "info:fd:2"});
  if (reason = processes.Start(0, argv, folder); !reason.empty()) return "";
  const std::optional<ProcessEnd> end = processes.WaitForOne();
  if (!end) {
    processes.EndAll();  // stopped: the question ends with the run
    reason = "stopped";
    return "";
  }
  if (end->code != 0 || end->signal != 0 || !end->message.starts_with("ImageMagick ")) {
    reason = end->message.empty() ? "no answer to " + program.back() + " -format %[version]" : end->message;
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
    return "";
  }
  // Where it is counts too: two installations of one version may still differ in their libraries.
  std::string version = end->message;
  for (const std::string& part : program) version += '\0' + part;
  return version;
}

}  // namespace quillmora
