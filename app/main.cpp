#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "app/command_line.h"
#ifdef QUILLMORA_WITH_QT
#include "app/window/run_window.h"
#endif

#ifdef QUILLMORA_WITH_QT
namespace {

// Where no window can open (a server, a terminal over ssh), Qt would abort; say what works instead.
bool WindowPossible() {
#if defined(_WIN32) || defined(__APPLE__)
  return true;
#else
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
#endif
}

}  // namespace
#endif

// Without arguments, or with just a folder, the window; everything else is the command line, which needs no display.
int main(int argc, char** argv) {
  const bool withFolder = quillmora::IsJustFolder(argc, argv);
  if (argc > 1 && !withFolder) return quillmora::RunCommandLine(argc, argv);
#ifdef QUILLMORA_WITH_QT
  if (WindowPossible()) return quillmora::RunWindow(argc, argv, withFolder ? argv[1] : "");
  std::fprintf(stderr, "quillmora: no display for the window; the command line works without one.\n");
#else
  std::fprintf(stderr, "quillmora: this build has no window; the command line works as usual.\n");
#endif
  std::fputs(quillmora::UsageText(), stderr);
  return 2;
}
