#include "text/html_text.h"

namespace quillmora {

std::string UrlTeil(std::string_view name) {
  constexpr char kHex[] = "0123456789ABCDEF";
  constexpr std::string_view kBesondere = "%#?\"'<>&\\";
  std::string url;
  url.reserve(name.size());
  for (const char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || kBesondere.find(c) != std::string_view::npos) {
      url += '%';
      url += kHex[b >> 4];
      url += kHex[b & 0xF];
    } else {
      url += c;
    }
  }
  return url;
}

std::string HtmlText(std::string_view text) {
  std::string html;
  html.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': html += "&amp;"; break;
      case '<': html += "&lt;"; break;
      case '>': html += "&gt;"; break;
      case '"': html += "&quot;"; break;
      case '\'': html += "&#39;"; break;
      default: html += c;
    }
  }
  return html;
}

}  // namespace quillmora
