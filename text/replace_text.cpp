/*
 * Provides case-blind search and repeated replacement; each call to TextErsetzen picks byte search
 * or case-blind search.
 */
#include "text/replace_text.h"

#include <algorithm>

namespace quillmora {
namespace {

// Folds only A to Z, so the bytes of UTF-8 characters stay as they are.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

size_t FindIgnoringCase(std::string_view text, std::string_view Suche, size_t from) {
  if (from > text.size()) return std::string_view::npos;
  const auto found = std::search(text.begin() + from, text.end(), Suche.begin(), Suche.end(),
                                 [](char a, char b) { return Lower(a) == Lower(b); });
  // With an empty Suche, std::search returns the start of the range, so `from` itself comes back.
  return found == text.end() && !Suche.empty() ? std::string_view::npos : found - text.begin();
}

std::string TextErsetzen(std::string_view Text, std::string_view Suche, std::string_view Ersatz, Compare Vergleich) {
  std::string s(Text);
  if (Suche.empty()) return s;
  size_t p = 0;
  while (true) {
    p = Vergleich == Compare::Bytes ? s.find(Suche, p) : FindIgnoringCase(s, Suche, p);
    if (p == std::string::npos) return s;
    s.replace(p, Suche.size(), Ersatz);
    // Searching on behind the inserted text ends the loop: replacing "a" by "aa" in "aa" gives
    // "aaaa".
    p += Ersatz.size();
  }
}

}  // namespace quillmora
