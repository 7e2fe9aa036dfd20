/*
 * Checks MatchesWildcard against a table of names and patterns. Letters match whatever their case,
 * also in "Jürgen.JPG". "*" matches any run of characters, the empty one included. "?" matches
 * exactly one character. "*." matches only names that have no dot.
 */
#include "text/wildcard.h"

#include <gtest/gtest.h>

namespace quillmora {
namespace {

TEST(MatchesWildcard, MatchesAsTheWindowsListingDoes) {
  struct Case {
    const char* name;
    const char* pattern;
    bool fits;
  };
  const Case cases[] = {
      {"urlaub.jpg", "*.jpg", true},
      {"URLAUB.JPG", "*.jpg", true},
      {"a.jpg.bak", "*.jpg", false},
      {"jpg", "*.jpg", false},
      {".jpg", "*.jpg", true},
      {"a.b.jpg", "*.jpg", true},
      {"a_t.jpg", "*_t.jpg", true},
      {"A_T.JPG", "*_t.jpg", true},
      {"a_tt.jpg", "*_t.jpg", false},
      {"Urlaub", "*.", true},
      {"fotos.alt", "*.", false},
      {"Meine Reise", "*.", true},
      {"index.htm", "*.", false},
      {"a.jpg", "?.jpg", true},
      {"ab.jpg", "?.jpg", false},
      {"Jürgen.JPG", "*.jpg", true},
      {"x", "*", true},
      {"", "*", true},
  };
  // SCOPED_TRACE puts "name ~ pattern" into each failure, so a failing row can be told from the
  // others.
  for (const Case& testCase : cases) {
    SCOPED_TRACE(std::string(testCase.name) + " ~ " + testCase.pattern);
    EXPECT_EQ(MatchesWildcard(testCase.name, testCase.pattern), testCase.fits);
  }
}

}  // namespace
}  // namespace quillmora
