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

/// What makes the folder at `nativePath` itself, whatever the path that names it: its device and inode (on Windows
/// its volume's serial number and its file index), as "D-I"; empty when it is no folder or cannot be reached.
std::string FolderIdentity(const std::string& nativePath);

/// The user's folder for what QuillMora keeps between runs that is not a cache (emptying the cache keeps it):
/// $XDG_STATE_HOME/quillmora (default ~/.local/state/quillmora), on Windows %LOCALAPPDATA%\QuillMora. Empty when
/// none can be named (no home folder).
std::string StateFolder();

}  // namespace quillmora
