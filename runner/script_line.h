#pragma once
// One line of wizard.bat read the way the Windows command interpreter reads it, and checked against what the
// gallery writer puts there: only a convert call with known options, one input and one output is run.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gallery/script_lines.h"

namespace quillmora {

/// What reading a line needs from outside; kept out of the reader so that it runs nothing and looks at nothing.
struct LineContext {
  /// The value of an environment variable, nullopt when it is not defined.
  std::function<std::optional<std::string>(const std::string& name)> variable;
  /// The script's own folder, absolute ("/" separated; "\\" with `windowsPaths`): relative names are read against
  /// it, every file of a line must lie in it, and the call names them there.
  std::string workingFolder;
  /// Whether the folder a line names (as the line has it; a relative one is the current folder's, as the command
  /// interpreter reads it) is `workingFolder` itself; unset: the same text.
  std::function<bool(const std::string& folder)> sameFolder;
  /// false: "\" separates and becomes "/" (POSIX). true: file names are Windows paths and stay as written: a
  /// drive, UNC or rooted path as it is, a relative one read against `workingFolder`.
  bool windowsPaths = false;
  /// The font file standing in for Windows' Arial; empty when none is installed. Asked only when a line needs it.
  /// With `windowsPaths` a non-empty answer keeps the line's own font path.
  std::function<std::string()> arialSubstitute;
};

/// A convert call ready to run: the arguments that follow the program, and its two files.
struct ConvertCall {
  std::vector<std::string> arguments;
  std::string input;       ///< absolute path of the picture read
  std::string output;      ///< absolute path of the picture written (in `arguments` with "%" doubled for ImageMagick)
  size_t inputIndex = 0;   ///< where `input` stands in `arguments`
  size_t outputIndex = 0;  ///< where `output` stands in `arguments`
  bool noFont = false;     ///< Arial was asked for but nothing stands in: "-font" left out, ImageMagick's default
};

/// What one line of the script comes to.
struct ScriptLine {
  enum class Kind {
    Empty,    ///< nothing to do: an empty line
    Call,     ///< a recognised convert call in `call`
    Refused,  ///< not run; `reason` says why
  };
  Kind kind = Kind::Empty;
  ConvertCall call;
  std::string reason;
};

/// The program every line of the script calls, without ".exe": the gallery writer's convert.
inline const std::string kConvertProgram = std::string(KonverterPfad) + "convert";

/// An output path as ImageMagick takes it: every "%" doubled, else it reads "%d" and the like as a frame number.
std::string AsOutputArgument(std::string_view file);

/// Turns one script line (decoded to UTF-8, without its line end) into a convert call: expands "%%" and
/// %SystemRoot% as a batch file does, splits by the Microsoft C runtime's rules and checks program, options and
/// files: it reads one .jpg picture of the script's folder and writes its "_t.", "_a." or "_c." name there.
/// Never fails: anything else (another folder, another name, any other variable, quotes inside an argument)
/// comes back as Refused with the reason.
ScriptLine ParseScriptLine(std::string_view line, const LineContext& context);

}  // namespace quillmora
