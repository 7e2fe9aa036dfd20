#pragma once
// Folders as the system sees them, whatever the text that names them. One implementation per system.
#include <string>

namespace quillmora {

/// The folder that holds the file at `nativePath`, absolute and with links resolved; empty with the reason in
/// `reason` when it cannot be found out.
[[nodiscard]] std::string ScriptFolder(const std::string& nativePath, std::string& reason);

/// Whether the two paths name the same existing folder (the same file system object, whatever the text).
bool SameFolder(const std::string& a, const std::string& b);

/// The folder of an input file (an absolute path) when it is one, else empty: ImageMagick 6 reads a name with
/// "?", "*" or "[...]" only in the picture's own folder.
std::string InputFolder(const std::string& input);

}  // namespace quillmora
