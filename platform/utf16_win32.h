#pragma once
// The program's texts are UTF-8; the wide Windows calls take and give UTF-16.
#include <optional>
#include <string>
#include <string_view>

namespace quillmora {

/// The UTF-8 text as UTF-16; nullopt when it is no valid UTF-8 (a name must not change on its way to the disk).
std::optional<std::wstring> ToUtf16(std::string_view utf8);

/// UTF-16 from Windows as UTF-8. Never fails: an unpaired surrogate, which NTFS names may hold, becomes U+FFFD.
std::string FromUtf16(std::wstring_view utf16);

}  // namespace quillmora
