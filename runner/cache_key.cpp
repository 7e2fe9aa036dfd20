#include "runner/cache_key.h"

#include "runner/content_hash.h"

namespace quillmora {

const std::string& CacheKeys::FileHash(const std::string& path) {
  auto [entry, added] = hashes_.try_emplace(path);
  if (added) {
    entry->second = FileContentHash(path);
  }
  return entry->second;
}

std::string CacheKeys::For(const ConvertCall& call) {
  // Each part ends in a NUL, which no argument holds, so that no two lists of parts run together alike.
  std::string text = "quillmora conversion 1";
  text += '\0' + imageMagick_ + '\0';
  const std::string& picture = FileHash(call.input);
  if (picture.empty()) return "";
  text += picture + '\0';
  for (size_t i = 0; i < call.arguments.size(); ++i) {
    const std::string& argument = call.arguments[i];
    if (i > 0 && call.arguments[i - 1] == "-font") {
      // The font by its content: the same file in another folder draws the same.
      const std::string& font = FileHash(argument);
      if (font.empty()) return "";
      text += "<font>" + font;
    } else if (i == call.inputIndex) {
      text += "<input>";
    } else if (i == call.outputIndex) {
      const size_t dot = argument.rfind('.');
      const bool inName = dot != std::string::npos && argument.find_first_of("/\\", dot) == std::string::npos;
      text += "<output>" + (inName ? argument.substr(dot) : "");
    } else {
      text += argument;
    }
    text += '\0';
  }
  return ContentHash(text);
}

}  // namespace quillmora
