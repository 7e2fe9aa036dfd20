#pragma once
// What a run tells its user afterwards. The writers go on past a failure; they note it here instead.
#include <string>
#include <vector>

namespace quillmora {

struct Report {
  std::vector<std::string> errors;     ///< a file or step that failed: "index.htm: Permission denied"
  std::vector<std::string> warnings;  ///< the run did its work, but the user should know: a picture left out

  bool Succeeded() const { return errors.empty(); }
};

}  // namespace quillmora
