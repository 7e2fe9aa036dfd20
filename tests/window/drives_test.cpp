#include "app/window/drives.h"

#include <gtest/gtest.h>

#include <QDir>

namespace quillmora {
namespace {

TEST(LaufwerkVonTest, TheLongestRootThatHoldsThePathWins) {
  const QStringList laufwerke = {"/", "/home/anna", "/media/usb", "/media/usb2"};
  const struct {
    const char* pfad;
    const char* laufwerk;
  } faelle[] = {
      {"/", "/"},
      {"/etc", "/"},
      {"/home/anna", "/home/anna"},
      {"/home/anna/Bilder/", "/home/anna"},
      {"/home/annabell", "/"},  // a common prefix is no folder boundary
      {"/media/usb2/x", "/media/usb2"},
      {"/media/usb/../usb2", "/media/usb2"},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.pfad);
    EXPECT_EQ(DriveOf(laufwerke, fall.pfad), fall.laufwerk);
  }
  EXPECT_EQ(DriveOf({"/media/usb"}, "/home"), "");
}

TEST(LaufwerkeTest, OffersTheRootAndTheHomeFolderOnceEach) {
  QStringList laufwerke = Drives();
  ASSERT_FALSE(laufwerke.isEmpty());
  EXPECT_EQ(laufwerke.front(), QDir::cleanPath(QDir::rootPath()));
  EXPECT_EQ(laufwerke.count(QDir::cleanPath(QDir::homePath())), 1);
  EXPECT_EQ(laufwerke.removeDuplicates(), 0);
}

}  // namespace
}  // namespace quillmora
