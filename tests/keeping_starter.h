#pragma once
// A gallery run's starter for the runner's tests: it keeps the derived pictures that a conversion with its options
// would leave as they are, and notes the script instead of running it.
#include <string>
#include <utility>
#include <vector>

#include "gallery/script_starter.h"
#include "runner/script_runner.h"
#include "runner/script_starters.h"

namespace quillmora {

class KeepingStarter : public ScriptStarter {
 public:
  explicit KeepingStarter(RunScriptOptions options) : options_(std::move(options)) {}
  std::string Start(const std::string& path) override {
    script = path;
    return "";
  }
  std::vector<std::string> KeptDerived(const std::string& Verzeichnis) override {
    return KeptDerivedPictures(options_, Verzeichnis);
  }
  std::string script;  ///< the last script it was asked to start

 private:
  RunScriptOptions options_;
};

}  // namespace quillmora
