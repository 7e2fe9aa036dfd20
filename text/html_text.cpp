#include "text/html_text.h"

namespace quillmora {

std::string UrlPart(std::string_view path) {
  constexpr char kHex[] = "0123456789ABCDEF";
  constexpr std::string_view kSpecial = "%#?\"'<>&\\";
  // Browsers trim the spaces at both ends of an address: those are encoded, the ones inside stay.
  const size_t innerStart = path.find_first_not_of(' ');
  const size_t innerEnd = path.find_last_not_of(' ');
  std::string url;
  url.reserve(path.size());
  // A ":" before the first "/" would make the start a scheme ("png:b.jpg"); "./" keeps the address relative.
  if (path.substr(0, path.find('/')).find(':') != std::string_view::npos) url = "./";
  for (size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    const auto b = static_cast<unsigned char>(c);
    const bool atEdge = c == ' ' && (i < innerStart || i > innerEnd);
    if (b < 0x20 || b == 0x7F || atEdge || kSpecial.find(c) != std::string_view::npos) {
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
