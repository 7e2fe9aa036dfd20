#include "text/escape_controls.h"

#include <gtest/gtest.h>

namespace quillmora {
namespace {

TEST(EscapeControls, WritesOutEveryControlAndLeavesTheRest) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"C:\\Bilder\\a b.jpg: Permission denied", "C:\\Bilder\\a b.jpg: Permission denied"},
      {"\x1b[2Jx.jpg", "\\x1b[2Jx.jpg"},
      {"x\r\ndel *.*\r\nrem.jpg", "x\\r\\ndel *.*\\r\\nrem.jpg"},
      {"a\tb", "a\\tb"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x01\x07\x08\x0b\x0c\x1f", "\\x01\\x07\\x08\\x0b\\x0c\\x1f"},
      {"a\x7f", "a\\x7f"},
      // C1 controls as UTF-8: U+0085 (next line), U+009B (CSI), and the ends of the range.
      {"a\xC2\x85"
       "b\xC2\x9B"
       "1m\xC2\x80\xC2\x9F",
       "a\\u0085b\\u009b1m\\u0080\\u009f"},
      // The characters right beside them stay: U+00A0, "ü", "€", CJK, an emoji.
      {"\xC2\xA0\xC3\xBC\xE2\x82\xAC\xE5\x86\x99\xF0\x9F\x98\x80",
       "\xC2\xA0\xC3\xBC\xE2\x82\xAC\xE5\x86\x99\xF0\x9F\x98\x80"},
      // Bytes that are no UTF-8 (a Latin-1 name, a lone C1 byte, a cut sequence) byte by byte.
      {"J\xFCrgen", "J\\xfcrgen"},
      {"\x9b"
       "31m",
       "\\x9b31m"},
      {"a\xE5\x86", "a\\xe5\\x86"},
      {"\xC0\xAF", "\\xc0\\xaf"},
      {"", ""},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.shown);
    EXPECT_EQ(EscapeControls(testCase.text), testCase.shown);
  }
}

}  // namespace
}  // namespace quillmora
