#include "runner/cache_key.h"

#include "runner/content_hash.h"

namespace quillmora {

const std::string& CacheKeys::FileHash(const std::string& path) {
  auto [entry, added] = hashes_.try_emplace(path);
  if (added) entry->second.hash = FileContentHash(path, &entry->second.identity);
  return entry->second.hash;
}

bool CacheKeys::Unchanged(const std::string& path) {
  const auto hashed = hashes_.find(path);
  if (hashed == hashes_.end() || hashed->second.hash.empty()) return false;
  std::string identity;
  return FileContentHash(path, &identity) == hashed->second.hash && identity == hashed->second.identity;
}

void CacheKeys::Known(const std::string& path, std::string identity, std::string hash) {
  hashes_.insert_or_assign(path, Hashed{std::move(hash), std::move(identity)});
}

std::pair<std::string, std::string> CacheKeys::HashOf(const std::string& path) const {
  const auto hashed = hashes_.find(path);
  if (hashed == hashes_.end() || hashed->second.hash.empty()) return {};
  return {hashed->second.hash, hashed->second.identity};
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
      // The decoder in front of the input ("jpeg:") decides what reads the bytes.
      text += "<input>" +
              (argument.ends_with(call.input) ? argument.substr(0, argument.size() - call.input.size()) : argument);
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
