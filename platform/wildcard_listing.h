#pragma once
// A folder listing handed out one name per request, as the writers walk it: the first name, the next ones, the
// empty name once all are given, and a refusal after that. One listing at a time per object.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "text/file_system.h"

namespace quillmora {

class WildcardListing {
 public:
  /// Lists through `dateisystem`, which must outlive this object.
  explicit WildcardListing(FileSystem& dateisystem) : dateisystem_(dateisystem) {}

  /// Ends any listing in progress and starts one of `muster` (folder text, "\", pattern). Returns the first name,
  /// "" when none matches; a folder that cannot be listed counts as empty and leaves its reason in Failures().
  std::string Erster(const std::string& muster, bool mitOrdnern);

  /// The next name, "" once all are given; nullopt on a request after that or when no listing was started.
  std::optional<std::string> Naechster();

  /// Why the last started listing could not be made, "" when it could.
  const std::string& Failures() const { return fehler_; }

 private:
  FileSystem& dateisystem_;
  std::vector<std::string> namen_;
  std::size_t naechster_ = 0;
  bool laeuft_ = false;
  std::string fehler_;
};

}  // namespace quillmora
