#pragma once
// The program's icon, drawn from one list of shapes: for the window at start-up, and as the files of the desktop's
// icon theme (PNG in every size and SVG) when the package is built.
#include <QByteArray>
#include <QIcon>
#include <QImage>

namespace quillmora {

/// The 32 x 32 picture of the icon: a camera on a cyan ground, in the 16 colours of the classic icon palette.
QImage AppPicture();

/// The same picture drawn smoothly at `size` x `size` pixels, for the icon theme.
QImage AppPicture(int size);

/// The same picture as an SVG document with a 32 x 32 view box, for the icon theme.
QByteArray AppPictureSvg();

/// The icon for the window and the task bar, made from AppPicture(). Needs a running QGuiApplication.
QIcon AppIcon();

}  // namespace quillmora
