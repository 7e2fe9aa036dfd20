#include "app/window/drives.h"

#include <gtest/gtest.h>

#include <QDir>

namespace quillmora {
namespace {

TEST(DriveOfTest, TheLongestRootThatHoldsThePathWins) {
  const QStringList drives = {"/", "/home/anna", "/media/usb", "/media/usb2"};
  const struct {
    const char* path;
    const char* drive;
  } cases[] = {
      {"/", "/"},
      {"/etc", "/"},
      {"/home/anna", "/home/anna"},
      {"/home/anna/Bilder/", "/home/anna"},
      {"/home/annabell", "/"},  // a common prefix is no folder boundary
      {"/media/usb2/x", "/media/usb2"},
      {"/media/usb/../usb2", "/media/usb2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(DriveOf(drives, c.path), c.drive);
  }
  EXPECT_EQ(DriveOf({"/media/usb"}, "/home"), "");
}

TEST(DrivesTest, OffersTheRootAndTheHomeFolderOnceEach) {
  QStringList drives = Drives();
  ASSERT_FALSE(drives.isEmpty());
  EXPECT_EQ(drives.front(), QDir::cleanPath(QDir::rootPath()));
  EXPECT_EQ(drives.count(QDir::cleanPath(QDir::homePath())), 1);
  EXPECT_EQ(drives.removeDuplicates(), 0);
}

}  // namespace
}  // namespace quillmora
