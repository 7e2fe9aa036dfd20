// Writes the program's icon into an icon theme folder: hicolor/NxN/apps/quillmora.png for every size the desktops
// ask for, and hicolor/scalable/apps/quillmora.svg. Run at build time; the window draws the same picture.
#include <QDir>
#include <QFile>
#include <cstdio>

#include "app/window/app_icon.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quillmora_icons FOLDER\n");
    return 2;
  }
  const QString thema = QFile::decodeName(argv[1]) + "/hicolor/";
  for (const int groesse : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QString ordner = thema + QString("%1x%1/apps").arg(groesse);
    if (!QDir().mkpath(ordner) || !quillmora::AppPicture(groesse).save(ordner + "/quillmora.png")) {
      std::fprintf(stderr, "quillmora_icons: cannot write %s/quillmora.png\n", qPrintable(ordner));
      return 1;
    }
  }
  QFile svg(thema + "scalable/apps/quillmora.svg");
  if (!QDir().mkpath(thema + "scalable/apps") || !svg.open(QIODevice::WriteOnly) ||
      svg.write(quillmora::AppPictureSvg()) < 0 || !svg.flush()) {
    std::fprintf(stderr, "quillmora_icons: cannot write %s\n", qPrintable(svg.fileName()));
    return 1;
  }
  return 0;
}
