#include "app/window/run_window.h"

#include <QApplication>
#include <QFile>
#include <QSettings>

#include "app/form/conversion_starter.h"
#include "app/window/app_icon.h"
#include "app/window/language.h"
#include "app/window/quillmora.h"
#include "platform/real_file_system.h"

namespace quillmora {

int RunWindow(int& argc, char** argv, const std::string& folder) {
  QApplication app(argc, argv);
  app.setApplicationName("QuillMora");
  app.setWindowIcon(AppIcon());
  // The task bar finds the icon and the name through the installed desktop entry.
  app.setDesktopFileName("quillmora");
  LoadLanguage(app);

  RealFileSystem fs;
  // The conversion runs in this process, with its progress window over the main window; the setting
  // "conversionCache" false does what `gallery --no-cache` does.
  ConversionStarter starter(QSettings("QuillMora", "QuillMora").value("conversionCache", true).toBool());
  Quillmora window(fs, starter, QFile::decodeName(folder.c_str()));
  window.show();
  return app.exec();
}

}  // namespace quillmora
