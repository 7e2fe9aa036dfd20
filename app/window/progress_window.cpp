#include "app/window/progress_window.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "app/form/conversion_text.h"
#include "app/window/app_icon.h"
#include "app/window/form_text_qt.h"
#include "app/window/qt_text.h"

namespace quillmora {

ProgressWindow::ProgressWindow(const QString& folder, QWidget* parent)
    // A dialog of its parent: the window manager keeps it in front of the main window.
    : QWidget(parent, parent ? Qt::Dialog : Qt::Window),
      folder_(QDir::cleanPath(folder)),
      browser_([](const QUrl& page) { return QDesktopServices::openUrl(page); }) {
  const QString name = QFileInfo(folder_).fileName();
  setWindowTitle((name.isEmpty() ? folder_ : name) + QStringLiteral(" – QuillMora"));
  setWindowIcon(AppIcon());

  heading_ = new QLabel(Translated(ConversionHeading(ToUtf8(QDir::toNativeSeparators(folder_)))), this);
  heading_->setTextFormat(Qt::PlainText);  // folder and picture names are never markup
  heading_->setWordWrap(true);
  QFont bold = heading_->font();
  bold.setBold(true);
  heading_->setFont(bold);

  bar_ = new QProgressBar(this);
  bar_->setRange(0, 0);  // moving until the first line starts: the lines are read, an earlier run may end
  bar_->setTextVisible(true);

  state_ = new QLabel(Translated(kPreparingText), this);
  state_->setTextFormat(Qt::PlainText);
  state_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  failures_ = new QPlainTextEdit(this);
  failures_->setReadOnly(true);
  failures_->setVisible(false);
  // ImageMagick's own words, for whoever wants them.
  details_ = new QPlainTextEdit(this);
  details_->setReadOnly(true);
  details_->setVisible(false);

  showDetails_ = new QPushButton(Translated(kDetailsText), this);
  showDetails_->setCheckable(true);
  showDetails_->setVisible(false);
  connect(showDetails_, &QPushButton::toggled, details_, &QWidget::setVisible);
  gallery_ = new QPushButton(Translated(kOpenGalleryText), this);
  gallery_->setEnabled(false);
  close_ = new QPushButton(Translated(kCancelText), this);
  connect(gallery_, &QPushButton::clicked, this, &ProgressWindow::OpenGallery);
  connect(close_, &QPushButton::clicked, this, [this] {
    if (finished_) {
      close();
    } else {
      Cancel();
    }
  });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(gallery_);
  buttons->addWidget(showDetails_);
  buttons->addStretch(1);
  buttons->addWidget(close_);
  auto* column = new QVBoxLayout(this);
  column->addWidget(heading_);
  column->addWidget(bar_);
  column->addWidget(state_);
  column->addWidget(failures_, 1);
  column->addWidget(details_, 1);
  column->addLayout(buttons);
  resize(520, sizeHint().height());
}

void ProgressWindow::SetBrowser(std::function<bool(const QUrl&)> browser) { browser_ = std::move(browser); }

void ProgressWindow::Progress(const ScriptProgress& progress) {
  // A stop asked for before the runner listened is asked again once it runs.
  if (cancelling_) emit StopRequested();
  tally_.Add(progress);
  if (bar_->maximum() != progress.pictures) bar_->setRange(0, progress.pictures);
  bar_->setValue(progress.picturesDone);
  bar_->setFormat(Translated(ConversionCounts(progress.picturesDone, progress.pictures)));
  if (progress.started && !cancelling_) state_->setText(Translated(CurrentPicture(progress.picture)));
}

void ProgressWindow::Finished(const ScriptResult& result) {
  finished_ = true;
  tally_.Finish(result);
  emit Done();
  if (result.signal != 0 || closeAfterEnd_) {
    close();
    return;
  }
  if (tally_.Pictures() == 0) {  // no line ran
    // Stop the moving bar without claiming work done.
    bar_->setRange(0, 1);
    bar_->setTextVisible(false);
  }
  state_->setText(Translated(ConversionSummary(result, tally_)).join(QLatin1Char(' ')));

  const QStringList lines = Translated(ConversionLines(tally_));
  QStringList raw;
  for (const ScriptMessage& message : result.messages) raw << ToQString(ShownDetail(MessageText(message)));
  for (const ScriptMessage& warning : result.warnings) raw << ToQString(ShownDetail(WarningText(warning)));
  for (const std::string& hint : result.hints) raw << ToQString(ShownDetail(hint));
  if (!lines.isEmpty() || !raw.isEmpty()) {
    failures_->setPlainText(lines.isEmpty() ? Translated(RemarksText(result)) : lines.join(QLatin1Char('\n')));
    failures_->setVisible(true);
    details_->setPlainText(raw.join(QLatin1Char('\n')));
    showDetails_->setVisible(!raw.isEmpty());
    resize(std::max(width(), 640), std::max(height(), 320));
    CentreOverParent();
  }

  // A cancelled gallery lists pictures that were never made: it is not offered.
  gallery_->setEnabled(!result.stopped && QFileInfo::exists(folder_ + QStringLiteral("/index.htm")));
  close_->setText(Translated(kCloseText));
  close_->setEnabled(true);
  close_->setDefault(true);
  close_->setFocus();
}

void ProgressWindow::showEvent(QShowEvent* event) {
  CentreOverParent();
  QWidget::showEvent(event);
}

void ProgressWindow::CentreOverParent() {
  // Over the middle of the main window, not wherever the desktop puts new windows.
  const QWidget* main = parentWidget();
  if (!main) return;
  QRect place = frameGeometry();
  place.moveCenter(main->frameGeometry().center());
  // A main window near the screen's edge would push a wider progress window off the screen.
  if (const QScreen* screen = main->screen()) {
    const QRect room = screen->availableGeometry();
    place.moveLeft(std::clamp(place.left(), room.left(), std::max(room.left(), room.right() - place.width() + 1)));
    place.moveTop(std::clamp(place.top(), room.top(), std::max(room.top(), room.bottom() - place.height() + 1)));
  }
  move(place.topLeft());
}

void ProgressWindow::closeEvent(QCloseEvent* event) {
  if (finished_) {
    event->accept();
    return;
  }
  // The pictures the runner is writing are removed when it stops; the window goes once they are.
  closeAfterEnd_ = true;
  Cancel();
  event->ignore();
}

void ProgressWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    if (finished_) {
      close();
    } else if (!cancelling_) {
      Cancel();
    }
    return;
  }
  QWidget::keyPressEvent(event);
}

void ProgressWindow::Cancel() {
  cancelling_ = true;
  close_->setEnabled(false);
  state_->setText(Translated(kCancellingText));
  emit StopRequested();
}

void ProgressWindow::OpenGallery() {
  const QString page = folder_ + QStringLiteral("/index.htm");
  if (browser_(QUrl::fromLocalFile(page))) return;
  QMessageBox box(QMessageBox::Warning, QStringLiteral("QuillMora"),
                  Translated(NoBrowserMessage(ToUtf8(QDir::toNativeSeparators(page)))), QMessageBox::Ok, this);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace quillmora
