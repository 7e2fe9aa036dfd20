#pragma once
// Outside text (file and folder names) placed into a page, so that it names exactly its file and cannot change
// the page's markup or script. Ordinary names come out unchanged.
#include <string>
#include <string_view>

namespace quillmora {

/// For URL places (img src, a href, the viewer's picture list): percent-encodes % # ? " ' < > & \ and control
/// characters; everything else, Latin-1 letters and spaces included, stays as it is.
std::string UrlTeil(std::string_view name);

/// For text and attribute places: writes & < > " ' as character references.
std::string HtmlText(std::string_view text);

}  // namespace quillmora
