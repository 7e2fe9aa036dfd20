// The record of a folder's derived pictures: written and read back whole, refused when damaged or foreign, and the
// pictures it vouches for are exactly those still as they were made.
#include "runner/derived_record.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "file_helpers.h"
#include "platform/regular_file.h"

namespace quillmora {
namespace {

namespace fs = std::filesystem;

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
  changed[good.find("640")] = '9';  // another width under the same check line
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
  record.outputs["../x_t.jpg"] = {"k", "i"};
  record.outputs["sub/x_t.jpg"] = {"k", "i"};
  record.outputs["tab\tx_t.jpg"] = {"k", "i"};
  record.outputs["line\nx_t.jpg"] = {"k", "i"};
  record.outputs["index.htm"] = {"k", "i"};  // no derived picture: never removed by a rerun
  record.photos["none.jpg"] = {"i", "h", PictureFormat::None, {}};
  EXPECT_EQ(ParseDerivedRecord(FormatDerivedRecord(record)), Example());
}

class DerivedRecordFileTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quillmora-record-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directory(root_ + "/gallery");
  }
  void TearDown() override { fs::remove_all(root_); }
  std::string root_;
};

TEST_F(DerivedRecordFileTest, VouchesOnlyForPicturesStillAsTheyWereMade) {
  const std::string gallery = root_ + "/gallery";
  const std::string records = root_ + "/state/derived";
  for (const char* name : {"a_t.jpg", "a_c.jpg", "b_t.jpg", "c_t.jpg"}) {
    std::ofstream(gallery + "/" + name) << name;
  }
  DerivedRecord record;
  for (const char* name : {"a_t.jpg", "a_c.jpg", "b_t.jpg", "gone_t.jpg"}) {
    record.outputs[name] = {"key", FileIdentity(gallery + "/" + name)};
  }
  record.outputs["gone_t.jpg"].identity = "1:2:3:4.5:6.7";
  const std::string path = DerivedRecordPath(records, gallery);
  ASSERT_FALSE(path.empty());
  ASSERT_EQ(WriteDerivedRecord(path, record), "");
  EXPECT_EQ(ReadDerivedRecord(path), record);
  // Written over by someone else: no longer ours. c_t.jpg was never recorded.
  std::ofstream(gallery + "/b_t.jpg", std::ios::app) << "edited";
  EXPECT_EQ(UnchangedDerivedPictures(records, gallery), (std::vector<std::string>{"a_c.jpg", "a_t.jpg"}));
  // The same folder under another name has the same record; another folder has none.
  fs::rename(gallery, root_ + "/renamed");
  EXPECT_EQ(UnchangedDerivedPictures(records, root_ + "/renamed").size(), 2u);
  fs::create_directory(gallery);
  EXPECT_TRUE(UnchangedDerivedPictures(records, gallery).empty());
  // A damaged record vouches for nothing; an empty one is no file at all.
  std::ofstream(path, std::ios::app) << "x";
  EXPECT_TRUE(UnchangedDerivedPictures(records, root_ + "/renamed").empty());
  ASSERT_EQ(WriteDerivedRecord(path, DerivedRecord{}), "");
  EXPECT_FALSE(fs::exists(path));
  // A state folder that cannot be made: the reason.
  std::ofstream(root_ + "/file") << "";
  EXPECT_NE(WriteDerivedRecord(root_ + "/file/derived/x.txt", record), "");
}

}  // namespace
}  // namespace quillmora
