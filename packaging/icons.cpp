// Writes the program's icon into an icon theme folder: hicolor/NxN/apps/quillmora.png for every size the desktops
// ask for, and hicolor/scalable/apps/quillmora.svg. Run at build time; the window draws the same picture.
// With --ico FILE it writes the icon of the Windows programs instead (app/win32_window/quillmora.ico, kept in the
// sources because the Windows cross build has no Qt to draw it; a window test checks that it is still current).
#include <QDir>
#include <QFile>
#include <QtEndian>
#include <cstdio>

#include "app/window/app_icon.h"

namespace {

void Append16(QByteArray& bytes, quint16 value) {
  value = qToLittleEndian(value);
  bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void Append32(QByteArray& bytes, quint32 value) {
  value = qToLittleEndian(value);
  bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// One image of an .ico file: a 32-bit bottom-up bitmap of twice the height (the picture, then an all-opaque mask),
// uncompressed so that the file's bytes depend on the picture alone.
QByteArray IcoBitmap(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  const int side = image.width();
  const int maskRow = ((side + 31) / 32) * 4;
  QByteArray bytes;
  Append32(bytes, 40);
  Append32(bytes, static_cast<quint32>(side));
  Append32(bytes, static_cast<quint32>(2 * side));
  Append16(bytes, 1);
  Append16(bytes, 32);
  Append32(bytes, 0);
  Append32(bytes, static_cast<quint32>(side * side * 4 + maskRow * side));
  for (int i = 0; i < 4; ++i) Append32(bytes, 0);
  for (int y = side - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < side; ++x) Append32(bytes, row[x] | 0xff000000u);
  }
  bytes.append(QByteArray(maskRow * side, '\0'));
  return bytes;
}

// The classic 32 x 32 picture, and the smooth one in the other sizes Windows asks for.
QByteArray Ico() {
  QList<QByteArray> images;
  QList<int> sides;
  for (const int side : {16, 24, 32, 48, 64}) {
    images << IcoBitmap(side == 32 ? quillmora::AppPicture() : quillmora::AppPicture(side));
    sides << side;
  }
  QByteArray ico;
  Append16(ico, 0);
  Append16(ico, 1);
  Append16(ico, static_cast<quint16>(images.size()));
  quint32 offset = 6 + 16 * static_cast<quint32>(images.size());
  for (qsizetype i = 0; i < images.size(); ++i) {
    ico.append(static_cast<char>(sides[i]));
    ico.append(static_cast<char>(sides[i]));
    ico.append('\0');
    ico.append('\0');
    Append16(ico, 1);
    Append16(ico, 32);
    Append32(ico, static_cast<quint32>(images[i].size()));
    Append32(ico, offset);
    offset += static_cast<quint32>(images[i].size());
  }
  for (const QByteArray& image : images) ico += image;
  return ico;
}

bool WriteFile(const QString& name, const QByteArray& bytes) {
  QFile file(name);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && QByteArray(argv[1]) == "--ico") {
    if (WriteFile(QFile::decodeName(argv[2]), Ico())) return 0;
    std::fprintf(stderr, "quillmora_icons: cannot write %s\n", argv[2]);
    return 1;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: quillmora_icons FOLDER | --ico FILE\n");
    return 2;
  }
  const QString theme = QFile::decodeName(argv[1]) + "/hicolor/";
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QString folder = theme + QString("%1x%1/apps").arg(size);
    if (!QDir().mkpath(folder) || !quillmora::AppPicture(size).save(folder + "/quillmora.png")) {
      std::fprintf(stderr, "quillmora_icons: cannot write %s/quillmora.png\n", qPrintable(folder));
      return 1;
    }
  }
  const QString svg = theme + "scalable/apps/quillmora.svg";
  if (!QDir().mkpath(theme + "scalable/apps") || !WriteFile(svg, quillmora::AppPictureSvg())) {
    std::fprintf(stderr, "quillmora_icons: cannot write %s\n", qPrintable(svg));
    return 1;
  }
  return 0;
}
