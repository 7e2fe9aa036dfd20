/*
 * Unit tests for the text helpers: replacing every match of a search text, reading a page title,
 * the version credit, and escaping picture names for URLs and HTML, each checked against
 * input–result pairs.
 */
#include "text/replace_text.h"

#include <gtest/gtest.h>

#include "text/html_text.h"
#include "text/read_title.h"
#include "text/version_text.h"

namespace quillmora {
namespace {

TEST(TextErsetzen, ReplacesEveryOccurrenceAndSearchesOnBehindTheReplacement) {
  struct Case {
    const char* text;
    const char* search;
    const char* replacement;
    // Cast to Compare; the "x.JPG.jpg" rows show 1 also matching "JPG", 0 only the exact case.
    int reference;
    const char* result;
  };
  // The "aaa" row gives six a's because the search resumes behind each replacement; an empty
  // search changes nothing.
  const Case cases[] = {
      {"urlaub.jpg", ".", "_c.", 0, "urlaub_c.jpg"},
      {"a.b.jpg", ".", "_t.", 0, "a_t.b_t.jpg"},
      {"ohne", ".", "_t.", 0, "ohne"},
      {"", ".", "_t.", 0, ""},
      {"aaa", "a", "aa", 0, "aaaaaa"},  // an Ersatz holding Suche is not searched again
      {"x.JPG.jpg", "jpg", "png", 0, "x.JPG.png"},
      {"x.JPG.jpg", "jpg", "png", 1, "x.png.png"},
      {"%50%", "%", "%%", 0, "%%50%%"},
      {"text", "", "x", 0, "text"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(std::string(testCase.text) + " / " + testCase.search);
    EXPECT_EQ(
        TextErsetzen(testCase.text, testCase.search, testCase.replacement, static_cast<Compare>(testCase.reference)),
        testCase.result);
  }
}

// No opening tag, or no closing tag after it, yields "unknown"; a closing tag before the opening
// one is skipped.
TEST(TitelLesen, TakesTheTextBetweenTheTagsInAnyCase) {
  EXPECT_EQ(TitelLesen("<html><TITLE>Meine Bilder</TITLE>"), "Meine Bilder");
  EXPECT_EQ(TitelLesen("<title></title>"), "");
  EXPECT_EQ(TitelLesen("<title>ohne Ende"), "unknown");
  EXPECT_EQ(TitelLesen("nur </title> da"), "unknown");
  EXPECT_EQ(TitelLesen("</title><title>a</title>"), "a");
}

TEST(VersionsText, IsTheCreditStringWithTheVersionNumbers) {
  EXPECT_EQ(VersionsText(), "© QuillMora-Team 12/2026 V.2.0.1");
}

TEST(HtmlText, LeavesOrdinaryNamesAloneAndDisarmsTheRest) {
  EXPECT_EQ(UrlPart("Hügel im Abendlicht (2)-_.jpg"), "Hügel im Abendlicht (2)-_.jpg");
  // Only characters that would end or alter a URL are percent-encoded; umlauts, inner spaces and
  // brackets stay.
  EXPECT_EQ(UrlPart("a%#?\"'<>&\\b\tc"), "a%25%23%3F%22%27%3C%3E%26%5Cb%09c");
  // Browsers trim outer spaces and read "x:" in front of the first "/" as a scheme.
  const std::pair<const char*, const char*> cases[] = {
      {" a b .jpg ", "%20a b .jpg%20"},     {"   ", "%20%20%20"},           {"png:b.jpg", "./png:b.jpg"},
      {"C:x/index.htm", "./C:x/index.htm"}, {"a/png:b.jpg", "a/png:b.jpg"}, {" x/ y ", "%20x/ y%20"},
  };
  for (const auto& [name, url] : cases) EXPECT_EQ(UrlPart(name), url) << name;
  EXPECT_EQ(HtmlText("Hügel (2).jpg"), "Hügel (2).jpg");
  EXPECT_EQ(HtmlText("<a href='x'>&\""), "&lt;a href=&#39;x&#39;&gt;&amp;&quot;");
}

}  // namespace
}  // namespace quillmora
