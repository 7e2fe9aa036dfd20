#pragma once
// Starting the conversion script. The window starts it and goes on; the command line may wait for it.
#include <string>
#include <vector>

namespace quillmora {

class ScriptStarter {
 public:
  virtual ~ScriptStarter() = default;

  /// Starts the script at `path` (folder text + "\wizard.bat"). Returns the reason when it could not be started,
  /// else an empty text. Whether the script's commands succeed is not this call's business.
  virtual std::string Start(const std::string& path) = 0;

  /// Ends a conversion that an earlier run started in the gallery folder and waits for it, so that it cannot write
  /// the derived pictures again after this run deleted them. Returns the reason when it did not end; by default
  /// there is nothing to end.
  virtual std::string StopEarlierConversion(const std::string& Verzeichnis) {
    (void)Verzeichnis;
    return "";
  }

  /// The derived pictures of the gallery folder (their names) that the conversion this starter runs would make
  /// again byte for byte: the run keeps them instead of deleting them, and the conversion leaves them as they are.
  /// Asked after StopEarlierConversion. By default none: every derived picture is deleted and made anew.
  virtual std::vector<std::string> KeptDerived(const std::string& Verzeichnis) {
    (void)Verzeichnis;
    return {};
  }
};

}  // namespace quillmora
