/*
 * Checks the NTFS-style name ordering at two levels: NtfsUpcase against fixed pairs of a UTF-16
 * unit and its expected upper-case unit, then SortLikeNtfs against named cases whose vectors are
 * already in the expected order. Each sort case is shuffled two ways before sorting, so a sort
 * that only keeps its input order cannot pass.
 */
#include "platform/ntfs_order.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quillmora {
namespace {

TEST(NtfsUpcase, MapsEachUnitByItsSimpleUppercase) {
  // Expected units from the Unicode character database's simple uppercase mappings.
  const std::pair<char16_t, char16_t> cases[] = {
      {u'a', u'A'},     {u'z', u'Z'},     {u'A', u'A'},     {u'_', u'_'},     {u'0', u'0'},     {0x00E4, 0x00C4},
      {0x00FF, 0x0178}, {0x00DF, 0x00DF}, {0x00B5, 0x039C}, {0x0101, 0x0100}, {0x0100, 0x0100}, {0x0131, 0x0049},
      {0x017F, 0x0053}, {0x01C6, 0x01C4}, {0x01C5, 0x01C4}, {0x03C2, 0x03A3}, {0x03C9, 0x03A9}, {0x0451, 0x0401},
      {0x0561, 0x0531}, {0x1FB3, 0x1FBC}, {0x1F80, 0x1F88}, {0x24D0, 0x24B6}, {0xFF41, 0xFF21}, {0x65E5, 0x65E5},
      {0xD83D, 0xD83D}, {0xDCFF, 0xDCFF}, {0xFFFF, 0xFFFF},
  };
  for (const auto& [unit, gross] : cases) {
    // The unit is traced as a number, so a failing pair names its input even when that unit prints
    // as nothing.
    SCOPED_TRACE(static_cast<int>(unit));
    EXPECT_EQ(static_cast<int>(NtfsUpcase(unit)), static_cast<int>(gross));
  }
}

TEST(SortLikeNtfs, OrdersByUpcasedUtf16Units) {
  struct Case {
    const char* why;
    std::vector<std::string> order;  // the expected order
  };
  const Case cases[] = {
      {"letter case does not count", {"a.jpg", "B.jpg", "c.jpg"}},
      {"'_' and '[' come after the letters, being compared upcased", {"a.jpg", "Z.jpg", "[1].jpg", "_x.jpg"}},
      {"'.' before '_': a picture before its thumbnail", {"A.jpg", "a_t.jpg"}},
      {"digits as text", {"bild1.jpg", "bild10.jpg", "bild9.jpg"}},
      {"umlauts after Z, by their upper case", {"b.jpg", "Z.jpg", "\xC3\xA4.jpg", "\xC3\xB6.jpg"}},
      {"y-diaeresis upcases to U+0178, after a-macron", {"\xC4\x81", "\xC3\xBF"}},
      {"sharp s stays itself",
       {"SS",
        "Stra\xC3\x9F"
        "e",
        "\xC3\x9F"}},
      {"a surrogate pair before U+E000 and U+FB00", {"\xF0\x9F\x98\x80", "\xEE\x80\x80", "\xEF\xAC\x80"}},
      {"a byte that is no UTF-8 as 0xDC00 + byte", {"\xF0\x9F\x98\x80", "\xFF.jpg", "\xEE\x80\x80"}},
      {"equal once upcased: by their bytes", {"A.jpg", "a.jpg", "\xC3\x84", "\xC3\xA4"}},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.why);
    std::vector<std::string> names = testCase.order;
    // Reversing first puts every case with two or more names out of the expected order.
    std::reverse(names.begin(), names.end());
    SortLikeNtfs(names);
    EXPECT_EQ(names, testCase.order);
    // Rotating the sorted list moves its first name to the end, a second start that the sort must
    // undo; for three or more names it differs from the reversed one.
    std::rotate(names.begin(), names.begin() + 1, names.end());
    SortLikeNtfs(names);
    EXPECT_EQ(names, testCase.order);
  }
}

}  // namespace
}  // namespace quillmora
