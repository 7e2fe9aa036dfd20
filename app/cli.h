#pragma once

namespace quillmora {

/// The command line: "gallery", "overview", "run-script", "--help", "--version". Returns the exit status:
/// 0 when everything was written, 1 when a step failed, 2 for a usage or settings error.
int CliAusfuehren(int argc, char** argv);

/// The usage text of the command line.
const char* Hilfe();

}  // namespace quillmora
