#pragma once
#include <string_view>

namespace quillmora {

/// Whether a file name matches a wildcard pattern as the Windows listing matches it: "*" any run of characters,
/// "?" one character, letters compared without regard to case (ASCII), and a pattern ending in "*." matching only
/// names without a dot.
bool MatchesWildcard(std::string_view name, std::string_view pattern);

}  // namespace quillmora
