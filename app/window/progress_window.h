#pragma once
// The conversion's own window: how far it is, which picture it converts, and at the end what failed. The main
// window shows it over itself; `quillmora run-script` shows it alone. It stays open until closed.
#include <QString>
#include <QWidget>
#include <functional>

#include "app/form/form_runs.h"
#include "runner/script_runner.h"

class QCloseEvent;
class QKeyEvent;
class QShowEvent;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QUrl;

namespace quillmora {

class ProgressWindow : public QWidget {
  Q_OBJECT

 public:
  /// A window for the conversion of the gallery in `folder` (an absolute path), titled with the folder's name.
  explicit ProgressWindow(const QString& folder, QWidget* parent = nullptr);

  /// Replaces what opens the gallery (the desktop's browser); it returns whether a browser took the page.
  void SetBrowser(std::function<bool(const QUrl&)> browser);

  /// Shows a line that has started (the current picture) or ended (the count of pictures done).
  void Progress(const ScriptProgress& progress);

  /// Shows the summary and every picture that was not converted (convert's own words behind "Details"), and
  /// offers the gallery unless the conversion was cancelled. A run stopped by a signal closes the window instead:
  /// a newer run of the folder shows its own.
  void Finished(const ScriptResult& result);

  /// The conversion so far, counted by picture.
  const ConversionTally& Tally() const { return tally_; }

 signals:
  /// The user wants the conversion stopped: the button, or closing the window while it converts.
  void StopRequested();
  /// The conversion has ended and Finished has shown it.
  void Done();

 protected:
  /// While it converts, closing stops the conversion first; the window goes once it has stopped.
  void closeEvent(QCloseEvent* event) override;
  /// Over the middle of the main window (if any).
  void showEvent(QShowEvent* event) override;
  /// Esc cancels the conversion, and closes the window once it has ended.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Cancel();
  void CentreOverParent();
  void OpenGallery();

  QString folder_;
  std::function<bool(const QUrl&)> browser_;
  ConversionTally tally_;
  QLabel* heading_;
  QProgressBar* bar_;
  QLabel* state_;
  QPlainTextEdit* failures_;
  QPlainTextEdit* details_;
  QPushButton* showDetails_;
  QPushButton* gallery_;
  QPushButton* close_;
  bool finished_ = false;
  bool cancelling_ = false;
  bool closeAfterEnd_ = false;
};

}  // namespace quillmora
