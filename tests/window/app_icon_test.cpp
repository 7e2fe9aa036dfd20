#include "app/window/app_icon.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QXmlStreamReader>

namespace quillmora {
namespace {

TEST(ProgrammSymbolTest, ACameraOnCyanInSixteenColours) {
  const QImage picture = AppPicture();
  ASSERT_EQ(picture.size(), QSize(32, 32));

  // The 16 colours of the classic icon palette.
  const QSet<QRgb> palette = {qRgb(0, 0, 0),     qRgb(128, 0, 0),     qRgb(0, 128, 0),   qRgb(128, 128, 0),
                              qRgb(0, 0, 128),   qRgb(128, 0, 128),   qRgb(0, 128, 128), qRgb(192, 192, 192),
                              qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
                              qRgb(0, 0, 255),   qRgb(255, 0, 255),   qRgb(0, 255, 255), qRgb(255, 255, 255)};
  int cyan = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const QRgb punkt = picture.pixel(x, y) | 0xff000000u;
      ASSERT_TRUE(palette.contains(punkt)) << x << "," << y << " " << std::hex << punkt;
      if (punkt == qRgb(0, 255, 255)) ++cyan;
    }
  }
  EXPECT_EQ(picture.pixel(0, 0) | 0xff000000u, qRgb(0, 255, 255));
  // The camera covers a good part of the ground, but not all of it.
  EXPECT_GT(cyan, 32 * 32 / 3);
  EXPECT_LT(cyan, 32 * 32 * 3 / 4);
}

// The icon theme's pictures are the window's picture drawn smoothly: in the middle of each of its 32 x 32 cells the
// larger picture has the window picture's colour. Only the lens's circles are drawn differently (round instead of
// stepped); more than half of its cells still match.
TEST(ProgrammSymbolTest, TheThemeIconsShowTheWindowsPicture) {
  const QImage klein = AppPicture();
  for (const int groesse : {64, 256}) {
    SCOPED_TRACE(groesse);
    const QImage gross = AppPicture(groesse);
    ASSERT_EQ(gross.size(), QSize(groesse, groesse));
    const int zelle = groesse / 32;
    int linse = 0, linseGleich = 0;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        const bool gleich = (gross.pixel(x * zelle + zelle / 2, y * zelle + zelle / 2) | 0xff000000u) ==
                            (klein.pixel(x, y) | 0xff000000u);
        if ((x - 15) * (x - 15) + (y - 17) * (y - 17) <= 9 * 9) {
          ++linse;
          linseGleich += gleich;
        } else {
          EXPECT_TRUE(gleich) << x << "," << y;
        }
      }
    }
    EXPECT_GT(linseGleich, linse / 2);
  }
}

TEST(ProgrammSymbolTest, TheSvgIsAWellFormed32By32Document) {
  QXmlStreamReader leser(AppPictureSvg());
  int formen = 0;
  while (!leser.atEnd()) {
    if (leser.readNext() != QXmlStreamReader::StartElement) continue;
    if (leser.name() == u"svg") {
      EXPECT_EQ(leser.attributes().value("viewBox"), u"0 0 32 32");
    }
    if (leser.name() == u"rect" || leser.name() == u"ellipse") ++formen;
  }
  EXPECT_FALSE(leser.hasError()) << leser.errorString().toStdString();
  EXPECT_EQ(formen, 10);  // the ground and the camera's nine shapes
}

}  // namespace
}  // namespace quillmora
