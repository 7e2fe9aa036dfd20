// A state-in for ImageMagick's convert.exe (or, named magick.exe, for "magick.exe convert ..."), for testing the
// runner under Wine, where no ImageMagick can be installed. It reads its arguments as convert does (the last one
// is the output, "%%" in it a plain "%"), copies the input (the first argument naming a file) to the output, and
// fails with a message on stderr, writing nothing, for an input named "kaputt.jpg". With QUILLMORA_FAKE_LANGSAM
// in its environment it first waits a minute: a conversion that a newer runner has to stop. Asked for its version
// (the output "info:fd:2"), it names one, so that the conversion cache works with it. With QUILLMORA_FAKE_LOG it
// notes each picture it made in that file.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include <cstdio>
#include <cwctype>
#include <string>
#include <vector>

namespace {

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

std::wstring FileNameOf(const std::wstring& path) {
  const size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

void Tell(const std::wstring& text) {
  // UTF-8, as the runner reads it.
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** raw = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> arguments(raw + 1, raw + count);
  const std::wstring program = Lower(FileNameOf(raw[0]));
  LocalFree(raw);
  if (program.starts_with(L"magick")) {
    if (arguments.empty() || arguments.front() != L"convert") {
      Tell(L"magick: this stand-in knows only \"magick convert ...\"\n");
      return 1;
    }
    arguments.erase(arguments.begin());
  }
  if (arguments.size() < 2) {
    Tell(L"convert: no input and output file\n");
    return 1;
  }
  // The runner's question for the version, which keys the conversion cache.
  if (arguments.back() == L"info:fd:2") {
    Tell(L"ImageMagick 6.9.11-60 Q16 x86_64 stand-in\n");
    return 0;
  }
  std::wstring output;
  for (size_t i = 0; i < arguments.back().size(); ++i) {
    output += arguments.back()[i];
    if (arguments.back()[i] == L'%' && i + 1 < arguments.back().size() && arguments.back()[i + 1] == L'%') ++i;
  }
  std::wstring input;
  for (size_t i = 0; i + 1 < arguments.size() && input.empty(); ++i) {
    // The runner names the decoder in front of the picture ("jpeg:C:\\Bilder\\a.jpg"); a drive letter is none.
    std::wstring file = arguments[i];
    if (const size_t colon = file.find(L':'); colon != std::wstring::npos && colon > 1) file.erase(0, colon + 1);
    const DWORD attribute = GetFileAttributesW(file.c_str());
    if (attribute != INVALID_FILE_ATTRIBUTES && !(attribute & FILE_ATTRIBUTE_DIRECTORY)) input = file;
  }
  if (input.empty()) {
    Tell(L"convert: unable to open image: no input file\n");
    return 1;
  }
  if (Lower(FileNameOf(input)) == L"kaputt.jpg") {
    Tell(L"convert: Premature end of JPEG file `" + input + L"' @ warning/jpeg.c/JPEGWarningHandler/389.\n" +
         L"convert: no images defined `" + output + L"' @ error/convert.c/ConvertImageCommand/3258.\n");
    return 1;
  }
  if (GetEnvironmentVariableW(L"QUILLMORA_FAKE_LANGSAM", nullptr, 0) > 0) Sleep(60000);
  if (!CopyFileW(input.c_str(), output.c_str(), FALSE)) {
    Tell(L"convert: unable to write `" + output + L"'\n");
    return 1;
  }
  // QUILLMORA_FAKE_LOG names a file that gets a line for each picture made, for counting conversions.
  wchar_t log[MAX_PATH];
  if (GetEnvironmentVariableW(L"QUILLMORA_FAKE_LOG", log, MAX_PATH) > 0) {
    if (FILE* file = _wfopen(log, L"a")) {
      std::fputs("made\n", file);
      std::fclose(file);
    }
  }
  return 0;
}
