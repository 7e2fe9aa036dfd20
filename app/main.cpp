#include "app/cli.h"
#ifdef QUILLMORA_WITH_QT
#include "app/window/fenster.h"
#endif

// Without arguments the window; everything else is the command line, which needs no display.
int main(int argc, char** argv) {
#ifdef QUILLMORA_WITH_QT
  if (argc == 1) return quillmora::FensterStarten(argc, argv);
#endif
  return quillmora::CliAusfuehren(argc, argv);
}
