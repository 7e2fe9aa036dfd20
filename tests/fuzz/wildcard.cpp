// The wildcard matcher against a plain dynamic-programming matcher of the same rules, and what every pattern
// must keep: "*" matches all, a name without wildcards matches itself in any ASCII letter case.
#include "text/wildcard.h"

#include <vector>

#include "fuzzer-common.h"

using namespace quillmora;
using fuzz::Show;

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// passt[i][j]: the first i characters of the name match the first j of the pattern.
bool Comparison(std::string_view name, std::string_view pattern) {
  if (pattern.ends_with("*.")) {
    if (name.find('.') != std::string_view::npos) return false;
    pattern.remove_suffix(1);
  }
  std::vector<std::vector<bool>> fits(name.size() + 1, std::vector<bool>(pattern.size() + 1, false));
  fits[0][0] = true;
  for (size_t j = 1; j <= pattern.size(); ++j) fits[0][j] = pattern[j - 1] == '*' && fits[0][j - 1];
  for (size_t i = 1; i <= name.size(); ++i) {
    for (size_t j = 1; j <= pattern.size(); ++j) {
      const char m = pattern[j - 1];
      fits[i][j] = m == '*' ? fits[i - 1][j] || fits[i][j - 1]
                            : fits[i - 1][j - 1] && (m == '?' || Lower(m) == Lower(name[i - 1]));
    }
  }
  return fits[name.size()][pattern.size()];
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
  const auto fields = fuzz::Fields(fuzz::Text(data, size), 2);
  const std::string& name = fields[0];
  const std::string& pattern = fields[1];

  const bool fits = MatchesWildcard(name, pattern);
  FUZZ_CHECK(fits == Comparison(name, pattern), Show(name) + (fits ? " matched " : " did not match ") + Show(pattern));
  FUZZ_CHECK(MatchesWildcard(name, "*"), Show(name) + " did not match *");
  if (name.find_first_of("*?") == std::string::npos) {
    FUZZ_CHECK(MatchesWildcard(name, name) && MatchesWildcard(Gross(name), name) && MatchesWildcard(name, Gross(name)),
               Show(name) + " did not match itself");
  }
  return 0;
}
