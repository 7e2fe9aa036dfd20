#pragma once
// Fast hashes of bytes (xxHash's XXH3) for the conversion cache: not for secrets, for telling contents apart.
#include <cstdint>
#include <string>
#include <string_view>

namespace quillmora {

/// XXH3's 128-bit hash of the bytes as 32 lower-case hex digits.
std::string ContentHash(std::string_view bytes);

/// ContentHash of the bytes of the regular file at `path` (UTF-8), opened without waiting and read piece by piece;
/// empty when it cannot be read, is no regular file, or changed while it was read. `identity`, when given, gets
/// what tells the file and its state apart (RegularFile::Identity) as the hashed bytes were read.
std::string FileContentHash(const std::string& path, std::string* identity = nullptr);

/// XXH3's 64-bit hash of the bytes.
uint64_t CheckHash(std::string_view bytes);

}  // namespace quillmora
