#include "text/path.h"

namespace quillmora {

PathParts SplitPath(std::string_view path) {
  const size_t separator = path.find_last_of("\\/");
  if (separator == std::string_view::npos) return {"", std::string(path)};
  // "\x" lies in the root folder, not in an unnamed one.
  const size_t folderEnd = separator == 0 ? 1 : separator;
  return {std::string(path.substr(0, folderEnd)), std::string(path.substr(separator + 1))};
}

std::string NativePath(std::string_view path) {
  std::string native(path);
#ifdef _WIN32
  for (char& c : native)
    if (c == '/') c = '\\';
#else
  for (char& c : native)
    if (c == '\\') c = '/';
#endif
  return native;
}

}  // namespace quillmora
