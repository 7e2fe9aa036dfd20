#include "text/version_text.h"

namespace quillmora {

std::string VersionsText() {
  return std::string("© ") + Version::kCopyright + " V." + std::to_string(Version::kMajor) + "." +
         std::to_string(Version::kMinor) + "." + std::to_string(Version::kRevision);
}

}  // namespace quillmora
