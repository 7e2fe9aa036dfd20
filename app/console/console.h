#pragma once
// What the command line shows of a conversion: the progress line on stderr, the summary, and in a console window
// of its own the key that closes it.
#include <string>

#include "runner/script_runner.h"

namespace quillmora {

/// Runs the script with RunScript and shows its progress on stderr: one line rewritten in place on a terminal,
/// plain lines otherwise.
ScriptResult RunScriptWithProgressLine(const std::string& path, const RunScriptOptions& options);

/// Names every failed or skipped line, each warning and each hint on stderr, then prints SummaryText on stdout.
void PrintScriptSummary(const ScriptResult& result);

/// `quillmora run-script [--no-cache] PATH`: runs the script with progress on stderr, then names every failed or
/// skipped line and prints a summary. Returns the exit status: 0 when every line made its picture, else 1; stopped by a
/// signal, ends the process by it after the summary. On Windows a console opened for the runner alone waits for a
/// key before it closes.
int RunScriptCommand(const std::string& path, const RunScriptOptions& options = {});

}  // namespace quillmora
