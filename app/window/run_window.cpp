#include "app/window/run_window.h"

#include <QApplication>
#include <QFile>
#include <QSettings>

#include "app/window/app_icon.h"
#include "app/window/quillmora.h"
#include "platform/real_file_system.h"
#include "runner/script_starters.h"

namespace quillmora {

int RunWindow(int& argc, char** argv, const std::string& folder) {
  QApplication app(argc, argv);
  app.setApplicationName("QuillMora");
  app.setWindowIcon(AppIcon());
  // The task bar finds the icon and the name through the installed desktop entry.
  app.setDesktopFileName("quillmora");

  RealFileSystem fs;
  // The script runs in a process of its own that outlives the window; nothing waits for it. The conversion cache
  // is on unless the setting "conversionCache" says false (what `gallery --no-cache` does).
  DetachedRunnerStarter starter(OwnExecutable(), QSettings("QuillMora", "QuillMora").value("conversionCache", true).toBool());
  Quillmora fenster(fs, starter, QFile::decodeName(folder.c_str()));
  fenster.show();
  return app.exec();
}

}  // namespace quillmora
