#include "app/progress/run_script_with_window.h"


#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdlib>
#include <thread>

#include "app/progress/progress_window.h"
#include "text/path.h"
#include "runner/script_runner.h"
#include "app/console/console.h"
#include "platform/process.h"

namespace quillmora {
namespace {

// Qt ends the process when it cannot reach the display it is told of, and a runner that ended so would convert
// nothing. A child tries first; this process has no threads yet, so forking is safe.
bool DisplayReachable() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((x == nullptr || *x == '\0') && (wayland == nullptr || *wayland == '\0')) return false;
  return SucceedsInChild([] {
    int argc = 1;
    char name[] = "quillmora";
    char* argv[] = {name, nullptr};
    QGuiApplication attempt(argc, argv);
  });
}

}  // namespace

int RunScriptWithWindow(const std::string& pfad, const RunScriptOptions& options) {
  if (!DisplayReachable()) return RunScriptCommand(pfad, options);

  int argc = 1;
  char name[] = "quillmora";
  char* argv[] = {name, nullptr};
  QApplication anwendung(argc, argv);
  const std::string nativ = NativePath(pfad);
  const QFileInfo skript(QString::fromUtf8(nativ.data(), static_cast<qsizetype>(nativ.size())));
  ProgressWindow fenster(skript.absolutePath());
  QObject::connect(&fenster, &ProgressWindow::StopRequested, [] { RequestStop(); });
  fenster.show();
  fenster.raise();
  fenster.activateWindow();

  // The conversion on a thread of its own, so that the window answers; what it reports is queued to the window.
  ScriptResult ergebnis;
  std::thread arbeit([&] {
    ScriptResult linesDone = RunScript(pfad, options, [&fenster](const ScriptProgress& fortschritt) {
      QMetaObject::invokeMethod(
          &fenster, [&fenster, fortschritt] { fenster.Progress(fortschritt); }, Qt::QueuedConnection);
    });
    QMetaObject::invokeMethod(
        &fenster, [&fenster, linesDone] { fenster.Finished(linesDone); }, Qt::QueuedConnection);
    ergebnis = std::move(linesDone);
  });
  // The window closes only once the run has ended (or was stopped): then the application leaves its loop.
  anwendung.exec();
  arbeit.join();

  PrintScriptSummary(ergebnis);
  EndBySignal(ergebnis.signal);
  return ergebnis.AllDone() ? 0 : 1;
}

}  // namespace quillmora
