#pragma once
// The folder list: a tree view of one drive's folders, each folder listed when it is first opened.
#include <windows.h>
// (first: the other Windows headers need its types)
#include <commctrl.h>

#include <string>
#include <vector>

namespace quillmora::win32 {

class FolderTree {
 public:
  explicit FolderTree(HWND tree) : tree_(tree) {}

  /// Roots the tree at `drive` and makes `folder` its current folder (SelectFolder).
  void ShowDrive(const std::wstring& drive, const std::wstring& folder);

  /// Opens the tree down to `folder` on its drive and makes it the current folder; where a part of the path is
  /// gone (or hidden), the nearest folder above it. The tree tells its window (TVN_SELCHANGED).
  void SelectFolder(const std::wstring& folder);

  /// Lists the subfolders of `item` under it, once; for TVN_ITEMEXPANDING.
  void FillFolder(HTREEITEM item);

  /// The folder of `item`.
  const std::wstring& PathOf(HTREEITEM item) const;

  /// The drive whose tree it shows.
  const std::wstring& Drive() const { return drive_; }

 private:
  struct Folder {
    std::wstring path;
    bool filled;
  };

  HTREEITEM AddFolder(HTREEITEM parent, const std::wstring& path, const std::wstring& name);
  HTREEITEM FindChild(HTREEITEM parent, const std::wstring& path) const;
  Folder& FolderOf(HTREEITEM item);

  HWND tree_;
  std::wstring drive_;
  std::vector<Folder> folders_;  ///< the folder of each item, by the item's lParam
};

}  // namespace quillmora::win32
