/*
 * Keeps a tree-view control in step with one drive's folders, listing an item's children only when
 * it is first opened. Each item's lParam indexes folders_, which holds the item's path and whether
 * it has been listed. ShowDrive clears both and adds the root. SelectFolder then walks FolderChain
 * down level by level, filling and expanding each level as it goes.
 */
#include "app/win32_window/folder_tree_win32.h"

#include "app/win32_window/drives_win32.h"

namespace quillmora::win32 {

void FolderTree::ShowDrive(const std::wstring& drive, const std::wstring& folder) {
  drive_ = drive;
  TreeView_DeleteAllItems(tree_);
  folders_.clear();
  AddFolder(TVI_ROOT, drive, drive);
  SelectFolder(folder);
}

void FolderTree::SelectFolder(const std::wstring& folder) {
  HTREEITEM item = TreeView_GetRoot(tree_);
  const std::vector<std::wstring> chain = FolderChain(drive_, folder);
  for (size_t level = 1; level < chain.size(); ++level) {
    FillFolder(item);  // opening it from here tells the window nothing
    TreeView_Expand(tree_, item, TVE_EXPAND);
    HTREEITEM child = FindChild(item, chain[level]);
    // A level missing among the listed children ends the walk, so the deepest folder found stays
    // selected.
    if (child == nullptr) break;
    item = child;
  }
  TreeView_SelectItem(tree_, item);
  TreeView_EnsureVisible(tree_, item);
}

void FolderTree::FillFolder(HTREEITEM item) {
  Folder& folder = FolderOf(item);
  // Each item is listed only once; later expansions show the items already added.
  if (folder.filled) return;
  folder.filled = true;
  const std::wstring path = folder.path;  // AddFolder may move the list
  const std::vector<std::wstring> names = Subfolders(path);
  for (const std::wstring& name : names) AddFolder(item, JoinPath(path, name), name);
  // With no subfolder, the item loses the expand button that AddFolder gave it up front.
  if (names.empty()) {
    TVITEMW data{};
    data.mask = TVIF_CHILDREN;
    data.hItem = item;
    data.cChildren = 0;
    TreeView_SetItem(tree_, &data);
  }
}

const std::wstring& FolderTree::PathOf(HTREEITEM item) const {
  return const_cast<FolderTree*>(this)->FolderOf(item).path;
}

HTREEITEM FolderTree::AddFolder(HTREEITEM parent, const std::wstring& path, const std::wstring& name) {
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
  insert.item.pszText = const_cast<wchar_t*>(name.c_str());
  // The index is taken before the push, so it names the entry pushed next.
  insert.item.lParam = static_cast<LPARAM>(folders_.size());
  insert.item.cChildren = 1;  // told exactly once it is opened
  folders_.push_back({path, false});
  return TreeView_InsertItem(tree_, &insert);
}

HTREEITEM FolderTree::FindChild(HTREEITEM parent, const std::wstring& path) const {
  for (HTREEITEM child = TreeView_GetChild(tree_, parent); child != nullptr;
       child = TreeView_GetNextSibling(tree_, child)) {
    if (SamePath(PathOf(child), path)) return child;
  }
  return nullptr;
}

FolderTree::Folder& FolderTree::FolderOf(HTREEITEM item) {
  TVITEMW data{};
  data.mask = TVIF_PARAM;
  data.hItem = item;
  TreeView_GetItem(tree_, &data);
  // at throws for an lParam outside folders_.
  return folders_.at(static_cast<size_t>(data.lParam));
}

}  // namespace quillmora::win32
