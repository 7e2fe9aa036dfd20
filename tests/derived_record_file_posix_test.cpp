// The record's file: the pictures it vouches for are exactly those still as they were made, in a folder known by its
// identity.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "file_helpers.h"
#include "platform/regular_file.h"
#include "runner/derived_record.h"

namespace quillmora {
namespace {

namespace fs = std::filesystem;

class DerivedRecordFileTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = MakeTemporaryFolder("quillmora-record");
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
