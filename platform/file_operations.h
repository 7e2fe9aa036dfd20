#pragma once
// Single file operations on native paths, each with the system's reason on failure; RealFileSystem offers them to
// the code that takes a FileSystem. One implementation per system.
#include <string>
#include <string_view>

namespace quillmora {

/// Creates the file, which must not exist yet (a link there is not followed), with exactly these bytes; returns the
/// empty text or the reason. A failed write removes what it created. No flush to the disk: for files that are
/// checked when read, or remade when lost.
[[nodiscard]] std::string WriteNewFile(const std::string& path, std::string_view bytes);

/// Whether anything is at the path.
bool Exists(const std::string& path);

/// Gives the file `from` the name `to`, replacing a file there; returns the empty text or the reason.
[[nodiscard]] std::string Rename(const std::string& from, const std::string& to);

/// Deletes the file, if it is there; failures are ignored.
void Remove(const std::string& path);

/// Why the file cannot be opened for reading; empty when it can.
[[nodiscard]] std::string CannotRead(const std::string& path);

}  // namespace quillmora
