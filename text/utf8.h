#pragma once
// Reading UTF-8 one character at a time, for the few places that look at characters rather than bytes.
#include <cstddef>
#include <string_view>

namespace quillmora {

/// Reads the UTF-8 sequence at `i` and moves `i` past it (past one byte when it is malformed). Returns the code
/// point, or -1 for a malformed, overlong or surrogate sequence.
long NextCodePoint(std::string_view text, size_t& i);

}  // namespace quillmora
