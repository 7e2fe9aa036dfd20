// The wildcard matcher against a plain dynamic-programming matcher of the same rules, and what every pattern
// must keep: "*" matches all, a name without wildcards matches itself in any ASCII letter case.
#include "text/wildcard.h"

#include <vector>

#include "fuzzer-common.h"

using namespace quillmora;
using fuzz::Zeigen;

namespace {

char Klein(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// passt[i][j]: the first i characters of the name match the first j of the pattern.
bool Vergleich(std::string_view name, std::string_view muster) {
  if (muster.ends_with("*.")) {
    if (name.find('.') != std::string_view::npos) return false;
    muster.remove_suffix(1);
  }
  std::vector<std::vector<bool>> passt(name.size() + 1, std::vector<bool>(muster.size() + 1, false));
  passt[0][0] = true;
  for (size_t j = 1; j <= muster.size(); ++j) passt[0][j] = muster[j - 1] == '*' && passt[0][j - 1];
  for (size_t i = 1; i <= name.size(); ++i) {
    for (size_t j = 1; j <= muster.size(); ++j) {
      const char m = muster[j - 1];
      passt[i][j] = m == '*' ? passt[i - 1][j] || passt[i][j - 1]
                             : passt[i - 1][j - 1] && (m == '?' || Klein(m) == Klein(name[i - 1]));
    }
  }
  return passt[name.size()][muster.size()];
}

std::string Gross(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 200) return 0;  // the comparison is quadratic; file names are short
  const auto felder = fuzz::Felder(fuzz::Text(data, size), 2);
  const std::string& name = felder[0];
  const std::string& muster = felder[1];

  const bool passt = MatchesWildcard(name, muster);
  FUZZ_CHECK(passt == Vergleich(name, muster),
             Zeigen(name) + (passt ? " matched " : " did not match ") + Zeigen(muster));
  FUZZ_CHECK(MatchesWildcard(name, "*"), Zeigen(name) + " did not match *");
  if (name.find_first_of("*?") == std::string::npos) {
    FUZZ_CHECK(MatchesWildcard(name, name) && MatchesWildcard(Gross(name), name) && MatchesWildcard(name, Gross(name)),
               Zeigen(name) + " did not match itself");
  }
  return 0;
}
