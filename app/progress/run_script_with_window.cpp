#include "app/progress/run_script_with_window.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdlib>
#include <thread>

#include "app/console/console.h"
#include "app/window/language.h"
#include "app/window/progress_window.h"
#include "platform/detached_process.h"
#include "platform/stop_request.h"
#include "runner/script_runner.h"
#include "text/path.h"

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

int RunScriptWithWindow(const std::string& path, const RunScriptOptions& options) {
  if (!DisplayReachable()) return RunScriptCommand(path, options);

  int argc = 1;
  char name[] = "quillmora";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  LoadLanguage(app);
  const std::string native = NativePath(path);
  const QFileInfo script(QString::fromUtf8(native.data(), static_cast<qsizetype>(native.size())));
  ProgressWindow window(script.absolutePath());
  QObject::connect(&window, &ProgressWindow::StopRequested, [] { RequestStop(); });
  window.show();
  window.raise();
  window.activateWindow();

  // The conversion on a thread of its own, so that the window answers; what it reports is queued to the window.
  ScriptResult result;
  std::thread work([&] {
    ScriptResult linesDone = RunScript(path, options, [&window](const ScriptProgress& progress) {
      QMetaObject::invokeMethod(
          &window, [&window, progress] { window.Progress(progress); }, Qt::QueuedConnection);
    });
    QMetaObject::invokeMethod(
        &window, [&window, linesDone] { window.Finished(linesDone); }, Qt::QueuedConnection);
    result = std::move(linesDone);
  });
  // The window closes only once the run has ended (or was stopped): then the application leaves its loop.
  app.exec();
  work.join();

  PrintScriptSummary(result);
  EndBySignal(result.signal);
  return result.AllDone() ? 0 : 1;
}

}  // namespace quillmora
