#include "app/cli.h"
#include "app/window/fenster.h"

// Without arguments the window; everything else is the command line, which needs no display.
int main(int argc, char** argv) {
  if (argc == 1) return quillmora::FensterStarten(argc, argv);
  return quillmora::CliAusfuehren(argc, argv);
}
