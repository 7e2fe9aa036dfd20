#pragma once
// The window runs the conversion itself, with its progress window, once the gallery is written: the run only hands
// it the script.
#include <optional>
#include <string>

#include "gallery/script_starter.h"
#include "runner/script_starters.h"

namespace quillmora::win32 {

class ScriptKeeper : public ScriptStarter {
 public:
  /// Keeps the script's path for TakeScript; starts nothing, fails never.
  std::string Start(const std::string& path) override {
    script_ = path;
    return "";
  }
  std::string StopEarlierConversion(const std::string& Verzeichnis) override {
    return quillmora::StopEarlierConversion(Verzeichnis);
  }

  /// The script of the last run, once; nothing when that run wrote none.
  std::optional<std::string> TakeScript() {
    std::optional<std::string> script = std::move(script_);
    script_.reset();
    return script;
  }

 private:
  std::optional<std::string> script_;
};

}  // namespace quillmora::win32
