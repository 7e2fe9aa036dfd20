/*
 * Finds a page's title by searching for both tags without regard to letter case, using
 * FindIgnoringCase.
 */
#include "text/read_title.h"

#include "text/replace_text.h"

namespace quillmora {

std::string TitelLesen(std::string_view Inhalt) {
  constexpr std::string_view kOpenTag = "<title>", kCloseTag = "</title>";
  const size_t a = FindIgnoringCase(Inhalt, kOpenTag);
  if (a == std::string_view::npos) return "unknown";
  const size_t start = a + kOpenTag.size();
  // The closing tag is searched only behind the opening one. The title comes back raw: neither
  // trimmed nor decoded.
  const size_t b = FindIgnoringCase(Inhalt, kCloseTag, start);
  if (b == std::string_view::npos) return "unknown";
  return std::string(Inhalt.substr(start, b - start));
}

}  // namespace quillmora
