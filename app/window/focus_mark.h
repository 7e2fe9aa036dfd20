#pragma once
// A frame drawn around the control that has the keyboard focus. The desktop's own focus mark on a button, a
// selector, the folder tree or an option is a faint dotted line that vanishes on the form's navy ground.
#include <QColor>
#include <QList>
#include <QWidget>

namespace quillmora {

class FocusMark : public QWidget {
  Q_OBJECT

 public:
  /// A mark of `colour` on `form` that follows the focus among `marked` (controls on `form`, inside frames too).
  FocusMark(QWidget* form, QList<QWidget*> marked, const QColor& colour);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Follow(QWidget* focused);

  QList<QWidget*> marked_;
  QColor colour_;
};

}  // namespace quillmora
