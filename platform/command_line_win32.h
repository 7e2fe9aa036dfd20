#pragma once
// Command lines for CreateProcessW: each argument written so that CommandLineToArgvW and the C runtime read it
// back unchanged.
#include <string>
#include <string_view>
#include <vector>

namespace quillmora {

/// One argument: quoted when it is empty or holds a blank or a quote, backslashes doubled only in front of a
/// quote. Never fails.
std::wstring QuoteArgument(std::wstring_view argument);

/// The whole command line: the arguments, each written by QuoteArgument, separated by one blank.
std::wstring CommandLine(const std::vector<std::wstring>& arguments);

}  // namespace quillmora
