// The escaping of outside text for pages: the result holds no raw markup character and reads back as the input.
#include "fuzzer-common.h"
#include "text/html_text.h"

using namespace quillmora;
using fuzz::Zeigen;

namespace {

int HexWert(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// What a browser makes of the URL part: each "%XX" the byte it stands for.
std::string UrlGelesen(std::string_view url) {
  std::string gelesen;
  for (size_t i = 0; i < url.size(); ++i) {
    if (url[i] == '%') {
      FUZZ_CHECK(i + 2 < url.size() && HexWert(url[i + 1]) >= 0 && HexWert(url[i + 2]) >= 0,
                 "a % without two hex digits in " + Zeigen(url));
      gelesen += static_cast<char>(HexWert(url[i + 1]) * 16 + HexWert(url[i + 2]));
      i += 2;
    } else {
      gelesen += url[i];
    }
  }
  return gelesen;
}

std::string HtmlGelesen(std::string_view html) {
  constexpr std::pair<std::string_view, char> kReferenzen[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
  std::string gelesen;
  while (!html.empty()) {
    bool referenz = false;
    if (html.front() == '&') {
      for (const auto& [text, zeichen] : kReferenzen) {
        if (html.starts_with(text)) {
          gelesen += zeichen;
          html.remove_prefix(text.size());
          referenz = true;
          break;
        }
      }
      FUZZ_CHECK(referenz, "a raw & before " + Zeigen(html));
    } else {
      gelesen += html.front();
      html.remove_prefix(1);
    }
  }
  return gelesen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Text(data, size);

  const std::string html = HtmlText(text);
  FUZZ_CHECK(html.find_first_of("<>\"'") == std::string::npos, Zeigen(text) + " gave " + Zeigen(html));
  FUZZ_CHECK(HtmlGelesen(html) == text, Zeigen(text) + " reads back differently from " + Zeigen(html));

  const std::string url = UrlTeil(text);
  for (const char c : url) {
    const auto b = static_cast<unsigned char>(c);
    FUZZ_CHECK(b >= 0x20 && b != 0x7F && std::string_view("#?\"'<>&\\").find(c) == std::string_view::npos,
               Zeigen(text) + " gave " + Zeigen(url));
  }
  FUZZ_CHECK(UrlGelesen(url) == text, Zeigen(text) + " names another file as " + Zeigen(url));
  return 0;
}
