#pragma once
// The program's icon, drawn at start-up rather than shipped as a file.
#include <QIcon>
#include <QImage>

namespace quillmora {

/// The 32 x 32 picture of the icon: a camera on a cyan ground, in the 16 colours of the classic icon palette.
QImage ProgrammBild();

/// The icon for the window and the task bar, made from ProgrammBild(). Needs a running QGuiApplication.
QIcon ProgrammSymbol();

}  // namespace quillmora
