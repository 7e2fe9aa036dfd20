#pragma once
#include <string>
#include <string_view>

namespace quillmora {

/// The text between the first "<title>" and the first "</title>" behind it, letter case ignored;
/// "unknown" when either tag is missing. Never fails.
std::string TitelLesen(std::string_view Inhalt);

}  // namespace quillmora
