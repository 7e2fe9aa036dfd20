/*
 * Matches file names against wildcard patterns case-insensitively with a single forward scan that,
 * on a mismatch, retries from the most recent star.
 */
#include "text/wildcard.h"

namespace quillmora {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool Matches(std::string_view name, std::string_view pattern) {
  // Iterative match with one backtrack point for the last "*": linear enough for file names.
  size_t n = 0, m = 0, starM = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (m < pattern.size() && pattern[m] == '*') {
      starM = m++;
      starN = n;
    } else if (m < pattern.size() && (pattern[m] == '?' || Lower(pattern[m]) == Lower(name[n]))) {
      ++m;
      ++n;
    } else if (starM != std::string_view::npos) {
      // On a mismatch, the last star absorbs one more name character and matching resumes just
      // after it.
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < pattern.size() && pattern[m] == '*') ++m;
  return m == pattern.size();
}

}  // namespace

bool MatchesWildcard(std::string_view name, std::string_view pattern) {
  if (pattern.size() >= 2 && pattern.ends_with("*.")) {
    // Dropping the final dot turns "*." into "*", which matches "readme" but not "a.txt".
    return name.find('.') == std::string_view::npos && Matches(name, pattern.substr(0, pattern.size() - 1));
  }
  return Matches(name, pattern);
}

}  // namespace quillmora
