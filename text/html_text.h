#pragma once
// Outside text (file and folder names) placed into a page, so that it names exactly its file and cannot change
// the page's markup or script. Ordinary names come out unchanged.
#include <string>
#include <string_view>

namespace quillmora {

/// For URL places (img src, a href, the viewer's picture list): the relative address of a file name, or of names
/// joined by "/". Percent-encodes % # ? " ' < > & \ , control characters and the spaces at either end, and puts
/// "./" in front when a ":" comes before any "/"; everything else, Latin-1 letters and inner spaces included, stays.
std::string UrlPart(std::string_view path);

/// For text and attribute places: writes & < > " ' as character references.
std::string HtmlText(std::string_view text);

}  // namespace quillmora
