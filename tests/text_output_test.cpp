/*
 * Checks the conversion between UTF-8 and the single-byte code pages Windows-1252 and CP850.
 * Encode maps by each page's own table and returns nullopt for characters the page lacks and for
 * malformed UTF-8. Decode followed by Encode restores all 256 byte values. TextOutput collects
 * lines as encoded bytes with CR LF endings, replacing what it cannot encode.
 */
#include "text/text_output.h"

#include <gtest/gtest.h>

#include "text/codepage.h"

namespace quillmora {
namespace {

TEST(Encode, MapsEachCodepageByItsOwnTable) {
  struct Case {
    const char* utf8;
    Codepage codepage;
    const char* bytes;
  };
  // Expected bytes from the code pages' published tables.
  const Case cases[] = {
      {"urlaub.jpg", Codepage::Windows1252, "urlaub.jpg"},
      {"Jürgen ©", Codepage::Windows1252, "J\xFCrgen \xA9"},
      {"€ „ ‘ ™ Ÿ", Codepage::Windows1252, "\x80 \x84 \x91 \x99 \x9F"},
      {"¸", Codepage::Windows1252, "\xB8"},
      {"Jürgen ©", Codepage::Cp850, "J\x81rgen \xB8"},
      {"ÄÖÜäöüß", Codepage::Cp850, "\x8E\x99\x9A\x84\x94\x81\xE1"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.utf8);
    EXPECT_EQ(Encode(testCase.utf8, testCase.codepage), std::string(testCase.bytes));
  }
}

TEST(Encode, RefusesWhatTheCodepageCannotHold) {
  // Unmappable characters and malformed input both give nullopt rather than a partial string.
  EXPECT_EQ(Encode("富士山.jpg", Codepage::Windows1252), std::nullopt);
  EXPECT_EQ(Encode("€", Codepage::Cp850), std::nullopt);
  EXPECT_EQ(Encode("\xFF\xFE", Codepage::Windows1252), std::nullopt);      // no UTF-8 at all
  EXPECT_EQ(Encode("\xC3\xA4\xC3", Codepage::Windows1252), std::nullopt);  // cut off
  EXPECT_EQ(Encode("\xC0\xAF", Codepage::Windows1252), std::nullopt);      // overlong "/"
}

TEST(Decode, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  // All 256 byte values, so each code page must map every byte to a character and back again.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  for (Codepage cp : {Codepage::Windows1252, Codepage::Cp850}) {
    EXPECT_EQ(Encode(Decode(all, cp), cp), all);
  }
}

TEST(TextOutput, EndsEveryLineWithCrLf) {
  TextOutput file(Codepage::Windows1252);
  EXPECT_EQ(file.Bytes(), "");
  file.Line("<html>");
  file.Line("");
  file.Line("Grüße");
  EXPECT_EQ(file.Bytes(),
            "<html>\r\n\r\nGr\xFC\xDF"
            "e\r\n");
  // Zero means no line needed a replacement; lines count from 1, as the next test's 2 shows.
  EXPECT_EQ(file.FirstUnencodableLine(), 0);
}

TEST(TextOutput, WritesAQuestionMarkForEachCharacterItCannotHoldAndRemembersTheLine) {
  TextOutput file(Codepage::Windows1252);
  file.Line("ok");
  file.Line("Fuji 富士 ü");
  file.Line("日");
  EXPECT_EQ(file.Bytes(), "ok\r\nFuji ?? \xFC\r\n?\r\n");
  EXPECT_EQ(file.FirstUnencodableLine(), 2);
}

}  // namespace
}  // namespace quillmora
