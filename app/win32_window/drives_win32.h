#pragma once
// The drives the drive list offers and the folders the folder list shows.
#include <string>
#include <string_view>
#include <vector>

namespace quillmora::win32 {

/// The roots in GetLogicalDriveStrings' answer: texts ending in "\", each ended by a NUL, the list by another one.
/// Pure; an empty answer gives no root.
std::vector<std::wstring> DriveRoots(std::wstring_view answer);

/// The machine's drive roots ("C:\", "D:\"), ready or not (a failed change of drive is undone anyway).
std::vector<std::wstring> LogicalDrives();

/// The root among `roots` that holds the absolute path `path` (letter case ignored, "/" taken as "\"); the empty
/// text when none does (a network share). Pure.
std::wstring DriveOf(const std::vector<std::wstring>& roots, std::wstring_view path);

/// The root of the absolute path `path`: "C:\" for "C:\Users", "\\server\share\" for a network path; the empty
/// text for a relative one. Pure.
std::wstring RootOf(std::wstring_view path);

/// Whether the two paths name the same folder as Windows compares names: letter case ignored.
bool SamePath(const std::wstring& a, const std::wstring& b);

/// Whether the drive's root can be listed (a drive without a medium cannot).
bool DriveReadable(const std::wstring& root);

/// The folders in `folder` that the list shows, sorted as Windows lists them; hidden and system folders are left
/// out, as Explorer does. An unreadable folder has none.
std::vector<std::wstring> Subfolders(const std::wstring& folder);

/// `folder` and "\" and `name`, with one "\" between them.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name);

/// The folders from the root down to `path`: "C:\", "C:\Users", "C:\Users\anna" for "C:\Users\anna\". Pure.
std::vector<std::wstring> FolderChain(const std::wstring& root, std::wstring_view path);

}  // namespace quillmora::win32
