#include "platform/command_line_win32.h"

namespace quillmora {

std::wstring QuoteArgument(std::wstring_view argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
    return std::wstring(argument);
  }
  std::wstring ergebnis = L"\"";
  size_t striche = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++striche;
      continue;
    }
    ergebnis.append(c == L'"' ? striche * 2 + 1 : striche, L'\\');
    striche = 0;
    ergebnis += c;
  }
  ergebnis.append(striche * 2, L'\\');
  ergebnis += L'"';
  return ergebnis;
}

std::wstring CommandLine(const std::vector<std::wstring>& argumente) {
  std::wstring zeile;
  for (const std::wstring& argument : argumente) {
    if (!zeile.empty()) zeile += L' ';
    zeile += QuoteArgument(argument);
  }
  return zeile;
}

}  // namespace quillmora
