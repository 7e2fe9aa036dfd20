#include "app/window/programm_symbol.h"

#include <gtest/gtest.h>

#include <QSet>

namespace quillmora {
namespace {

TEST(ProgrammSymbolTest, ACameraOnCyanInSixteenColours) {
  const QImage bild = ProgrammBild();
  ASSERT_EQ(bild.size(), QSize(32, 32));

  // The 16 colours of the classic icon palette.
  const QSet<QRgb> palette = {qRgb(0, 0, 0),     qRgb(128, 0, 0),     qRgb(0, 128, 0),   qRgb(128, 128, 0),
                              qRgb(0, 0, 128),   qRgb(128, 0, 128),   qRgb(0, 128, 128), qRgb(192, 192, 192),
                              qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
                              qRgb(0, 0, 255),   qRgb(255, 0, 255),   qRgb(0, 255, 255), qRgb(255, 255, 255)};
  int cyan = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const QRgb punkt = bild.pixel(x, y) | 0xff000000u;
      ASSERT_TRUE(palette.contains(punkt)) << x << "," << y << " " << std::hex << punkt;
      if (punkt == qRgb(0, 255, 255)) ++cyan;
    }
  }
  EXPECT_EQ(bild.pixel(0, 0) | 0xff000000u, qRgb(0, 255, 255));
  // The camera covers a good part of the ground, but not all of it.
  EXPECT_GT(cyan, 32 * 32 / 3);
  EXPECT_LT(cyan, 32 * 32 * 3 / 4);
}

}  // namespace
}  // namespace quillmora
