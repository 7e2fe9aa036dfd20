#pragma once
#include <string>
#include <string_view>

namespace quillmora {

/// The comparison modes of `TextErsetzen`, with their codes.
enum class Compare { Bytes = 0, IgnoreCase = 1 };

/// Replaces every occurrence of `Suche` in `Text` by `Ersatz`, searching on behind each inserted text, so an
/// `Ersatz` that holds `Suche` is never searched again. `Vergleich` Bytes compares bytes, IgnoreCase ignores ASCII
/// letter case.
/// An empty `Suche` leaves the text as it is.
std::string TextErsetzen(std::string_view Text, std::string_view Suche, std::string_view Ersatz, Compare Vergleich);

/// Position of the first `Suche` in `text` at or after `from`, ignoring ASCII letter case; npos when absent.
size_t FindIgnoringCase(std::string_view text, std::string_view Suche, size_t from = 0);

}  // namespace quillmora
