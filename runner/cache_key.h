#pragma once
// The conversion cache's key of a line: everything that decides the bytes of the picture the line makes.
#include <map>
#include <string>
#include <utility>

#include "runner/script_line.h"

namespace quillmora {

class CacheKeys {
 public:
  /// Keys for the pictures of the ImageMagick that `imageMagick` describes (its version text and where it is).
  explicit CacheKeys(std::string imageMagick) : imageMagick_(std::move(imageMagick)) {}

  /// The key of a call as it will run (its decoder hint added): the content of the picture it reads, its
  /// arguments with the two files left out but the output's extension (which sets the format), the ImageMagick,
  /// and the content of each font file it names. So a new title or another order of the pictures keeps the key;
  /// other picture bytes, another width, copyright, font or ImageMagick give another. Empty when a file the call
  /// reads cannot be read: the line then runs uncached and says what went wrong itself.
  std::string For(const ConvertCall& call);

  /// Whether the file at `path` still holds the bytes its key was made of: the same file, not written since it was
  /// hashed, and the same content. A picture made while it changed must not be stored under the key.
  bool Unchanged(const std::string& path);

  /// Takes `hash` as the content hash of the file at `path`, which was hashed before and is, as `identity` says,
  /// the same file unchanged since: a rerun does not read it again.
  void Known(const std::string& path, std::string identity, std::string hash);

  /// The content hash of the file at `path` and its identity as the hashed bytes were read (or as Known took
  /// them); both empty when it was not hashed or could not be read.
  std::pair<std::string, std::string> HashOf(const std::string& path) const;

 private:
  struct Hashed {
    std::string hash;      ///< empty when the file cannot be read
    std::string identity;  ///< RegularFile::Identity as the bytes were read
  };

  // The content hash of the file, read once per path; empty when it cannot be read.
  const std::string& FileHash(const std::string& path);

  std::string imageMagick_;
  std::map<std::string, Hashed> hashes_;
};

}  // namespace quillmora
