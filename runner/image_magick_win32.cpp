/*
 * Finds ImageMagick on Windows and builds the command line that calls it as convert.
 * SystemImageMagickSearch gathers the machine's facts into an ImageMagickSearch: PATH, the
 * registry's BinPath (64-bit view first, then 32-bit) and Windows' own folders. FindImageMagickOn
 * tries the script's fixed convert path, then each PATH entry in order, then the registry folder,
 * asking InFolder at each place. When magick.exe is chosen, its leading "convert" follows the
 * program. The search reaches files only through the context's isFile, so it behaves the same on a
 * made-up context.
 */
#include "runner/image_magick_win32.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/folders.h"
#include "platform/utf16_win32.h"
#include "runner/image_magick.h"
#include "runner/script_line.h"

namespace quillmora {
namespace {

constexpr char kRegistryKey[] = "HKLM\\SOFTWARE\\ImageMagick\\Current";

// At least one character is kept, so "\" stays a root; "C:\Tools\" becomes "C:\Tools".
std::string WithoutTrailingSeparator(std::string folder) {
  while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder;
}

bool SameFolder(const std::string& a, const std::string& b) {
  const std::string x = WithoutTrailingSeparator(a), y = WithoutTrailingSeparator(b);
  // Compares byte by byte, ignoring case, with "/" and "\" taken alike, so "c:/windows/system32/"
  // matches "C:\Windows\System32".
  return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), [](char p, char q) {
           if (p == '/') p = '\\';
           if (q == '/') q = '\\';
           return std::tolower(static_cast<unsigned char>(p)) == std::tolower(static_cast<unsigned char>(q));
         });
}

// ImageMagick's programs in one folder: its convert.exe where there is one, else magick.exe as convert.
std::optional<ImageMagickCall> InFolder(const std::string& folder, const ImageMagickSearch& context) {
  const std::string base = WithoutTrailingSeparator(folder) + "\\";
  const bool systemFolders = std::any_of(context.systemFolders.begin(), context.systemFolders.end(),
                                         [&](const std::string& s) { return SameFolder(s, folder); });
  // In a system folder convert.exe is Windows' own tool, so only magick.exe counts there.
  // Elsewhere convert.exe is preferred over magick.exe.
  if (!systemFolders && context.isFile(base + "convert.exe")) return ImageMagickCall{base + "convert.exe", {}};
  if (context.isFile(base + "magick.exe")) return ImageMagickCall{base + "magick.exe", {"convert"}};
  return std::nullopt;
}

std::optional<std::string> RegistryFolder(REGSAM view) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\ImageMagick\\Current", 0, KEY_QUERY_VALUE | view, &key) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::optional<std::string> folder;
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key, L"BinPath", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ) && size > 0) {
    // The size is in bytes and may lack the terminating null, so one extra wchar_t is allotted.
    // The resize below then cuts at the first null either way.
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key, L"BinPath", nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) ==
        ERROR_SUCCESS) {
      value.resize(wcsnlen(value.c_str(), value.size()));
      if (type == REG_EXPAND_SZ) {
        wchar_t extended[MAX_PATH * 4];
        const DWORD n = ExpandEnvironmentStringsW(value.c_str(), extended, MAX_PATH * 4);
        // The result counts the null; a value above the buffer size means the text did not fit, so
        // the unexpanded text is kept.
        if (n > 0 && n <= MAX_PATH * 4) value = extended;
      }
      if (!value.empty()) folder = FromUtf16(value);
    }
  }
  RegCloseKey(key);
  return folder;
}

std::string EnvironmentOf(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return "";
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
  // The first call gives the size including the null, the second the length without it. If the
  // variable grew between the calls, the second returns a size at least as large, and the value is
  // dropped as empty.
  value.resize(length < size ? length : 0);
  return FromUtf16(value);
}

}  // namespace

ImageMagickSearch SystemImageMagickSearch() {
  ImageMagickSearch context;
  context.isFile = [](const std::string& path) {
    const std::optional<std::wstring> wide = ToUtf16(path);
    if (!wide) return false;
    const DWORD attribute = GetFileAttributesW(wide->c_str());
    return attribute != INVALID_FILE_ATTRIBUTES && !(attribute & FILE_ATTRIBUTE_DIRECTORY);
  };
  context.searchPath = EnvironmentOf(L"PATH");
  // The installer of a 32-bit ImageMagick writes to the 32-bit view of the registry.
  for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
    if (std::optional<std::string> folder = RegistryFolder(view)) {
      context.registryFolder = *folder;
      break;
    }
  }
  wchar_t folder[MAX_PATH];
  // A result of MAX_PATH or more means the folder did not fit, so it is left out; the same holds
  // for the two calls below.
  if (const UINT n = GetSystemDirectoryW(folder, MAX_PATH); n > 0 && n < MAX_PATH) {
    context.systemFolders.push_back(FromUtf16(folder));
  }
  if (const UINT n = GetSystemWow64DirectoryW(folder, MAX_PATH); n > 0 && n < MAX_PATH) {
    context.systemFolders.push_back(FromUtf16(folder));
  }
  if (const UINT n = GetWindowsDirectoryW(folder, MAX_PATH); n > 0 && n < MAX_PATH) {
    context.systemFolders.push_back(FromUtf16(folder));
  }
  return context;
}

std::optional<ImageMagickCall> FindImageMagickOn(const ImageMagickSearch& context) {
  // Where the script names it: whoever keeps ImageMagick there gets exactly what the script asks for.
  const std::string fixed = std::string(kConvertProgram) + ".exe";
  if (context.isFile(fixed)) return ImageMagickCall{fixed, {}};

  size_t start = 0;
  const std::string_view path = context.searchPath;
  // For "C:\a;;"C:\b"" this yields C:\a, then an empty entry that is skipped, then C:\b once its
  // quotes are erased.
  while (start < path.size()) {
    size_t end = path.find(';', start);
    if (end == std::string_view::npos) end = path.size();
    std::string folder(path.substr(start, end - start));
    start = end + 1;
    // A PATH entry may stand in quotes; an empty one means nothing (unlike on POSIX).
    std::erase(folder, '"');
    if (folder.empty()) continue;
    if (std::optional<ImageMagickCall> call = InFolder(folder, context)) return call;
  }
  // The registry folder is consulted only when no PATH entry holds ImageMagick.
  if (!context.registryFolder.empty()) return InFolder(context.registryFolder, context);
  return std::nullopt;
}

std::string NoImageMagickText() {
  return "ImageMagick is not installed: neither " + std::string(kConvertProgram) +
         ".exe nor convert.exe or magick.exe on the PATH nor a BinPath in " + kRegistryKey +
         "; install it from https://imagemagick.org";
}

std::string FindImageMagick(std::string_view searchPath) {
  ImageMagickSearch context = SystemImageMagickSearch();
  context.searchPath = std::string(searchPath);
  const std::optional<ImageMagickCall> call = FindImageMagickOn(context);
  // Only the program's path is returned; the leading arguments appear only in
  // ImageMagickCommandLine.
  return call ? call->program : "";
}

std::vector<std::string> ImageMagickCommandLine(const RunScriptOptions& options) {
  // A program set in the options is used as given, with no leading arguments and no search.
  if (!options.program.empty()) return {options.program};
  ImageMagickSearch context = SystemImageMagickSearch();
  // An empty searchPath in the options keeps the environment's PATH.
  if (!options.searchPath.empty()) context.searchPath = options.searchPath;
  const std::optional<ImageMagickCall> call = FindImageMagickOn(context);
  if (!call) return {};
  std::vector<std::string> command{call->program};
  command.insert(command.end(), call->leading.begin(), call->leading.end());
  return command;
}

void SetConvertEnvironment(ProcessRunner& processes, bool severalAtOnce) {
  // Each convert would use every processor itself; with several at once that only makes them fight.
  if (severalAtOnce) processes.AddEnvironment("MAGICK_THREAD_LIMIT", "1");
}

std::string NoImageMagick() { return NoImageMagickText(); }

}  // namespace quillmora
