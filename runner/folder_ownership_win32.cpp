// On Windows the conversion's own lock (script_lock_win32.cpp) guards the folder from the script's start on; the
// gallery run itself takes none.
#include "runner/folder_ownership.h"

namespace quillmora {

struct FolderOwnership::Data {};

FolderOwnership::FolderOwnership(const std::string&) {}

FolderOwnership::~FolderOwnership() = default;

std::string FolderOwnership::CheckStop() { return ""; }

}  // namespace quillmora
