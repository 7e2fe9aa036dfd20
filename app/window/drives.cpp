#include "app/window/drives.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace quillmora {
namespace {

#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity kGross = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kGross = Qt::CaseSensitive;
#endif

bool LiesIn(const QString& pfad, const QString& wurzel) {
  if (pfad.compare(wurzel, kGross) == 0) return true;
  const QString mitTrenner = wurzel.endsWith('/') ? wurzel : wurzel + '/';
  return pfad.startsWith(mitTrenner, kGross);
}

}  // namespace

QStringList Drives() {
  QStringList wurzeln;
  auto dazu = [&wurzeln](const QString& pfad) {
    const QString wurzel = QDir::cleanPath(pfad);
    for (const QString& da : wurzeln) {
      if (da.compare(wurzel, kGross) == 0) return;
    }
#ifndef Q_OS_WIN
    // Bind mounts of single files (containers do that) and folders the user may not read are no drives.
    const QFileInfo info(wurzel);
    if (!info.isDir() || !info.isReadable()) return;
#endif
    wurzeln << wurzel;
  };

  dazu(QDir::rootPath());
  dazu(QDir::homePath());
  QStringList volumen;
  for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
    if (!v.isValid()) continue;
#ifndef Q_OS_WIN
    // Squashfs images of installed packages are mounted read-only by the dozen; nobody keeps pictures there.
    if (v.fileSystemType() == "squashfs") continue;
#endif
    volumen << v.rootPath();
  }
  volumen.sort(kGross);
  for (const QString& v : volumen) dazu(v);
  return wurzeln;
}

QString DriveOf(const QStringList& laufwerke, const QString& pfad) {
  const QString sauber = QDir::cleanPath(QDir::fromNativeSeparators(pfad));
  QString bestes;
  for (const QString& laufwerk : laufwerke) {
    const QString wurzel = QDir::cleanPath(laufwerk);
    if (LiesIn(sauber, wurzel) && wurzel.size() > bestes.size()) bestes = laufwerk;
  }
  return bestes;
}

}  // namespace quillmora
