#include "app/window/app_icon.h"

#include <QPainter>
#include <QPixmap>
#include <vector>

namespace quillmora {
namespace {

// Colours of the 16-colour palette only.
const QColor kCyan(0, 255, 255), kGrey(128, 128, 128), kLightGrey(192, 192, 192), kBlack(0, 0, 0),
    kWhite(255, 255, 255), kBlue(0, 0, 255), kRed(255, 0, 0);

// One shape in the 32 x 32 pixel grid. An outlined rectangle covers the pixels x to x + width (a black 1-pixel
// border and the fill inside), as QPainter draws it without antialiasing; a circle is given by its centre pixel and
// radius; a shape without outline covers exactly width x height pixels.
struct Form {
  bool circle;
  int x, y, width, height;
  QColor colour;
  bool outlined = true;
};

const std::vector<Form>& Shapes() {
  static const std::vector<Form> kShapes = {
      {false, 6, 6, 4, 3, kRed},             // release button
      {false, 11, 5, 10, 5, kGrey},          // viewfinder hump
      {false, 3, 9, 25, 16, kGrey},          // body
      {false, 3, 21, 25, 1, kBlack},         // grip band
      {false, 22, 11, 4, 2, kWhite},         // flash window
      {true, 15, 17, 7, 7, kLightGrey},      // lens: mount
      {true, 15, 17, 5, 5, kBlack},          // barrel
      {true, 15, 17, 3, 3, kBlue},           // glass
      {false, 13, 15, 2, 2, kWhite, false},  // reflection
  };
  return kShapes;
}

// Where the shape lies in smooth drawing: an outline's 1-pixel line is centred on the middle of the border pixels.
QRectF Area(const Form& form) {
  const double edge = form.outlined ? 0.5 : 0.0;
  if (form.circle)
    return QRectF(form.x - form.width + edge, form.y - form.height + edge, 2.0 * form.width, 2.0 * form.height);
  return QRectF(form.x + edge, form.y + edge, form.width, form.height);
}

}  // namespace

QImage AppPicture() {
  QImage picture(32, 32, QImage::Format_RGB32);
  picture.fill(kCyan);
  QPainter painter(&picture);
  // Without antialiasing no mixed shades appear at the edges.
  painter.setRenderHint(QPainter::Antialiasing, false);
  for (const Form& form : Shapes()) {
    painter.setPen(form.outlined ? QPen(kBlack) : QPen(Qt::NoPen));
    painter.setBrush(form.colour);
    if (form.circle) {
      painter.drawEllipse(QPoint(form.x, form.y), form.width, form.height);
    } else {
      painter.drawRect(form.x, form.y, form.width, form.height);
    }
  }
  return picture;
}

QImage AppPicture(int size) {
  QImage picture(size, size, QImage::Format_ARGB32);
  picture.fill(kCyan);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.scale(size / 32.0, size / 32.0);
  for (const Form& form : Shapes()) {
    painter.setPen(form.outlined ? QPen(kBlack, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin) : QPen(Qt::NoPen));
    painter.setBrush(form.colour);
    if (form.circle) {
      painter.drawEllipse(Area(form));
    } else {
      painter.drawRect(Area(form));
    }
  }
  return picture;
}

QByteArray AppPictureSvg() {
  QByteArray svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 32\">\n"
      "  <rect width=\"32\" height=\"32\" fill=\"" +
      kCyan.name().toLatin1() + "\"/>\n";
  for (const Form& form : Shapes()) {
    const QRectF f = Area(form);
    const QByteArray colour = " fill=\"" + form.colour.name().toLatin1() + "\"" +
                              (form.outlined ? " stroke=\"" + kBlack.name().toLatin1() + "\"" : QByteArray());
    if (form.circle) {
      svg += "  <ellipse cx=\"" + QByteArray::number(f.center().x()) + "\" cy=\"" + QByteArray::number(f.center().y()) +
             "\" rx=\"" + QByteArray::number(f.width() / 2) + "\" ry=\"" + QByteArray::number(f.height() / 2) + "\"" +
             colour + "/>\n";
    } else {
      svg += "  <rect x=\"" + QByteArray::number(f.x()) + "\" y=\"" + QByteArray::number(f.y()) + "\" width=\"" +
             QByteArray::number(f.width()) + "\" height=\"" + QByteArray::number(f.height()) + "\"" + colour + "/>\n";
    }
  }
  return svg + "</svg>\n";
}

QIcon AppIcon() { return QIcon(QPixmap::fromImage(AppPicture())); }

}  // namespace quillmora
