#include "platform/real_file_system.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <optional>

#include "text/path.h"
#include "platform/utf16_win32.h"
#include "text/wildcard.h"
#include "platform/error_text_win32.h"
#include "platform/win32_handle.h"

namespace quillmora {
namespace {

constexpr DWORD kVerborgen = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// A device or pipe where a file was expected.
constexpr const char* kKeineDatei = "Not a regular file";

std::optional<std::wstring> Wide(const std::string& pfad) { return ToUtf16(NativePath(pfad)); }

DWORD Attributes(const std::string& pfad) {
  const std::optional<std::wstring> breit = Wide(pfad);
  return breit ? GetFileAttributesW(breit->c_str()) : INVALID_FILE_ATTRIBUTES;
}

// A name inside a folder text as SplitPath gives it: "" is the current folder, and a folder that ends in a separator
// (the root "\", a drive "C:\") gets no second one, which would turn "\x" into the network path "\\x".
std::string Join(const std::string& ordner, const std::string& name) {
  if (ordner.empty()) return name;
  if (ordner.back() == '\\' || ordner.back() == '/') return ordner + name;
  return ordner + "\\" + name;
}

// Creates a new file under a name of its own in `ordner` (a folder text as SplitPath gives it) for writing; an
// invalid handle with GetLastError set when it cannot. The name is unique to this process and call, and
// CREATE_NEW never opens something already there.
HANDLE TemporaryFile(const std::string& ordner, DWORD attribute, std::wstring& pfad) {
  static std::atomic<unsigned> zaehler{0};
  for (int versuch = 0; versuch < 100; ++versuch) {
    const std::optional<std::wstring> breit = Wide(Join(
        ordner, ".quillmora-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(zaehler++) + ".tmp"));
    if (!breit) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return INVALID_HANDLE_VALUE;
    }
    pfad = *breit;
    const HANDLE griff = CreateFileW(pfad.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attribute, nullptr);
    if (griff != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return griff;
  }
  return INVALID_HANDLE_VALUE;
}

// Windows says "path not found" (or, under Wine, "invalid name") when a folder part is a file; POSIX's word for
// that tells the user more.
std::string PathReason(const std::string& pfad, DWORD fehler) {
  if (fehler == ERROR_PATH_NOT_FOUND || fehler == ERROR_INVALID_NAME || fehler == ERROR_DIRECTORY) {
    for (PathParts teile = SplitPath(pfad); !teile.folder.empty() && teile.folder != pfad; teile = SplitPath(teile.folder)) {
      const DWORD attribute = Attributes(teile.folder);
      if (attribute == INVALID_FILE_ATTRIBUTES) continue;
      if (!(attribute & FILE_ATTRIBUTE_DIRECTORY)) return "Not a directory";
      break;
    }
    if (fehler != ERROR_INVALID_NAME) return Win32ErrorText(ERROR_PATH_NOT_FOUND);
  }
  return Win32ErrorText(fehler);
}

bool FolderMissing(DWORD fehler) {
  return fehler == ERROR_PATH_NOT_FOUND || fehler == ERROR_INVALID_NAME || fehler == ERROR_DIRECTORY ||
         fehler == ERROR_INVALID_DRIVE || fehler == ERROR_BAD_NETPATH || fehler == ERROR_BAD_NET_NAME;
}

FileResult Failed(DWORD error, std::string reason) {
  if (error == ERROR_FILE_NOT_FOUND || FolderMissing(error)) return {FileResult::Status::NotFound, std::move(reason)};
  if (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT) return {FileResult::Status::Denied, std::move(reason)};
  return {FileResult::Status::Other, std::move(reason)};
}

FileResult Failed(DWORD error) { return Failed(error, Win32ErrorText(error)); }

// Where the path is to blame, the reason says so (PathReason).
FileResult FailedAt(const std::string& pfad, DWORD error) { return Failed(error, PathReason(pfad, error)); }

// What a symbolic link or junction stands for: the attributes of its target, nullopt when the target is gone.
std::optional<DWORD> TargetAttributes(const std::string& pfad) {
  const std::optional<std::wstring> breit = Wide(pfad);
  if (!breit) return std::nullopt;
  Win32Handle ziel(CreateFileW(breit->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!ziel.Valid() || !GetFileInformationByHandle(ziel.Get(), &info)) return std::nullopt;
  return info.dwFileAttributes;
}

// Appends the matching names in the order FindNextFileW gives them; returns 0 or the error that stopped the
// listing, in which case nothing is appended.
//
// The pattern goes to FindFirstFileExW as it is, so that it means there what it means to every Windows program:
// "*.jpg" also finds a name whose 8.3 short name matches (x.jpgx is X~1.JPG). The names that come back are then
// held against the same pattern, long name or short name: that leaves Windows' answer as it is and takes back
// only what a listing must not give, such as every name for "*." under Wine, which drops the trailing dot.
DWORD ListFolder(const std::string& muster, bool mitOrdnern, std::vector<std::string>& namen) {
  const PathParts teile = SplitPath(muster);
  const std::optional<std::wstring> breit = Wide(muster);
  if (!breit) return ERROR_NO_UNICODE_TRANSLATION;

  WIN32_FIND_DATAW daten;
  FindHandle suche(FindFirstFileExW(breit->c_str(), FindExInfoStandard, &daten, FindExSearchNameMatch, nullptr,
                               FIND_FIRST_EX_LARGE_FETCH));
  if (!suche.Valid()) {
    const DWORD fehler = GetLastError();
    // The folder is there and nothing in it matches.
    return fehler == ERROR_FILE_NOT_FOUND || fehler == ERROR_NO_MORE_FILES ? 0 : fehler;
  }

  std::vector<std::string> gefunden;
  do {
    const std::wstring_view langName = daten.cFileName;
    if (langName == L"." || langName == L"..") continue;
    // The attributes of the entry itself: a hidden link stays hidden whatever it points to.
    if (daten.dwFileAttributes & kVerborgen) continue;
    const std::string name = FromUtf16(langName);
    const std::string kurzName = FromUtf16(daten.cAlternateFileName);
    if (!MatchesWildcard(name, teile.name) && (kurzName.empty() || !MatchesWildcard(kurzName, teile.name))) continue;

    DWORD art = daten.dwFileAttributes;
    // Links count as what they point to, and a broken one is left out. Only symbolic links and junctions are
    // followed: opening other reparse points (cloud placeholders) would fetch the file.
    if ((art & FILE_ATTRIBUTE_REPARSE_POINT) &&
        (daten.dwReserved0 == IO_REPARSE_TAG_SYMLINK || daten.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT)) {
      const std::optional<DWORD> ziel = TargetAttributes(Join(teile.folder, name));
      if (!ziel) continue;
      art = *ziel;
    }
    if (art & FILE_ATTRIBUTE_DEVICE) continue;
    if ((art & FILE_ATTRIBUTE_DIRECTORY) && !mitOrdnern) continue;
    gefunden.push_back(name);
  } while (FindNextFileW(suche.Get(), &daten));

  if (const DWORD fehler = GetLastError(); fehler != ERROR_NO_MORE_FILES) return fehler;
  namen.insert(namen.end(), gefunden.begin(), gefunden.end());
  return 0;
}

}  // namespace

FileResult RealFileSystem::WriteFile(const std::string& pfad, std::string_view bytes) {
  const std::optional<std::wstring> breit = Wide(pfad);
  if (!breit) return Failed(ERROR_NO_UNICODE_TRANSLATION);

  DWORD attribute = FILE_ATTRIBUTE_NORMAL;
  if (const DWORD vorher = GetFileAttributesW(breit->c_str()); vorher != INVALID_FILE_ATTRIBUTES) {
    if (vorher & FILE_ATTRIBUTE_DIRECTORY) return {FileResult::Status::Other, "Is a directory"};
    // Windows refuses to replace a read-only file itself; asked here as well because Wine run as root does not.
    if (vorher & FILE_ATTRIBUTE_READONLY) return Failed(ERROR_ACCESS_DENIED);
    // A hidden or system page stays so.
    if (vorher & kVerborgen) attribute = vorher & kVerborgen;
  }
  std::wstring temporaer;
  Win32Handle datei(TemporaryFile(SplitPath(pfad).folder, attribute, temporaer));
  if (!datei.Valid()) return FailedAt(pfad, GetLastError());

  DWORD fehler = 0;
  const char* rest = bytes.data();
  size_t uebrig = bytes.size();
  while (fehler == 0 && uebrig > 0) {
    const DWORD stueck = static_cast<DWORD>(std::min<size_t>(uebrig, DWORD{1} << 30));
    DWORD geschrieben = 0;
    if (!::WriteFile(datei.Get(), rest, stueck, &geschrieben, nullptr)) fehler = GetLastError();
    rest += geschrieben;
    uebrig -= geschrieben;
  }
  // Flushing and closing can be the first to report a full disk or a lost network share.
  if (fehler == 0 && !FlushFileBuffers(datei.Get())) fehler = GetLastError();
  if (!datei.Close() && fehler == 0) fehler = GetLastError();
  // Only a whole file takes the old one's place.
  if (fehler == 0 &&
      !MoveFileExW(temporaer.c_str(), breit->c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    fehler = GetLastError();
  }
  if (fehler != 0) {
    DeleteFileW(temporaer.c_str());
    return Failed(fehler);
  }
  return {};
}

FileResult RealFileSystem::ReadFile(const std::string& pfad, std::string& bytes) {
  const std::optional<std::wstring> breit = Wide(pfad);
  if (!breit) return Failed(ERROR_NO_UNICODE_TRANSLATION);
  // Others may go on writing it: a page open in an editor can still be read.
  Win32Handle datei(CreateFileW(breit->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!datei.Valid()) {
    const DWORD fehler = GetLastError();
    const DWORD attribute = GetFileAttributesW(breit->c_str());
    if (attribute != INVALID_FILE_ATTRIBUTES && (attribute & FILE_ATTRIBUTE_DIRECTORY)) return {FileResult::Status::Other, "Is a directory"};
    return FailedAt(pfad, fehler);
  }
  // A device (NUL, CON, COM1 in any folder) or a pipe gives endless, no or waited-for bytes.
  if (GetFileType(datei.Get()) != FILE_TYPE_DISK) return {FileResult::Status::Other, kKeineDatei};

  std::string inhalt;
  char puffer[64 * 1024];
  for (;;) {
    DWORD gelesen = 0;
    if (!::ReadFile(datei.Get(), puffer, sizeof puffer, &gelesen, nullptr)) return Failed(GetLastError());
    if (gelesen == 0) break;
    inhalt.append(puffer, gelesen);
  }
  bytes = std::move(inhalt);
  return {};
}

std::vector<std::string> RealFileSystem::DeleteMatching(const std::string& muster) {
  const PathParts teile = SplitPath(muster);
  std::vector<std::string> fehler;
  std::vector<std::string> namen;
  // Listed first, deleted afterwards, so that the search never sees a folder that changes under it.
  if (const DWORD grund = ListFolder(muster, false, namen); grund != 0) {
    // A folder that is not there holds nothing to delete; any other refusal is worth passing on.
    if (!FolderMissing(grund)) {
      fehler.push_back(NativePath(teile.folder.empty() ? "." : teile.folder) + ": " + Win32ErrorText(grund));
    }
    return fehler;
  }
  for (const std::string& name : namen) {
    const std::optional<std::wstring> breit = Wide(Join(teile.folder, name));
    if (!breit) continue;
    // Gone in the meantime is as good as deleted. A read-only file stays, as it does for the del command.
    if (!DeleteFileW(breit->c_str())) {
      const DWORD grund = GetLastError();
      if (grund != ERROR_FILE_NOT_FOUND) fehler.push_back(name + ": " + Win32ErrorText(grund));
    }
  }
  return fehler;
}

FileResult RealFileSystem::List(const std::string& muster, bool mitOrdnern, std::vector<std::string>& namen) {
  const DWORD fehler = ListFolder(muster, mitOrdnern, namen);
  return fehler == 0 ? FileResult{} : FailedAt(muster, fehler);
}

}  // namespace quillmora
