#include <windows.h>

#include <algorithm>
#include <atomic>
#include <optional>

#include "platform/error_text_win32.h"
#include "platform/real_file_system.h"
#include "platform/utf16_win32.h"
#include "platform/win32_handle.h"
#include "text/path.h"
#include "text/wildcard.h"

namespace quillmora {
namespace {

constexpr DWORD kHidden = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// A device or pipe where a file was expected.

std::optional<std::wstring> Wide(const std::string& path) { return ToUtf16(NativePath(path)); }

DWORD Attributes(const std::string& path) {
  const std::optional<std::wstring> wide = Wide(path);
  return wide ? GetFileAttributesW(wide->c_str()) : INVALID_FILE_ATTRIBUTES;
}

// A name inside a folder text as SplitPath gives it: "" is the current folder, and a folder that ends in a separator
// (the root "\", a drive "C:\") gets no second one, which would turn "\x" into the network path "\\x".
std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '\\' || folder.back() == '/') return folder + name;
  return folder + "\\" + name;
}

// Creates a new file under a name of its own in `folder` (a folder text as SplitPath gives it) for writing; an
// invalid handle with GetLastError set when it cannot. The name is unique to this process and call, and
// CREATE_NEW never opens something already there.
HANDLE TemporaryFile(const std::string& folder, DWORD attribute, std::wstring& path) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::optional<std::wstring> wide = Wide(
        Join(folder, ".quillmora-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++) + ".tmp"));
    if (!wide) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return INVALID_HANDLE_VALUE;
    }
    path = *wide;
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attribute, nullptr);
    if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return handle;
  }
  return INVALID_HANDLE_VALUE;
}

// Windows says "path not found" (or, under Wine, "invalid name") when a folder part is a file; POSIX's word for
// that tells the user more.
std::string PathReason(const std::string& path, DWORD error) {
  if (error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME || error == ERROR_DIRECTORY) {
    for (PathParts parts = SplitPath(path); !parts.folder.empty() && parts.folder != path;
         parts = SplitPath(parts.folder)) {
      const DWORD attribute = Attributes(parts.folder);
      if (attribute == INVALID_FILE_ATTRIBUTES) continue;
      if (!(attribute & FILE_ATTRIBUTE_DIRECTORY)) return "Not a directory";
      break;
    }
    if (error != ERROR_INVALID_NAME) return Win32ErrorText(ERROR_PATH_NOT_FOUND);
  }
  return Win32ErrorText(error);
}

bool FolderMissing(DWORD error) {
  return error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME || error == ERROR_DIRECTORY ||
         error == ERROR_INVALID_DRIVE || error == ERROR_BAD_NETPATH || error == ERROR_BAD_NET_NAME;
}

FileResult Failed(DWORD error, std::string reason) {
  if (error == ERROR_FILE_NOT_FOUND || FolderMissing(error)) return {FileResult::Status::NotFound, std::move(reason)};
  if (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT)
    return {FileResult::Status::Denied, std::move(reason)};
  return {FileResult::Status::Other, std::move(reason)};
}

FileResult Failed(DWORD error) { return Failed(error, Win32ErrorText(error)); }

// Where the path is to blame, the reason says so (PathReason).
FileResult FailedAt(const std::string& path, DWORD error) { return Failed(error, PathReason(path, error)); }

// What a symbolic link or junction stands for: the attributes of its target, nullopt when the target is gone.
std::optional<DWORD> TargetAttributes(const std::string& path) {
  const std::optional<std::wstring> wide = Wide(path);
  if (!wide) return std::nullopt;
  Win32Handle target(CreateFileW(wide->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!target.Valid() || !GetFileInformationByHandle(target.Get(), &info)) return std::nullopt;
  return info.dwFileAttributes;
}

// Appends the matching names in the order FindNextFileW gives them; returns 0 or the error that stopped the
// listing, in which case nothing is appended.
//
// The pattern goes to FindFirstFileExW as it is, so that it means there what it means to every Windows program:
// "*.jpg" also finds a name whose 8.3 short name matches (x.jpgx is X~1.JPG). The names that come back are then
// held against the same pattern, long name or short name: that leaves Windows' answer as it is and takes back
// only what a listing must not give, such as every name for "*." under Wine, which drops the trailing dot.
DWORD ListFolder(const std::string& pattern, bool withFolders, bool withHidden, std::vector<std::string>& names) {
  const PathParts parts = SplitPath(pattern);
  const std::optional<std::wstring> wide = Wide(pattern);
  if (!wide) return ERROR_NO_UNICODE_TRANSLATION;

  WIN32_FIND_DATAW data;
  FindHandle search(FindFirstFileExW(wide->c_str(), FindExInfoStandard, &data, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH));
  if (!search.Valid()) {
    const DWORD error = GetLastError();
    // The folder is there and nothing in it matches.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES ? 0 : error;
  }

  std::vector<std::string> found;
  do {
    const std::wstring_view longName = data.cFileName;
    if (longName == L"." || longName == L"..") continue;
    // The attributes of the entry itself: a hidden link stays hidden whatever it points to.
    if ((data.dwFileAttributes & kHidden) && !withHidden) continue;
    const std::string name = FromUtf16(longName);
    const std::string shortName = FromUtf16(data.cAlternateFileName);
    if (!MatchesWildcard(name, parts.name) && (shortName.empty() || !MatchesWildcard(shortName, parts.name))) continue;

    DWORD attributes = data.dwFileAttributes;
    // Links count as what they point to, and a broken one is left out. Only symbolic links and junctions are
    // followed: opening other reparse points (cloud placeholders) would fetch the file.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
        (data.dwReserved0 == IO_REPARSE_TAG_SYMLINK || data.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT)) {
      const std::optional<DWORD> target = TargetAttributes(Join(parts.folder, name));
      if (!target) continue;
      attributes = *target;
    }
    if (attributes & FILE_ATTRIBUTE_DEVICE) continue;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !withFolders) continue;
    found.push_back(name);
  } while (FindNextFileW(search.Get(), &data));

  if (const DWORD error = GetLastError(); error != ERROR_NO_MORE_FILES) return error;
  names.insert(names.end(), found.begin(), found.end());
  return 0;
}

}  // namespace

FileResult RealFileSystem::WriteFile(const std::string& path, std::string_view bytes) {
  const std::optional<std::wstring> wide = Wide(path);
  if (!wide) return Failed(ERROR_NO_UNICODE_TRANSLATION);

  DWORD attribute = FILE_ATTRIBUTE_NORMAL;
  if (const DWORD before = GetFileAttributesW(wide->c_str()); before != INVALID_FILE_ATTRIBUTES) {
    if (before & FILE_ATTRIBUTE_DIRECTORY) return {FileResult::Status::Other, "Is a directory"};
    // Windows refuses to replace a read-only file itself; asked here as well because Wine run as root does not.
    if (before & FILE_ATTRIBUTE_READONLY) return Failed(ERROR_ACCESS_DENIED);
    // A link is replaced, not written through, even when what it points to holds these bytes.
    if (!(before & FILE_ATTRIBUTE_REPARSE_POINT) && Holds(path, bytes)) return {};
    // A hidden or system page stays so.
    if (before & kHidden) attribute = before & kHidden;
  }
  std::wstring temporary;
  Win32Handle file(TemporaryFile(SplitPath(path).folder, attribute, temporary));
  if (!file.Valid()) return FailedAt(path, GetLastError());

  DWORD error = 0;
  const char* rest = bytes.data();
  size_t left = bytes.size();
  while (error == 0 && left > 0) {
    const DWORD piece = static_cast<DWORD>(std::min<size_t>(left, DWORD{1} << 30));
    DWORD written = 0;
    if (!::WriteFile(file.Get(), rest, piece, &written, nullptr)) error = GetLastError();
    rest += written;
    left -= written;
  }
  // Flushing and closing can be the first to report a full disk or a lost network share. An empty file (a folder's
  // probe) has no bytes to lose.
  if (error == 0 && !bytes.empty() && !FlushFileBuffers(file.Get())) error = GetLastError();
  if (!file.Close() && error == 0) error = GetLastError();
  // Only a whole file takes the old one's place.
  if (error == 0 &&
      !MoveFileExW(temporary.c_str(), wide->c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = GetLastError();
  }
  if (error != 0) {
    DeleteFileW(temporary.c_str());
    return Failed(error);
  }
  return {};
}

FileResult RealFileSystem::ReadFile(const std::string& path, std::string& bytes) {
  return ReadFileHead(path, std::string::npos, bytes);
}

FileResult RealFileSystem::ReadFileHead(const std::string& path, size_t atMost, std::string& bytes) {
  const std::optional<std::wstring> wide = Wide(path);
  if (!wide) return Failed(ERROR_NO_UNICODE_TRANSLATION);
  // Others may go on writing it: a page open in an editor can still be read.
  Win32Handle file(CreateFileW(wide->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.Valid()) {
    const DWORD error = GetLastError();
    const DWORD attribute = GetFileAttributesW(wide->c_str());
    if (attribute != INVALID_FILE_ATTRIBUTES && (attribute & FILE_ATTRIBUTE_DIRECTORY))
      return {FileResult::Status::Other, "Is a directory"};
    return FailedAt(path, error);
  }
  // A device (NUL, CON, COM1 in any folder) or a pipe gives endless, no or waited-for bytes.
  if (GetFileType(file.Get()) != FILE_TYPE_DISK) return {FileResult::Status::NotRegularFile, kNotRegularFile};

  std::string content;
  char buffer[64 * 1024];
  while (content.size() < atMost) {
    DWORD bytesRead = 0;
    const DWORD wanted = static_cast<DWORD>(std::min<size_t>(sizeof buffer, atMost - content.size()));
    if (!::ReadFile(file.Get(), buffer, wanted, &bytesRead, nullptr)) return Failed(GetLastError());
    if (bytesRead == 0) break;
    content.append(buffer, bytesRead);
  }
  bytes = std::move(content);
  return {};
}

std::vector<std::string> RealFileSystem::DeleteMatching(const std::string& pattern) {
  const PathParts parts = SplitPath(pattern);
  std::vector<std::string> error;
  std::vector<std::string> names;
  // Listed first, deleted afterwards, so that the search never sees a folder that changes under it.
  if (const DWORD reason = ListFolder(pattern, false, false, names); reason != 0) {
    // A folder that is not there holds nothing to delete; any other refusal is worth passing on.
    if (!FolderMissing(reason)) {
      error.push_back(NativePath(parts.folder.empty() ? "." : parts.folder) + ": " + Win32ErrorText(reason));
    }
    return error;
  }
  for (const std::string& name : names) {
    const std::optional<std::wstring> wide = Wide(Join(parts.folder, name));
    if (!wide) continue;
    // Gone in the meantime is as good as deleted. A read-only file stays, as it does for the del command.
    if (!DeleteFileW(wide->c_str())) {
      const DWORD reason = GetLastError();
      if (reason != ERROR_FILE_NOT_FOUND) error.push_back(name + ": " + Win32ErrorText(reason));
    }
  }
  return error;
}

FileResult RealFileSystem::List(const std::string& pattern, bool withFolders, std::vector<std::string>& names) {
  const DWORD error = ListFolder(pattern, withFolders, hidden_ == Hidden::Listed, names);
  return error == 0 ? FileResult{} : FailedAt(pattern, error);
}

}  // namespace quillmora
