#pragma once
// Runs wizard.bat without the Windows command interpreter: every line the gallery writer makes becomes a call of
// the local ImageMagick, several at once; lines it does not understand are reported, never run.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmora {

/// How a script is run; the defaults suit every caller but the tests.
struct RunScriptOptions {
  /// How many commands run at once; 0: one per processor this process may use, counted at run time.
  unsigned gleichzeitig = 0;
  /// ImageMagick's program; empty: `convert` looked up in `suchpfad`, else `magick`.
  std::string programm;
  /// Folders to look in, ":" separated; empty: the PATH of the environment.
  std::string suchpfad;
};

/// One line that was not converted, or (zeile 0) something that concerns the whole script.
struct ScriptMessage {
  int zeile = 0;
  std::string datei;  ///< the output file's name when the line was understood; for line 0 the script, if it is one
  std::string text;   ///< convert's own message, or why the line was not run
};

/// What a script run did: the counts by line, and a message for each line that made no picture.
struct ScriptResult {
  int erledigt = 0;        ///< lines whose picture was made
  int fehlgeschlagen = 0;  ///< lines that were run (or would have been) and made nothing
  int uebersprungen = 0;   ///< lines that were not understood and not run
  std::vector<ScriptMessage> meldungen;  ///< in line order
  std::vector<std::string> hinweise;     ///< the pictures were made, but not quite as asked (the font)

  /// Whether every line made its picture.
  bool AllesErledigt() const { return fehlgeschlagen == 0 && uebersprungen == 0 && meldungen.empty(); }
};

/// One finished line, for a progress display.
struct ScriptProgress {
  int fertig = 0;
  int gesamt = 0;
  std::string datei;  ///< the output file's name
  bool ok = false;
};

using ScriptProgressCallback = std::function<void(const ScriptProgress&)>;

/// "3 / 12 a_t.jpg".
std::string ProgressText(const ScriptProgress& fortschritt);

/// "line 3, x_t.jpg: convert: ..." (further lines of convert's message indented).
std::string MessageText(const ScriptMessage& meldung);

/// The program that converts: `convert` in one of the ":" separated folders, else `magick`; empty when neither.
std::string FindImageMagick(std::string_view suchpfad);

/// Reads the script at the path text (CP850, "\" as separator), runs every understood line and waits for all of
/// them. Never throws: an unreadable script, a missing ImageMagick and every failed line are in the result.
/// `fortschritt` is called on this thread after each finished line.
ScriptResult RunScript(const std::string& pfad, const RunScriptOptions& optionen = {},
                       const ScriptProgressCallback& fortschritt = {});

}  // namespace quillmora
