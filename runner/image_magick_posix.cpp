#include <cstdlib>

#include "platform/machine.h"
#include "platform/process_runner.h"
#include "runner/image_magick.h"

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
                                 : environmentPath           ? environmentPath
                                                             : "/usr/local/bin:/usr/bin:/bin";
  const std::string program = !options.program.empty() ? options.program : FindImageMagick(searchPath);
  if (program.empty()) return {};
  return {program};
}

void SetConvertEnvironment(ProcessRunner& processes, bool severalAtOnce) {
  // Each convert would use every processor itself; with several at once that only makes them fight.
  if (severalAtOnce) processes.AddEnvironment("MAGICK_THREAD_LIMIT", "1");
  // convert allocates and frees picture-sized buffers in turn. By glibc's defaults each goes back to the system
  // and is faulted in again page by page; kept on the heap, in huge pages where the system allows them, a photo
  // takes about a fifth less time. The pictures' bytes do not change. Other C libraries ignore the variable.
  processes.AddEnvironment("GLIBC_TUNABLES",
                           "glibc.malloc.hugetlb=1:glibc.malloc.mmap_threshold=67108864:"
                           "glibc.malloc.trim_threshold=268435456");
}

std::string NoImageMagick() { return std::string(kNotInstalled); }

}  // namespace quillmora
