#include "app/window/app_icon.h"

#include <QPainter>
#include <QPixmap>
#include <vector>

namespace quillmora {
namespace {

// Colours of the 16-colour palette only.
const QColor kCyan(0, 255, 255), kGrau(128, 128, 128), kHellgrau(192, 192, 192), kSchwarz(0, 0, 0),
    kWeiss(255, 255, 255), kBlau(0, 0, 255), kRot(255, 0, 0);

// One shape in the 32 x 32 pixel grid. An outlined rectangle covers the pixels x to x + width (a black 1-pixel
// border and the fill inside), as QPainter draws it without antialiasing; a circle is given by its centre pixel and
// radius; a shape without outline covers exactly width x height pixels.
struct Form {
  bool kreis;
  int x, y, width, height;
  QColor farbe;
  bool umrandet = true;
};

const std::vector<Form>& Formen() {
  static const std::vector<Form> kShapes = {
      {false, 6, 6, 4, 3, kRot},             // release button
      {false, 11, 5, 10, 5, kGrau},          // viewfinder hump
      {false, 3, 9, 25, 16, kGrau},          // body
      {false, 3, 21, 25, 1, kSchwarz},       // grip band
      {false, 22, 11, 4, 2, kWeiss},         // flash window
      {true, 15, 17, 7, 7, kHellgrau},       // lens: mount
      {true, 15, 17, 5, 5, kSchwarz},        // barrel
      {true, 15, 17, 3, 3, kBlau},           // glass
      {false, 13, 15, 2, 2, kWeiss, false},  // reflection
  };
  return kShapes;
}

// Where the shape lies in smooth drawing: an outline's 1-pixel line is centred on the middle of the border pixels.
QRectF Flaeche(const Form& form) {
  const double rand = form.umrandet ? 0.5 : 0.0;
  if (form.kreis)
    return QRectF(form.x - form.width + rand, form.y - form.height + rand, 2.0 * form.width, 2.0 * form.height);
  return QRectF(form.x + rand, form.y + rand, form.width, form.height);
}

}  // namespace

QImage AppPicture() {
  QImage picture(32, 32, QImage::Format_RGB32);
  picture.fill(kCyan);
  QPainter maler(&picture);
  // Without antialiasing no mixed shades appear at the edges.
  maler.setRenderHint(QPainter::Antialiasing, false);
  for (const Form& form : Formen()) {
    maler.setPen(form.umrandet ? QPen(kSchwarz) : QPen(Qt::NoPen));
    maler.setBrush(form.farbe);
    if (form.kreis) {
      maler.drawEllipse(QPoint(form.x, form.y), form.width, form.height);
    } else {
      maler.drawRect(form.x, form.y, form.width, form.height);
    }
  }
  return picture;
}

QImage AppPicture(int groesse) {
  QImage picture(groesse, groesse, QImage::Format_ARGB32);
  picture.fill(kCyan);
  QPainter maler(&picture);
  maler.setRenderHint(QPainter::Antialiasing, true);
  maler.scale(groesse / 32.0, groesse / 32.0);
  for (const Form& form : Formen()) {
    maler.setPen(form.umrandet ? QPen(kSchwarz, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin) : QPen(Qt::NoPen));
    maler.setBrush(form.farbe);
    if (form.kreis) {
      maler.drawEllipse(Flaeche(form));
    } else {
      maler.drawRect(Flaeche(form));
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
  for (const Form& form : Formen()) {
    const QRectF f = Flaeche(form);
    const QByteArray farbe = " fill=\"" + form.farbe.name().toLatin1() + "\"" +
                             (form.umrandet ? " stroke=\"" + kSchwarz.name().toLatin1() + "\"" : QByteArray());
    if (form.kreis) {
      svg += "  <ellipse cx=\"" + QByteArray::number(f.center().x()) + "\" cy=\"" + QByteArray::number(f.center().y()) +
             "\" rx=\"" + QByteArray::number(f.width() / 2) + "\" ry=\"" + QByteArray::number(f.height() / 2) + "\"" +
             farbe + "/>\n";
    } else {
      svg += "  <rect x=\"" + QByteArray::number(f.x()) + "\" y=\"" + QByteArray::number(f.y()) + "\" width=\"" +
             QByteArray::number(f.width()) + "\" height=\"" + QByteArray::number(f.height()) + "\"" + farbe + "/>\n";
    }
  }
  return svg + "</svg>\n";
}

QIcon AppIcon() { return QIcon(QPixmap::fromImage(AppPicture())); }

}  // namespace quillmora
