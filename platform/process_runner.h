#pragma once
// Running programs and waiting for them: the interface the conversion runner is given, and the system's own
// implementation (process_runner_posix.cpp, process_runner_win32.cpp). The runner's tests give it a fake.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillmora {

/// How one started program ended.
struct ProcessEnd {
  size_t id = 0;        ///< what the caller gave to ProcessRunner::Start
  int code = 0;         ///< its exit status when `signal` is 0
  int signal = 0;       ///< the signal that ended it (POSIX), 0 when it exited
  std::string message;  ///< what it wrote to stderr (the first 16 KiB)
};

/// Starts programs, waits for any of them, ends them all, and tells whether a stop was asked for.
class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;

  /// NAME=VALUE for the programs started from now on, unless the environment already sets NAME.
  virtual void AddEnvironment(const std::string& name, const std::string& value) = 0;

  /// Starts `argv` (argv[0] a path, or on POSIX a name looked up in PATH) without a shell, in the folder
  /// `folder` when it is not empty, with stdin and stdout on the null device and stderr captured (with
  /// `withStdout` stdout too, into the same message). Returns the empty text, or the message for the line
  /// ("cannot start ...: reason").
  [[nodiscard]] virtual std::string Start(size_t id, const std::vector<std::string>& argv, const std::string& folder,
                                          bool withStdout = false) = 0;

  /// How many started programs have not been collected by WaitForOne.
  virtual size_t Running() const = 0;

  /// Waits until one of the running programs has ended and returns it; nullopt when a stop was asked for (also
  /// before the call) or nothing runs.
  virtual std::optional<ProcessEnd> WaitForOne() = 0;

  /// Ends every running program (asked first, forced after 5 s) and returns the `id` of each.
  virtual std::vector<size_t> EndAll() = 0;

  /// Whether a stop was asked for.
  virtual bool Stopped() const = 0;
  /// The signal that asked for the stop (SIGINT for Ctrl+C on Windows); 0 for RequestStop or none.
  virtual int Signal() const = 0;
};

/// The system's programs. From construction to destruction the stop requests (SIGTERM, SIGINT and SIGHUP on POSIX;
/// Ctrl+C, Ctrl+Break and closing the console on Windows; RequestStop on both) are caught and wake WaitForOne (a
/// stop asked for before construction is forgotten). One at a time in a process. Never throws.
class ProcessSet : public ProcessRunner {
 public:
  ProcessSet();
  /// Ends what still runs, as EndAll does.
  ~ProcessSet() override;
  ProcessSet(const ProcessSet&) = delete;
  ProcessSet& operator=(const ProcessSet&) = delete;

  void AddEnvironment(const std::string& name, const std::string& value) override;
  [[nodiscard]] std::string Start(size_t id, const std::vector<std::string>& argv, const std::string& folder,
                                  bool withStdout = false) override;
  size_t Running() const override;
  std::optional<ProcessEnd> WaitForOne() override;
  std::vector<size_t> EndAll() override;
  bool Stopped() const override;
  int Signal() const override;

  struct Data;

 private:
  std::unique_ptr<Data> d_;
};

}  // namespace quillmora
