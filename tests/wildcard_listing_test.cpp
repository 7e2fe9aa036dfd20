/*
 * Tests WildcardListing over a FakeFileSystem. Erster(pattern, folders) starts a listing and
 * returns its first name, and Naechster continues it. After the last match both give one empty
 * name, and after that only nullopt. Failures() holds the reason a folder could not be listed, and
 * is empty after a listing that worked. Each test starts from a folder "d" holding two .jpg files,
 * a text file and the subfolder "sub".
 */
#include "platform/wildcard_listing.h"

#include <gtest/gtest.h>

#include "fake_file_system.h"

namespace quillmora {
namespace {

class WildcardListingTest : public testing::Test {
 protected:
  void SetUp() override {
    // b.jpg is added before a.jpg, and the tests expect b.jpg first, so names come back in the
    // order the fake holds them, not sorted.
    dateien_.AddFolder("d");
    dateien_.AddFile("d\\b.jpg");
    dateien_.AddFile("d\\notes.txt");
    dateien_.AddFile("d\\a.jpg");
    dateien_.AddFolder("d\\sub");
  }

  FakeFileSystem dateien_;
  // Members are built in declaration order, so liste_ must stay below dateien_, from which it is
  // built.
  WildcardListing liste_{dateien_};
};

TEST_F(WildcardListingTest, GivesEachNameThenTheEmptyNameOnceThenFails) {
  EXPECT_EQ(liste_.Erster("d\\*.jpg", false), "b.jpg");
  EXPECT_EQ(liste_.Naechster(), "a.jpg");
  EXPECT_EQ(liste_.Naechster(), "");
  EXPECT_EQ(liste_.Naechster(), std::nullopt);
  EXPECT_EQ(liste_.Naechster(), std::nullopt);
  EXPECT_EQ(liste_.Failures(), "");
}

TEST_F(WildcardListingTest, NoMatchGivesTheEmptyNameFirst) {
  EXPECT_EQ(liste_.Erster("d\\*_t.jpg", false), "");
  EXPECT_EQ(liste_.Naechster(), std::nullopt);
}

TEST_F(WildcardListingTest, RequestWithoutAListingFails) { EXPECT_EQ(liste_.Naechster(), std::nullopt); }

TEST_F(WildcardListingTest, FoldersOnlyWhenAskedFor) {
  // "sub" is the only name without a dot, and it is a folder; with folders not asked for, nothing
  // matches, so the empty end name comes first.
  EXPECT_EQ(liste_.Erster("d\\*.", false), "");
  EXPECT_EQ(liste_.Erster("d\\*.", true), "sub");
  EXPECT_EQ(liste_.Naechster(), "");
}

TEST_F(WildcardListingTest, NewListingEndsTheOneInProgress) {
  EXPECT_EQ(liste_.Erster("d\\*.jpg", false), "b.jpg");
  EXPECT_EQ(liste_.Erster("d\\*.txt", false), "notes.txt");
  EXPECT_EQ(liste_.Naechster(), "");
  EXPECT_EQ(liste_.Naechster(), std::nullopt);
  // A finished listing can be followed by a fresh one.
  EXPECT_EQ(liste_.Erster("d\\*.jpg", false), "b.jpg");
  EXPECT_EQ(liste_.Naechster(), "a.jpg");
}

TEST_F(WildcardListingTest, FolderThatCannotBeListedIsEmptyWithAReason) {
  dateien_.AddFolder("zu");
  dateien_.AddFile("zu\\x.jpg");
  dateien_.MakeUnreadable("zu");
  const std::pair<std::string, std::string> faelle[] = {
      {"fehlt\\*.jpg", "No such file or directory"},
      {"zu\\*.jpg", "Permission denied"},
  };
  // The two cases differ only in why the folder cannot be read: "fehlt" was never added, and "zu"
  // exists but is unreadable.
  for (const auto& [muster, reason] : faelle) {
    SCOPED_TRACE(muster);
    EXPECT_EQ(liste_.Erster(muster, false), "");
    EXPECT_EQ(liste_.Failures(), reason);
    EXPECT_EQ(liste_.Naechster(), std::nullopt);
  }
  EXPECT_EQ(liste_.Erster("d\\*.jpg", false), "b.jpg");
  EXPECT_EQ(liste_.Failures(), "");
}

}  // namespace
}  // namespace quillmora
