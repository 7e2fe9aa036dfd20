#pragma once
// Control characters in outside text: in a script line they end the line or change how it is read.
#include <string_view>

namespace quillmora {

/// Whether the UTF-8 text holds a control character: C0 (CR, LF, TAB, ESC ...), DEL or C1 (U+0080 to U+009F).
bool HasControlCharacters(std::string_view utf8);

}  // namespace quillmora
