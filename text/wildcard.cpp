#include "text/wildcard.h"

namespace quillmora {
namespace {

char Klein(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool Passt(std::string_view name, std::string_view muster) {
  // Iterative match with one backtrack point for the last "*": linear enough for file names.
  size_t n = 0, m = 0, sternM = std::string_view::npos, sternN = 0;
  while (n < name.size()) {
    if (m < muster.size() && muster[m] == '*') {
      sternM = m++;
      sternN = n;
    } else if (m < muster.size() && (muster[m] == '?' || Klein(muster[m]) == Klein(name[n]))) {
      ++m;
      ++n;
    } else if (sternM != std::string_view::npos) {
      m = sternM + 1;
      n = ++sternN;
    } else {
      return false;
    }
  }
  while (m < muster.size() && muster[m] == '*') ++m;
  return m == muster.size();
}

}  // namespace

bool MatchesWildcard(std::string_view name, std::string_view muster) {
  if (muster.size() >= 2 && muster.ends_with("*.")) {
    return name.find('.') == std::string_view::npos && Passt(name, muster.substr(0, muster.size() - 1));
  }
  return Passt(name, muster);
}

}  // namespace quillmora
