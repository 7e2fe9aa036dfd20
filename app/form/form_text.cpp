/*
 * Builds the shown form of a text: Fill replaces %1 to %9 in one scan, German passes it each
 * argument's text, and ShownDetail turns every line end into '\n' while escaping other control
 * characters.
 */
#include "app/form/form_text.h"

#include "text/escape_controls.h"

namespace quillmora {

std::string Fill(std::string_view text, const std::vector<std::string>& args) {
  std::string filled;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
      const size_t n = static_cast<size_t>(text[i + 1] - '1');
      // A number beyond the arguments, such as %3 with two arguments, stays as written: '%' and
      // then '3' are copied in turn.
      if (n < args.size()) {
        filled += args[n];
        ++i;
        continue;
      }
    }
    filled += text[i];
  }
  return filled;
}

std::string German(const FormText& text) {
  std::vector<std::string> args;
  for (const FormArg& arg : text.args) args.push_back(arg.text);
  return Fill(text.source, args);
}

std::string ShownDetail(std::string_view text) {
  std::string shown;
  size_t begin = 0;
  // After a trailing line end begin equals the size, which yields one empty last piece and then
  // stops.
  while (begin <= text.size()) {
    const size_t end = text.find_first_of("\r\n", begin);
    shown += EscapeControls(text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
    if (end == std::string_view::npos) break;
    shown += '\n';
    begin = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return shown;
}

}  // namespace quillmora
