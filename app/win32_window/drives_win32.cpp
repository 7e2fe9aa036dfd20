/*
 * Turns Windows drive lists and paths into the roots, folder chains and subfolder names that the
 * drive list and folder tree show. The pure functions parse GetLogicalDriveStrings output, match a
 * path to its root ignoring case and slash kind, and split a path below its root into the folders
 * that lead to it; the rest query the file system. Roots keep their trailing backslash, and
 * JoinPath adds one only where it is missing.
 */
#include "app/win32_window/drives_win32.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>

#include "platform/win32_handle.h"

namespace quillmora::win32 {
namespace {

// Upper-cases each UTF-16 unit and turns "/" into "\", so DriveOf's prefix checks ignore both;
// "c:/Users" becomes "C:\USERS".
std::wstring Folded(std::wstring_view text) {
  std::wstring folded(text);
  for (wchar_t& unit : folded) unit = unit == L'/' ? L'\\' : static_cast<wchar_t>(std::towupper(unit));
  return folded;
}

}  // namespace

std::vector<std::wstring> DriveRoots(std::wstring_view answer) {
  std::vector<std::wstring> roots;
  // Stops at the NUL that starts an empty entry, which ends the list. An entry without its own NUL
  // runs to the view's end, since find gives npos and min clamps it.
  while (!answer.empty() && answer.front() != L'\0') {
    const size_t end = std::min(answer.find(L'\0'), answer.size());
    roots.emplace_back(answer.substr(0, end));
    answer.remove_prefix(std::min(end + 1, answer.size()));
  }
  return roots;
}

std::vector<std::wstring> LogicalDrives() {
  // The first call, with no buffer, reports the size needed. The second fills the buffer; a zero
  // or a length that does not fit (the list grew meanwhile) gives no roots.
  std::wstring answer(GetLogicalDriveStringsW(0, nullptr) + 1, L'\0');
  const DWORD length = GetLogicalDriveStringsW(static_cast<DWORD>(answer.size()), answer.data());
  if (length == 0 || length >= answer.size()) return {};
  return DriveRoots(std::wstring_view(answer.data(), length));
}

std::wstring DriveOf(const std::vector<std::wstring>& roots, std::wstring_view path) {
  // A backslash is added to the path too, so "C:\Users" matches the root "C:\" but "C:\Us" does
  // not match a root "C:\Users". Among the matches the longest root wins, and on a tie the first
  // one.
  const std::wstring folded = Folded(path) + L'\\';
  std::wstring best;
  for (const std::wstring& root : roots) {
    std::wstring prefix = Folded(root);
    if (prefix.empty()) continue;
    if (prefix.back() != L'\\') prefix += L'\\';
    if (folded.starts_with(prefix) && root.size() > best.size()) best = root;
  }
  return best;
}

std::wstring RootOf(std::wstring_view path) {
  auto separator = [](wchar_t unit) { return unit == L'\\' || unit == L'/'; };
  // A drive letter gives its letter and colon plus a backslash, whatever follows.
  if (path.size() >= 2 && path[1] == L':') return std::wstring(path.substr(0, 2)) + L'\\';
  if (path.size() < 3 || !separator(path[0]) || !separator(path[1])) return {};
  // "\\server\share\": the server's name and the share's make the root.
  size_t end = 2;
  // Scans the server part, steps over its separator, then scans the share part. For "\\srv\pub\x",
  // end stops at 9, giving "\\srv\pub\".
  for (int part = 0; part < 2; ++part) {
    while (end < path.size() && !separator(path[end])) ++end;
    if (part == 0 && end < path.size()) ++end;
  }
  return std::wstring(path.substr(0, end)) + L'\\';
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

bool DriveReadable(const std::wstring& root) {
  // No "insert a disk" box for an empty drive: the change is undone instead.
  const UINT before = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  WIN32_FIND_DATAW found;
  FindHandle search(FindFirstFileW(JoinPath(root, L"*").c_str(), &found));
  SetErrorMode(before);
  // A root that lists no entry at all fails with ERROR_FILE_NOT_FOUND, yet it can still be read.
  return search.Valid() || GetLastError() == ERROR_FILE_NOT_FOUND;
}

std::vector<std::wstring> Subfolders(const std::wstring& folder) {
  std::vector<std::wstring> folders;
  WIN32_FIND_DATAW found;
  FindHandle search(FindFirstFileExW(JoinPath(folder, L"*").c_str(), FindExInfoBasic, &found,
                                     FindExSearchLimitToDirectories, nullptr, 0));
  if (!search.Valid()) return {};
  do {
    const std::wstring_view name = found.cFileName;
    // FindExSearchLimitToDirectories is only a hint, so the attribute is checked anyway; "." and
    // ".." are dropped.
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name == L"." || name == L"..") continue;
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
    folders.emplace_back(name);
  } while (FindNextFileW(search.Get(), &found));
  // NTFS lists in this order already, FAT and network drives need not: each unit upcased, then as numbers.
  std::sort(folders.begin(), folders.end(), [](const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_LESS_THAN;
  });
  return folders;
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
  // A folder that already ends in a separator, such as the root "C:\", gets none added.
  if (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) return folder + name;
  return folder + L'\\' + name;
}

std::vector<std::wstring> FolderChain(const std::wstring& root, std::wstring_view path) {
  std::vector<std::wstring> chain{root};
  // The path's first root.size() units are taken to be the root and are skipped. Empty parts from
  // doubled or trailing separators add nothing, so "C:\Users\anna\" gives three entries.
  std::wstring_view rest = path.substr(std::min(path.size(), root.size()));
  while (!rest.empty()) {
    const size_t end = std::min(rest.find_first_of(L"\\/"), rest.size());
    if (end > 0) chain.push_back(JoinPath(chain.back(), std::wstring(rest.substr(0, end))));
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return chain;
}

}  // namespace quillmora::win32
