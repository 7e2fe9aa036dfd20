#include "text/escape_controls.h"

#include "text/utf8.h"

namespace quillmora {
namespace {

void Hex(std::string& aus, const char* vorsatz, unsigned wert, int stellen) {
  static constexpr char kZiffern[] = "0123456789abcdef";
  aus += vorsatz;
  for (int k = stellen - 1; k >= 0; --k) aus += kZiffern[(wert >> (4 * k)) & 0xF];
}

}  // namespace

std::string EscapeControls(std::string_view text) {
  std::string aus;
  aus.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t anfang = i;
    const long c = NextCodePoint(text, i);
    if (c < 0) {
      Hex(aus, "\\x", static_cast<unsigned char>(text[anfang]), 2);
    } else if (c == '\r') {
      aus += "\\r";
    } else if (c == '\n') {
      aus += "\\n";
    } else if (c == '\t') {
      aus += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      Hex(aus, "\\x", static_cast<unsigned>(c), 2);
    } else if (c >= 0x80 && c <= 0x9F) {
      Hex(aus, "\\u", static_cast<unsigned>(c), 4);
    } else {
      aus.append(text.substr(anfang, i - anfang));
    }
  }
  return aus;
}

}  // namespace quillmora
