#include "app/form/form_text.h"

namespace quillmora {

std::string Fill(std::string_view text, const std::vector<std::string>& args) {
  std::string filled;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
      const size_t n = static_cast<size_t>(text[i + 1] - '1');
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

}  // namespace quillmora
