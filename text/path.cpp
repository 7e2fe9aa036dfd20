#include "text/path.h"

namespace quillmora {

PathParts SplitPath(std::string_view pfad) {
  const size_t trenner = pfad.find_last_of("\\/");
  if (trenner == std::string_view::npos) return {"", std::string(pfad)};
  // "\x" lies in the root folder, not in an unnamed one.
  const size_t ordnerEnde = trenner == 0 ? 1 : trenner;
  return {std::string(pfad.substr(0, ordnerEnde)), std::string(pfad.substr(trenner + 1))};
}

std::string NativePath(std::string_view pfad) {
  std::string nativ(pfad);
#ifdef _WIN32
  for (char& c : nativ) if (c == '/') c = '\\';
#else
  for (char& c : nativ) if (c == '\\') c = '/';
#endif
  return nativ;
}

}  // namespace quillmora
