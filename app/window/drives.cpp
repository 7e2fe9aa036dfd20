/*
 * Gathers the roots the drive selector offers and finds which of them holds a path. Drives adds
 * the root and home folders first, then the mounted volumes, each through a lambda that cleans the
 * path and skips duplicates. DriveOf compares paths with LiesIn, using the platform's case rule.
 */
#include "app/window/drives.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace quillmora {
namespace {

#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity kCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kCase = Qt::CaseSensitive;
#endif

bool LiesIn(const QString& path, const QString& root) {
  if (path.compare(root, kCase) == 0) return true;
  // The separator keeps a sibling from matching by prefix: root /media/a does not hold /media/ab,
  // but it does hold /media/a/x.
  const QString withSeparator = root.endsWith('/') ? root : root + '/';
  return path.startsWith(withSeparator, kCase);
}

}  // namespace

QStringList Drives() {
  QStringList roots;
  auto add = [&roots](const QString& path) {
    const QString root = QDir::cleanPath(path);
    for (const QString& known : roots) {
      if (known.compare(root, kCase) == 0) return;
    }
#ifndef Q_OS_WIN
    // Bind mounts of single files (containers do that) and folders the user may not read are no drives.
    const QFileInfo info(root);
    if (!info.isDir() || !info.isReadable()) return;
#endif
    roots << root;
  };

  add(QDir::rootPath());
  add(QDir::homePath());
  QStringList volumes;
  for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
    if (!v.isValid()) continue;
#ifndef Q_OS_WIN
    // Squashfs images of installed packages are mounted read-only by the dozen; nobody keeps pictures there.
    if (v.fileSystemType() == "squashfs" || !IsUserPlace(v.rootPath())) continue;
#endif
    volumes << v.rootPath();
  }
  // Sorting first gives the volumes a steady order after the root and home entries.
  volumes.sort(kCase);
  for (const QString& v : volumes) add(v);
  return roots;
}

bool IsUserPlace(const QString& mountPoint) {
  const QString path = QDir::cleanPath(mountPoint);
  for (const char* place : {"/media", "/run/media", "/mnt"}) {
    if (path.startsWith(QLatin1String(place) + '/')) return true;
  }
  return false;
}

QString DriveOf(const QStringList& drives, const QString& path) {
  const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
  QString best;
  for (const QString& drive : drives) {
    const QString root = QDir::cleanPath(drive);
    // The longest matching root wins: with / and /home/anna both listed, /home/anna/pics gives
    // /home/anna.
    if (LiesIn(clean, root) && root.size() > best.size()) best = drive;
  }
  return best;
}

}  // namespace quillmora
