#pragma once
// The single-byte code pages the written files use. Program text is UTF-8 throughout.
#include <optional>
#include <string>
#include <string_view>

namespace quillmora {

enum class Codepage {
  Windows1252,  // the pages (they declare iso-8859-1, which browsers read as Windows-1252)
  Cp850,        // wizard.bat: the console code page the command interpreter reads it in
};

/// UTF-8 text as bytes of the code page; nullopt when a character has no byte there or the text is no valid UTF-8.
std::optional<std::string> Encode(std::string_view utf8, Codepage codepage);

/// Bytes of the code page as UTF-8. Never fails: every byte has a character (Windows-1252's five unassigned
/// bytes stand for the C1 controls of the same number, so a text read and written again keeps its bytes).
std::string Decode(std::string_view bytes, Codepage codepage);

}  // namespace quillmora
