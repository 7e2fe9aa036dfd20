// The record of a folder's derived pictures: written and read back whole, refused when damaged or foreign.
#include "runner/derived_record.h"

#include <gtest/gtest.h>

namespace quillmora {
namespace {

// Two photos and two outputs, with names that hold a space. A photo carries an identity, a
// 32-digit hex string, its format and, for a JPEG, a header.
DerivedRecord Example() {
  DerivedRecord record;
  record.photos["a.jpg"] = {"2049:12:5000:1.5:1.5", "0123456789abcdef0123456789abcdef", PictureFormat::Jpeg,
                            JpegHeader{{640, 480}, true, false, 384}};
  record.photos["b b.jpg"] = {"2049:13:100:1.0:1.0", "fedcba9876543210fedcba9876543210", PictureFormat::Png, {}};
  record.outputs["a_t.jpg"] = {"00112233445566778899aabbccddeeff", "2049:99:3000:1.1:1.1"};
  record.outputs["b b_c.jpg"] = {"ffeeddccbbaa99887766554433221100", "2049:98:300:1.1:1.1"};
  return record;
}

TEST(DerivedRecordTest, ReadsBackWhatItWrote) {
  const DerivedRecord record = Example();
  // Formatting and then parsing gives back an equal record, the empty one included.
  EXPECT_EQ(ParseDerivedRecord(FormatDerivedRecord(record)), record);
  EXPECT_EQ(ParseDerivedRecord(FormatDerivedRecord(DerivedRecord{})), DerivedRecord{});
}

TEST(DerivedRecordTest, RefusesAnythingButAWholeUnchangedRecord) {
  const std::string good = FormatDerivedRecord(Example());
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string changed = good;
  // The first "640" becomes "940".
  changed[good.find("640")] = '9';  // another width under the same check line
  // Each case must be refused: empty text, a cut-short record, one without its check line, a
  // changed field, a foreign file, and a first line that names format 2.
  const Case cases[] = {
      {"nothing", ""},
      {"cut short", good.substr(0, good.size() - 10)},
      {"without its check line", good.substr(0, good.rfind("check"))},
      {"a field changed", changed},
      {"another program's file", "[Settings]\nwidth=640\n"},
      {"a later format", "quillmora derived pictures 2" + good.substr(good.find('\n'))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ParseDerivedRecord(c.bytes));
  }
}

TEST(DerivedRecordTest, LeavesOutWhatItCannotWriteAndNamesOutsideTheFolder) {
  DerivedRecord record = Example();
  // Names that leave the folder or hold a tab or line break, a name that is no derived picture,
  // and a photo of format None are all left out when formatting, so the parsed record equals
  // Example() again.
  record.outputs["../x_t.jpg"] = {"k", "i"};
  record.outputs["sub/x_t.jpg"] = {"k", "i"};
  record.outputs["tab\tx_t.jpg"] = {"k", "i"};
  record.outputs["line\nx_t.jpg"] = {"k", "i"};
  record.outputs["index.htm"] = {"k", "i"};  // no derived picture: never removed by a rerun
  record.photos["none.jpg"] = {"i", "h", PictureFormat::None, {}};
  EXPECT_EQ(ParseDerivedRecord(FormatDerivedRecord(record)), Example());
}

}  // namespace
}  // namespace quillmora
