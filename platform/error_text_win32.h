#pragma once
// Why a Windows call failed, as a text for the user.
#include <string>

namespace quillmora {

/// The reason for a Win32 error code. The common ones read as on POSIX ("No such file or directory",
/// "Permission denied"), so that messages and tests say the same on both; the rest is Windows' own text.
std::string Win32ErrorText(unsigned long error);

}  // namespace quillmora
