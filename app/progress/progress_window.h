#pragma once
// The conversion's own window, in place of the console window in which the command interpreter runs wizard.bat
// on Windows: how far it is, which picture it converts, and at the end what failed. It stays open until closed.
#include <QSet>
#include <QString>
#include <QWidget>

#include "runner/script_runner.h"

class QCloseEvent;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace quillmora {

class ProgressWindow : public QWidget {
  Q_OBJECT

 public:
  /// A window for the conversion of the gallery in `folder` (an absolute path), titled with the folder's name.
  explicit ProgressWindow(const QString& folder, QWidget* parent = nullptr);

  /// Shows a line that has started (the current picture) or ended (the count of pictures done).
  void Progress(const ScriptProgress& fortschritt);

  /// Shows the summary and every failure with convert's own message, and offers the gallery. A run stopped by a
  /// signal closes the window instead: a newer run of the folder shows its own.
  void Finished(const ScriptResult& ergebnis);

 signals:
  /// The user wants the conversion stopped: the button, or closing the window while it converts.
  void StopRequested();

 protected:
  /// While it converts, closing stops the conversion first; the window goes once it has stopped.
  void closeEvent(QCloseEvent* ereignis) override;

 private:
  void Abbrechen();
  void GalerieOeffnen();

  QString ordner_;
  QLabel* ueberschrift_;
  QProgressBar* balken_;
  QLabel* zustand_;
  QPlainTextEdit* fehler_;
  QPushButton* galerie_;
  QPushButton* schliessen_;
  QSet<QString> fehlerhafteBilder_;
  bool fertig_ = false;
  bool abbruch_ = false;
  bool schliessenNachEnde_ = false;
};

}  // namespace quillmora
