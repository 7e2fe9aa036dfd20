#pragma once
// Texts that hold names from outside (file names, folder texts, script lines) as they are shown to a person:
// a control character in a name must not move the cursor, clear the terminal or start a new message line.
#include <string>
#include <string_view>

namespace quillmora {

/// The text with its control characters written out: "\r", "\n", "\t", other C0 controls and DEL as "\x1b",
/// the C1 controls U+0080 to U+009F as "\u009b", and each byte that is not part of valid UTF-8 as "\xff".
/// Everything else, "\" included, stays as it is. Used where messages are printed, not where they are made.
std::string EscapeControls(std::string_view text);

}  // namespace quillmora
