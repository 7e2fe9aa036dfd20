#include "app/window/app_icon.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QXmlStreamReader>

namespace quillmora {
namespace {

TEST(AppIconTest, ACameraOnCyanInSixteenColours) {
  const QImage picture = AppPicture();
  ASSERT_EQ(picture.size(), QSize(32, 32));

  // The 16 colours of the classic icon palette.
  const QSet<QRgb> palette = {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
                              qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
                              qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
                              qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
  int cyan = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const QRgb pixel = picture.pixel(x, y) | 0xff000000u;
      ASSERT_TRUE(palette.contains(pixel)) << x << "," << y << " " << std::hex << pixel;
      if (pixel == qRgb(0, 255, 255)) ++cyan;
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
TEST(AppIconTest, TheThemeIconsShowTheWindowsPicture) {
  const QImage small = AppPicture();
  for (const int size : {64, 256}) {
    SCOPED_TRACE(size);
    const QImage large = AppPicture(size);
    ASSERT_EQ(large.size(), QSize(size, size));
    const int cell = size / 32;
    int lens = 0, lensSame = 0;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        const bool same =
            (large.pixel(x * cell + cell / 2, y * cell + cell / 2) | 0xff000000u) == (small.pixel(x, y) | 0xff000000u);
        if ((x - 15) * (x - 15) + (y - 17) * (y - 17) <= 9 * 9) {
          ++lens;
          lensSame += same;
        } else {
          EXPECT_TRUE(same) << x << "," << y;
        }
      }
    }
    EXPECT_GT(lensSame, lens / 2);
  }
}

TEST(AppIconTest, TheSvgIsAWellFormed32By32Document) {
  QXmlStreamReader reader(AppPictureSvg());
  int shapes = 0;
  while (!reader.atEnd()) {
    if (reader.readNext() != QXmlStreamReader::StartElement) continue;
    if (reader.name() == u"svg") {
      EXPECT_EQ(reader.attributes().value("viewBox"), u"0 0 32 32");
    }
    if (reader.name() == u"rect" || reader.name() == u"ellipse") ++shapes;
  }
  EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
  EXPECT_EQ(shapes, 10);  // the ground and the camera's nine shapes
}

}  // namespace
}  // namespace quillmora
