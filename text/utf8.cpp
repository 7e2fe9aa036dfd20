/*
 * Decodes one UTF-8 code point at s[i] and advances i; i must be below s.size().
 */
#include "text/utf8.h"

namespace quillmora {

long NextCodePoint(std::string_view s, size_t& i) {
  const size_t start = i;
  const auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  const int continuations = b >= 0xF0 && b < 0xF5 ? 3 : b >= 0xE0 && b < 0xF0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : -1;
  if (continuations < 0) return -1;
  // The mask keeps only the lead byte's payload bits. For E2 82 AC, c becomes 2, then 0x82, then
  // 0x20AC.
  long c = b & (0x3F >> continuations);
  for (int k = 0; k < continuations; ++k) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      i = start + 1;
      return -1;
    }
    c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  constexpr long kSmallest[] = {0, 0x80, 0x800, 0x10000};
  // Overlong forms, values past U+10FFFF and surrogates fail. On this and every other failure, i
  // stands one past the lead byte.
  if (c < kSmallest[continuations] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    i = start + 1;
    return -1;
  }
  return c;
}

}  // namespace quillmora
