#pragma once
// The name of a folder's lock, the same rule on every system: "runner-", the folder key's 64-bit FNV-1a hash in
// hex, ".lock". The key names the folder itself, not a path to it: "device:inode" on POSIX, "volume serial:file
// index" on Windows.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace quillmora {

/// The 16 hex digits of the key's FNV-1a hash, each unit of the key one step. Pure.
template <typename Unit>
std::string LockHash(std::basic_string_view<Unit> key) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (const Unit unit : key) hash = (hash ^ static_cast<std::make_unsigned_t<Unit>>(unit)) * 0x100000001b3ULL;
  constexpr char kDigits[] = "0123456789abcdef";
  std::string hex(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) hex[static_cast<size_t>(i)] = kDigits[hash & 0xF];
  return hex;
}

/// The lock file's name for a hash from LockHash.
inline std::string LockFileName(const std::string& hash) { return "runner-" + hash + ".lock"; }

}  // namespace quillmora
