/*
 * Tests DriveOf, Drives and IsUserPlace. DriveOf cleans the path, then returns the longest drive
 * root that holds it at a folder boundary, or the empty string when no drive holds it. Drives
 * gives the root first and the home folder once, with no duplicates. Outside Windows, the
 * remaining entries must be places on the user's disks.
 */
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
  // No drive holds "/home", so the result is the empty string, not a guess.
  EXPECT_EQ(DriveOf({"/media/usb"}, "/home"), "");
}

TEST(DrivesTest, OffersTheRootAndTheHomeFolderOnceEach) {
  QStringList drives = Drives();
  ASSERT_FALSE(drives.isEmpty());
  EXPECT_EQ(drives.front(), QDir::cleanPath(QDir::rootPath()));
  EXPECT_EQ(drives.count(QDir::cleanPath(QDir::homePath())), 1);
  // removeDuplicates returns how many entries it removed, so 0 means that every drive appears
  // once.
  EXPECT_EQ(drives.removeDuplicates(), 0);
#ifndef Q_OS_WIN
  // mid(2) skips the first two entries, which this test expects to be the root and the home
  // folder; only the later ones must be user places.
  for (const QString& drive : drives.mid(2)) EXPECT_TRUE(IsUserPlace(drive)) << drive.toStdString();
#endif
}

TEST(DrivesTest, OnlyThePlacesOfTheUsersDisksAreDrives) {
  for (const char* place : {"/media/anna/USB-STICK", "/run/media/anna/Fotos", "/mnt/daten"}) {
    EXPECT_TRUE(IsUserPlace(place)) << place;
  }
  for (const char* place :
       {"/dev/shm", "/proc", "/boot/efi", "/etc/hosts", "/run/user/1000", "/media", "/mnt", "/mediathek/x"}) {
    EXPECT_FALSE(IsUserPlace(place)) << place;
  }
}

}  // namespace
}  // namespace quillmora
