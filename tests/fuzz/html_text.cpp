// The escaping of outside text for pages: the result holds no raw markup character and reads back as the input.
#include "text/html_text.h"

#include "fuzzer-common.h"

using namespace quillmora;
using fuzz::Show;

namespace {

std::string HtmlRead(std::string_view html) {
  constexpr std::pair<std::string_view, char> kReferences[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
  std::string read;
  while (!html.empty()) {
    bool reference = false;
    if (html.front() == '&') {
      for (const auto& [text, character] : kReferences) {
        if (html.starts_with(text)) {
          read += character;
          html.remove_prefix(text.size());
          reference = true;
          break;
        }
      }
      FUZZ_CHECK(reference, "a raw & before " + Show(html));
    } else {
      read += html.front();
      html.remove_prefix(1);
    }
  }
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Text(data, size);

  const std::string html = HtmlText(text);
  FUZZ_CHECK(html.find_first_of("<>\"'") == std::string::npos, Show(text) + " gave " + Show(html));
  FUZZ_CHECK(HtmlRead(html) == text, Show(text) + " reads back differently from " + Show(html));

  const std::string url = UrlPart(text);
  for (const char c : url) {
    const auto b = static_cast<unsigned char>(c);
    FUZZ_CHECK(b >= 0x20 && b != 0x7F && std::string_view("#?\"'<>&\\").find(c) == std::string_view::npos,
               Show(text) + " gave " + Show(url));
  }
  // A leading "./" changes no file the part names; it keeps a name like "png:b.jpg" from reading as a scheme.
  const std::string_view relative =
      url.starts_with("./") && !text.starts_with("./") ? std::string_view(url).substr(2) : url;
  FUZZ_CHECK(fuzz::PercentRead(relative) == text, Show(text) + " names another file as " + Show(url));
  return 0;
}
