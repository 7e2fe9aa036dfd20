#include "app/progress/run_script_mit_fenster.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <cerrno>
#include <cstdlib>
#include <thread>

#include "app/progress/fortschritt_fenster.h"
#include "platform/pfad.h"
#include "platform/script_runner.h"
#include "platform/script_starts.h"

namespace quillmora {
namespace {

// Qt ends the process when it cannot reach the display it is told of, and a runner that ended so would convert
// nothing. A child tries first; this process has no threads yet, so forking is safe.
bool AnzeigeErreichbar() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((x == nullptr || *x == '\0') && (wayland == nullptr || *wayland == '\0')) return false;
  const pid_t probe = fork();
  if (probe < 0) return false;
  if (probe == 0) {
    const int leer = open("/dev/null", O_WRONLY);
    if (leer >= 0) {
      dup2(leer, STDOUT_FILENO);
      dup2(leer, STDERR_FILENO);
    }
    int argc = 1;
    char name[] = "quillmora";
    char* argv[] = {name, nullptr};
    QGuiApplication versuch(argc, argv);
    _exit(0);
  }
  int status = 0;
  while (waitpid(probe, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int RunScriptMitFenster(const std::string& pfad) {
  if (!AnzeigeErreichbar()) return RunScriptCommand(pfad);

  int argc = 1;
  char name[] = "quillmora";
  char* argv[] = {name, nullptr};
  QApplication anwendung(argc, argv);
  const std::string nativ = NativerPfad(pfad);
  const QFileInfo skript(QString::fromUtf8(nativ.data(), static_cast<qsizetype>(nativ.size())));
  FortschrittFenster fenster(skript.absolutePath());
  QObject::connect(&fenster, &FortschrittFenster::AbbruchGewuenscht, [] { StopRunningScripts(); });
  fenster.show();
  fenster.raise();
  fenster.activateWindow();

  // The conversion on a thread of its own, so that the window answers; what it reports is queued to the window.
  ScriptResult ergebnis;
  std::thread arbeit([&] {
    ScriptResult fertig = RunScript(pfad, {}, [&fenster](const ScriptProgress& fortschritt) {
      QMetaObject::invokeMethod(
          &fenster, [&fenster, fortschritt] { fenster.Fortschritt(fortschritt); }, Qt::QueuedConnection);
    });
    QMetaObject::invokeMethod(
        &fenster, [&fenster, fertig] { fenster.Fertig(fertig); }, Qt::QueuedConnection);
    ergebnis = std::move(fertig);
  });
  // The window closes only once the run has ended (or was stopped): then the application leaves its loop.
  anwendung.exec();
  arbeit.join();

  PrintScriptSummary(ergebnis);
  EndBySignal(ergebnis.signal);
  return ergebnis.AllesErledigt() ? 0 : 1;
}

}  // namespace quillmora
