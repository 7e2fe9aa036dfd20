/*
 * Rewrites text for display by decoding it one code point at a time with NextCodePoint and
 * choosing an escape for each case. Valid printable characters are copied as their original bytes.
 */
#include "text/escape_controls.h"

#include "text/utf8.h"

namespace quillmora {
namespace {

void Hex(std::string& out, const char* prefix, unsigned value, int digits) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  out += prefix;
  for (int k = digits - 1; k >= 0; --k) out += kHexDigits[(value >> (4 * k)) & 0xF];
}

}  // namespace

std::string EscapeControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    const long c = NextCodePoint(text, i);
    if (c < 0) {
      Hex(out, "\\x", static_cast<unsigned char>(text[start]), 2);
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      Hex(out, "\\x", static_cast<unsigned>(c), 2);
    } else if (c >= 0x80 && c <= 0x9F) {
      Hex(out, "\\u", static_cast<unsigned>(c), 4);
    } else {
      out.append(text.substr(start, i - start));
    }
  }
  return out;
}

}  // namespace quillmora
