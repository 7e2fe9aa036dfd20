#pragma once
// The drives the drive selector offers. Where the file system has no drive letters, the mounted volumes and the
// home folder state in for them.
#include <QString>
#include <QStringList>

namespace quillmora {

/// The roots to offer, in Qt's form ("/", "/home/anna", "C:/"): the file system's root, the home folder and the
/// mounted volumes, each once. On POSIX only the volumes mounted where removable media and other disks go for the
/// user (IsUserPlace), and only folders that can be read; on Windows every drive letter, ready or not, since
/// choosing an empty drive is undone anyway. Never fails; at worst the list holds only the root.
QStringList Drives();

/// Whether a POSIX mount point is where the desktop mounts a disk for the user (below /media, /run/media or /mnt),
/// not a system's own (/dev/shm, /proc, /boot, a container's bind mounts).
bool IsUserPlace(const QString& mountPoint);

/// The drive among `drives` that holds `path`: the longest root the path lies in, or an empty text.
QString DriveOf(const QStringList& drives, const QString& path);

}  // namespace quillmora
