#include "runner/image_magick_win32.h"

#include "runner/image_magick.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/utf16_win32.h"
#include "runner/script_line.h"

namespace quillmora {
namespace {

constexpr char kRegistrySchluessel[] = "HKLM\\SOFTWARE\\ImageMagick\\Current";

std::string WithoutTrailingSeparator(std::string ordner) {
  while (ordner.size() > 1 && (ordner.back() == '\\' || ordner.back() == '/')) ordner.pop_back();
  return ordner;
}

bool SameFolder(const std::string& a, const std::string& b) {
  const std::string x = WithoutTrailingSeparator(a), y = WithoutTrailingSeparator(b);
  return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), [](char p, char q) {
           if (p == '/') p = '\\';
           if (q == '/') q = '\\';
           return std::tolower(static_cast<unsigned char>(p)) == std::tolower(static_cast<unsigned char>(q));
         });
}

// ImageMagick's programs in one folder: its convert.exe where there is one, else magick.exe as convert.
std::optional<ImageMagickCall> InFolder(const std::string& ordner, const ImageMagickSearch& umfeld) {
  const std::string basis = WithoutTrailingSeparator(ordner) + "\\";
  const bool systemFolders = std::any_of(umfeld.systemFolders.begin(), umfeld.systemFolders.end(),
                                        [&](const std::string& s) { return SameFolder(s, ordner); });
  if (!systemFolders && umfeld.isFile(basis + "convert.exe")) return ImageMagickCall{basis + "convert.exe", {}};
  if (umfeld.isFile(basis + "magick.exe")) return ImageMagickCall{basis + "magick.exe", {"convert"}};
  return std::nullopt;
}

std::optional<std::string> RegistryOrdner(REGSAM ansicht) {
  HKEY schluessel;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\ImageMagick\\Current", 0, KEY_QUERY_VALUE | ansicht, &schluessel) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::optional<std::string> ordner;
  DWORD typ = 0, groesse = 0;
  if (RegQueryValueExW(schluessel, L"BinPath", nullptr, &typ, nullptr, &groesse) == ERROR_SUCCESS &&
      (typ == REG_SZ || typ == REG_EXPAND_SZ) && groesse > 0) {
    std::wstring wert(groesse / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(schluessel, L"BinPath", nullptr, &typ, reinterpret_cast<BYTE*>(wert.data()), &groesse) ==
        ERROR_SUCCESS) {
      wert.resize(wcsnlen(wert.c_str(), wert.size()));
      if (typ == REG_EXPAND_SZ) {
        wchar_t erweitert[MAX_PATH * 4];
        const DWORD n = ExpandEnvironmentStringsW(wert.c_str(), erweitert, MAX_PATH * 4);
        if (n > 0 && n <= MAX_PATH * 4) wert = erweitert;
      }
      if (!wert.empty()) ordner = FromUtf16(wert);
    }
  }
  RegCloseKey(schluessel);
  return ordner;
}

std::string EnvironmentOf(const wchar_t* name) {
  const DWORD groesse = GetEnvironmentVariableW(name, nullptr, 0);
  if (groesse == 0) return "";
  std::wstring wert(groesse, L'\0');
  const DWORD laenge = GetEnvironmentVariableW(name, wert.data(), groesse);
  wert.resize(laenge < groesse ? laenge : 0);
  return FromUtf16(wert);
}

}  // namespace

ImageMagickSearch SystemImageMagickSearch() {
  ImageMagickSearch umfeld;
  umfeld.isFile = [](const std::string& pfad) {
    const std::optional<std::wstring> breit = ToUtf16(pfad);
    if (!breit) return false;
    const DWORD attribute = GetFileAttributesW(breit->c_str());
    return attribute != INVALID_FILE_ATTRIBUTES && !(attribute & FILE_ATTRIBUTE_DIRECTORY);
  };
  umfeld.searchPath = EnvironmentOf(L"PATH");
  // The installer of a 32-bit ImageMagick writes to the 32-bit view of the registry.
  for (REGSAM ansicht : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
    if (std::optional<std::string> ordner = RegistryOrdner(ansicht)) {
      umfeld.registryFolder = *ordner;
      break;
    }
  }
  wchar_t ordner[MAX_PATH];
  if (const UINT n = GetSystemDirectoryW(ordner, MAX_PATH); n > 0 && n < MAX_PATH) {
    umfeld.systemFolders.push_back(FromUtf16(ordner));
  }
  if (const UINT n = GetSystemWow64DirectoryW(ordner, MAX_PATH); n > 0 && n < MAX_PATH) {
    umfeld.systemFolders.push_back(FromUtf16(ordner));
  }
  if (const UINT n = GetWindowsDirectoryW(ordner, MAX_PATH); n > 0 && n < MAX_PATH) {
    umfeld.systemFolders.push_back(FromUtf16(ordner));
  }
  return umfeld;
}

std::optional<ImageMagickCall> FindImageMagickOn(const ImageMagickSearch& umfeld) {
  // Where the script names it: whoever keeps ImageMagick there gets exactly what the script asks for.
  const std::string fest = std::string(kConvertProgram) + ".exe";
  if (umfeld.isFile(fest)) return ImageMagickCall{fest, {}};

  size_t anfang = 0;
  const std::string_view pfad = umfeld.searchPath;
  while (anfang < pfad.size()) {
    size_t ende = pfad.find(';', anfang);
    if (ende == std::string_view::npos) ende = pfad.size();
    std::string ordner(pfad.substr(anfang, ende - anfang));
    anfang = ende + 1;
    // A PATH entry may stand in quotes; an empty one means nothing (unlike on POSIX).
    std::erase(ordner, '"');
    if (ordner.empty()) continue;
    if (std::optional<ImageMagickCall> aufruf = InFolder(ordner, umfeld)) return aufruf;
  }
  if (!umfeld.registryFolder.empty()) return InFolder(umfeld.registryFolder, umfeld);
  return std::nullopt;
}

std::string NoImageMagickText() {
  return "ImageMagick is not installed: neither " + std::string(kConvertProgram) +
         ".exe nor convert.exe or magick.exe on the PATH nor a BinPath in " + kRegistrySchluessel +
         "; install it from https://imagemagick.org";
}

std::string FindImageMagick(std::string_view suchpfad) {
  ImageMagickSearch umfeld = SystemImageMagickSearch();
  umfeld.searchPath = std::string(suchpfad);
  const std::optional<ImageMagickCall> aufruf = FindImageMagickOn(umfeld);
  return aufruf ? aufruf->program : "";
}

std::vector<std::string> ImageMagickCommandLine(const RunScriptOptions& optionen) {
  if (!optionen.program.empty()) return {optionen.program};
  ImageMagickSearch umfeld = SystemImageMagickSearch();
  if (!optionen.searchPath.empty()) umfeld.searchPath = optionen.searchPath;
  const std::optional<ImageMagickCall> aufruf = FindImageMagickOn(umfeld);
  if (!aufruf) return {};
  std::vector<std::string> befehl{aufruf->program};
  befehl.insert(befehl.end(), aufruf->leading.begin(), aufruf->leading.end());
  return befehl;
}

std::string NoImageMagick() { return NoImageMagickText(); }

}  // namespace quillmora
