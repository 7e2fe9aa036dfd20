#include "app/window/focus_mark.h"

#include <QApplication>
#include <QPainter>

namespace quillmora {
namespace {

constexpr int kWidth = 2;

}  // namespace

FocusMark::FocusMark(QWidget* form, QList<QWidget*> marked, const QColor& colour)
    : QWidget(form), marked_(std::move(marked)), colour_(colour) {
  setObjectName("FocusMark");
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  hide();
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { Follow(now); });
}

void FocusMark::Follow(QWidget* focused) {
  if (!focused || !marked_.contains(focused)) {
    hide();
    return;
  }
  // A control inside a frame (the options) has its place in the frame; the mark's is on the form.
  const QRect place(focused->mapTo(parentWidget(), QPoint(0, 0)), focused->size());
  setGeometry(place.adjusted(-kWidth, -kWidth, kWidth, kWidth));
  show();
  raise();
}

void FocusMark::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QPen pen(colour_, kWidth);
  pen.setJoinStyle(Qt::MiterJoin);
  painter.setPen(pen);
  painter.drawRect(QRectF(rect()).adjusted(kWidth / 2.0, kWidth / 2.0, -kWidth / 2.0, -kWidth / 2.0));
}

}  // namespace quillmora
