/*
 * Shows one gallery's conversion in its own window. The runner's progress reports move a bar and
 * name the current picture. The final result becomes a summary line, with the messages, warnings
 * and hints listed below it, and the buttons then offer the gallery and closing. Cancelling, by
 * the button or by closing the window, sets a flag and emits StopRequested. Progress repeats that
 * request while the flag holds, and a close during the run waits until Finished closes the window.
 */
#include "app/progress/progress_window.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "app/window/qt_text.h"

namespace quillmora {
namespace {

// Nominative count for the summary: 1 gives "1 Bild", 3 gives "3 Bilder".
QString Pictures(int anzahl) { return anzahl == 1 ? QStringLiteral("1 Bild") : QStringLiteral("%1 Bilder").arg(anzahl); }

// "von 9 Bildern": the dative after "von".
QString OfPictures(int anzahl) {
  return anzahl == 1 ? QStringLiteral("1 Bild") : QStringLiteral("%1 Bildern").arg(anzahl);
}

}  // namespace

ProgressWindow::ProgressWindow(const QString& folder, QWidget* parent)
    : QWidget(parent), ordner_(QDir::cleanPath(folder)) {
  const QString name = QFileInfo(ordner_).fileName();
  setWindowTitle((name.isEmpty() ? ordner_ : name) + QStringLiteral(" – QuillMora"));

  ueberschrift_ = new QLabel(QStringLiteral("Bilder umwandeln in %1").arg(QDir::toNativeSeparators(ordner_)), this);
  ueberschrift_->setTextFormat(Qt::PlainText);  // folder and picture names are never markup
  ueberschrift_->setWordWrap(true);
  QFont fett = ueberschrift_->font();
  fett.setBold(true);
  ueberschrift_->setFont(fett);

  balken_ = new QProgressBar(this);
  balken_->setRange(0, 0);  // moving until the first line starts: the lines are read, an earlier run may end
  // %v and %m are the bar's value and maximum, so 4 done of 9 shows "4 / 9 Bilder".
  balken_->setFormat(QStringLiteral("%v / %m Bilder"));
  balken_->setTextVisible(true);

  zustand_ = new QLabel(QStringLiteral("Wird vorbereitet …"), this);
  zustand_->setTextFormat(Qt::PlainText);
  zustand_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  fehler_ = new QPlainTextEdit(this);
  fehler_->setReadOnly(true);
  fehler_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  fehler_->setVisible(false);

  galerie_ = new QPushButton(QStringLiteral("Galerie öffnen"), this);
  // Enabled only in Finished, and only when index.htm exists by then.
  galerie_->setEnabled(false);
  schliessen_ = new QPushButton(QStringLiteral("Abbrechen"), this);
  connect(galerie_, &QPushButton::clicked, this, &ProgressWindow::GalerieOeffnen);
  connect(schliessen_, &QPushButton::clicked, this, [this] {
    if (fertig_) {
      close();
    } else {
      Abbrechen();
    }
  });

  auto* knoepfe = new QHBoxLayout;
  knoepfe->addWidget(galerie_);
  knoepfe->addStretch(1);
  knoepfe->addWidget(schliessen_);
  auto* spalte = new QVBoxLayout(this);
  spalte->addWidget(ueberschrift_);
  spalte->addWidget(balken_);
  spalte->addWidget(zustand_);
  spalte->addWidget(fehler_, 1);
  spalte->addLayout(knoepfe);
  resize(520, sizeHint().height());
}

void ProgressWindow::Progress(const ScriptProgress& fortschritt) {
  // A stop asked for before the runner listened is asked again once it runs.
  if (abbruch_) emit StopRequested();
  // The range is set only when the count changes, so the first report with 9 pictures turns the
  // moving bar into 0 to 9 once.
  if (balken_->maximum() != fortschritt.pictures) balken_->setRange(0, fortschritt.pictures);
  balken_->setValue(fortschritt.picturesDone);
  // An ended line that failed records its picture; because the records are a set, a picture with
  // several failed lines counts once.
  if (!fortschritt.ok && !fortschritt.started) fehlerhafteBilder_.insert(ToShownQString(fortschritt.picture));
  // After a stop, the status keeps "Wird abgebrochen …" instead of naming pictures.
  if (fortschritt.started && !abbruch_) {
    zustand_->setText(QStringLiteral("Aktuelles Bild: ") + ToShownQString(fortschritt.picture));
  }
}

void ProgressWindow::Finished(const ScriptResult& ergebnis) {
  fertig_ = true;
  // With a signal, or with a close asked for during the run, the window goes without a summary.
  if (ergebnis.signal != 0 || schliessenNachEnde_) {
    close();
    return;
  }
  const int bilder = balken_->maximum();  // 0 when no line ran
  const int fehlerhaft = static_cast<int>(fehlerhafteBilder_.size());
  // The bar's value counts the pictures done, failed ones included, so 9 done with 2 failed gives
  // 7; max keeps the count from going below 0.
  const int gelungen = std::max(0, balken_->value() - fehlerhaft);
  if (bilder == 0) {
    // Stop the moving bar without claiming work done.
    balken_->setRange(0, 1);
    balken_->setTextVisible(false);
  }
  QString text;
  if (ergebnis.stopped) {
    text = QStringLiteral("Abgebrochen: %1 von %2 umgewandelt.").arg(gelungen).arg(OfPictures(bilder));
  } else if (bilder == 0) {
    // With no picture, the messages tell a run that failed before any line apart from one with
    // nothing to do.
    text = ergebnis.messages.empty() ? QStringLiteral("Nichts umzuwandeln.") : QStringLiteral("Nichts umgewandelt.");
  } else if (fehlerhaft == 0) {
    text = QStringLiteral("Fertig: %1 umgewandelt.").arg(Pictures(gelungen));
  } else {
    text = QStringLiteral("Fertig: %1 von %2 umgewandelt, %3 mit Fehlern.")
               .arg(gelungen)
               .arg(OfPictures(bilder))
               .arg(fehlerhaft);
  }
  if (!ergebnis.warnings.empty()) {
    text += ergebnis.warnings.size() == 1 ? QStringLiteral(" 1 Bild mit Warnung.")
                                           : QStringLiteral(" %1 Bilder mit Warnungen.").arg(ergebnis.warnings.size());
  }
  if (ergebnis.skipped > 0) {
    text += ergebnis.skipped == 1
                ? QStringLiteral(" 1 Zeile des Skripts nicht ausgeführt.")
                : QStringLiteral(" %1 Zeilen des Skripts nicht ausgeführt.").arg(ergebnis.skipped);
  }
  zustand_->setText(text);

  QStringList zeilen;
  for (const ScriptMessage& message : ergebnis.messages) zeilen << ToShownQString(MessageText(message));
  for (const ScriptMessage& warning : ergebnis.warnings) zeilen << ToShownQString(WarningText(warning));
  for (const std::string& hinweis : ergebnis.hints) zeilen << ToShownQString(hinweis);
  // The text box appears, and the window grows to at least 640 by 320, only when there is
  // something to list.
  if (!zeilen.isEmpty()) {
    fehler_->setPlainText(zeilen.join(QLatin1Char('\n')));
    fehler_->setVisible(true);
    resize(std::max(width(), 640), std::max(height(), 320));
  }

  // Checked now, so the button offers the gallery only when the run left an index.htm in the
  // folder.
  galerie_->setEnabled(QFileInfo::exists(ordner_ + QStringLiteral("/index.htm")));
  schliessen_->setText(QStringLiteral("Schließen"));
  schliessen_->setEnabled(true);
  schliessen_->setDefault(true);
  schliessen_->setFocus();
}

void ProgressWindow::closeEvent(QCloseEvent* ereignis) {
  // After Finished, the close goes ahead; Finished itself calls close() for a signalled run or a
  // pending close, which lands here.
  if (fertig_) {
    ereignis->accept();
    return;
  }
  // The pictures the runner is writing are removed when it stops; the window goes once they are.
  schliessenNachEnde_ = true;
  Abbrechen();
  ereignis->ignore();
}

void ProgressWindow::Abbrechen() {
  // The flag keeps Progress from naming pictures and makes each later progress report repeat the
  // stop request.
  abbruch_ = true;
  schliessen_->setEnabled(false);
  zustand_->setText(QStringLiteral("Wird abgebrochen …"));
  emit StopRequested();
}

void ProgressWindow::GalerieOeffnen() {
  QDesktopServices::openUrl(QUrl::fromLocalFile(ordner_ + QStringLiteral("/index.htm")));
}

}  // namespace quillmora
