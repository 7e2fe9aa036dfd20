#include "app/window/programm_symbol.h"

#include <QPainter>
#include <QPixmap>

namespace quillmora {

QImage ProgrammBild() {
  // Colours of the 16-colour palette only; without antialiasing no mixed shades appear at the edges.
  const QColor cyan(0, 255, 255), grau(128, 128, 128), hellgrau(192, 192, 192), schwarz(0, 0, 0),
      weiss(255, 255, 255), blau(0, 0, 255), rot(255, 0, 0);

  QImage bild(32, 32, QImage::Format_RGB32);
  bild.fill(cyan);
  QPainter maler(&bild);
  maler.setRenderHint(QPainter::Antialiasing, false);
  maler.setPen(schwarz);

  maler.setBrush(rot);  // release button
  maler.drawRect(6, 6, 4, 3);
  maler.setBrush(grau);  // viewfinder hump
  maler.drawRect(11, 5, 10, 5);
  maler.drawRect(3, 9, 25, 16);  // body
  maler.setBrush(schwarz);  // grip band
  maler.drawRect(3, 21, 25, 1);
  maler.setBrush(weiss);  // flash window
  maler.drawRect(22, 11, 4, 2);

  maler.setBrush(hellgrau);  // lens: mount, barrel, glass, reflection
  maler.drawEllipse(QPoint(15, 17), 7, 7);
  maler.setBrush(schwarz);
  maler.drawEllipse(QPoint(15, 17), 5, 5);
  maler.setBrush(blau);
  maler.drawEllipse(QPoint(15, 17), 3, 3);
  maler.setPen(Qt::NoPen);
  maler.setBrush(weiss);
  maler.drawRect(13, 15, 2, 2);
  maler.end();
  return bild;
}

QIcon ProgrammSymbol() { return QIcon(QPixmap::fromImage(ProgrammBild())); }

}  // namespace quillmora
