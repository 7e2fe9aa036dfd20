#pragma once
// A gallery run owns its folder from its first write to its last picture: it takes the folder's lock before it
// writes anything, so that an earlier run or conversion there stops first, and a newer run stops it in turn.
#include <memory>
#include <string>

namespace quillmora {

/// What a run says when a newer run in its folder made it stop.
inline constexpr const char* kSuperseded = "superseded by a newer run in this folder: stopped";

class FolderOwnership {
 public:
  /// Takes the lock of the gallery folder `directory` (a folder text), stopping an earlier run or conversion
  /// there and waiting for it. While the object lives, SIGTERM does not end the process but marks the run as
  /// stopped (see CheckStop). A folder that does not exist is not held. Never throws. One at a time.
  explicit FolderOwnership(const std::string& directory);
  ~FolderOwnership();
  FolderOwnership(const FolderOwnership&) = delete;
  FolderOwnership& operator=(const FolderOwnership&) = delete;

  /// Why the folder could not be taken (the earlier run did not end); empty when it is held or needs no lock.
  const std::string& Error() const { return error_; }

  /// After a stop of the run that holds a folder: kSuperseded when a newer run waits for the folder; when nobody
  /// does (the user's SIGTERM) the process ends by SIGTERM. The empty text when no stop came.
  static std::string CheckStop();

  struct Data;

 private:
  std::string error_;
  std::unique_ptr<Data> d_;
};

}  // namespace quillmora
