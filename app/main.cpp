#include "app/cli.h"

int main(int argc, char** argv) { return quillmora::CliAusfuehren(argc, argv); }
