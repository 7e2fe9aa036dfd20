#pragma once
// Path texts as the core builds them: the folder text, "\" and a name.
#include <string>
#include <string_view>

namespace quillmora {

/// Splits "folder\pattern" at its last separator ("\" or "/") into the folder text and the last part.
/// Without a separator the folder is empty; a path that begins with its only separator lies in the root.
struct PathParts {
  std::string folder;
  std::string name;
};
PathParts SplitPath(std::string_view path);

/// The path as the operating system takes it: on POSIX every "\" becomes "/", on Windows "/" becomes "\".
std::string NativePath(std::string_view path);

}  // namespace quillmora
