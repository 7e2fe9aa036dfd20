#include "app/window/fenster.h"

#include <QApplication>
#include <QFile>

#include "app/window/programm_symbol.h"
#include "app/window/quillmora.h"
#include "platform/real_file_system.h"
#include "platform/script_starts.h"

namespace quillmora {

int FensterStarten(int& argc, char** argv, const std::string& ordner) {
  QApplication app(argc, argv);
  app.setApplicationName("QuillMora");
  app.setWindowIcon(ProgrammSymbol());
  // The task bar finds the icon and the name through the installed desktop entry.
  app.setDesktopFileName("quillmora");

  RealFileSystem fs;
  // The script runs in a process of its own that outlives the window; nothing waits for it.
  DetachedRunnerStarter starter(OwnExecutable());
  Quillmora fenster(fs, starter, QFile::decodeName(ordner.c_str()));
  fenster.show();
  return app.exec();
}

}  // namespace quillmora
