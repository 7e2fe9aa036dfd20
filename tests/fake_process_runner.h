#pragma once
// A process runner for the runner's tests: nothing is started; each program "ends" when the runner waits for it,
// in the order they were started, as `program` says, which may write the files a convert would write.
#include <signal.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/process_runner.h"

namespace quillmora {

/// How a fake program ends.
struct FakeEnd {
  int code = 0;
  int signal = 0;
  std::string message;  ///< its stderr
};

class FakeProcessRunner : public ProcessRunner {
 public:
  /// What a started program does, called when it ends; by default it ends with status 0 and says nothing.
  std::function<FakeEnd(const std::vector<std::string>& argv)> program = [](const std::vector<std::string>&) {
    return FakeEnd{};
  };
  /// Why a program cannot start (empty: it starts).
  std::function<std::string(const std::vector<std::string>& argv)> refuse = [](const std::vector<std::string>&) {
    return std::string();
  };
  /// A stop with `stopSignal` is asked for once this many programs have ended; -1: never.
  int stopAfter = -1;
  int stopSignal = SIGTERM;

  /// What happened: every start's arguments and folder, the environment added, the most that ran at once, and
  /// which programs EndAll ended.
  std::vector<std::vector<std::string>> started;
  std::vector<std::string> folders;
  std::map<std::string, std::string> environment;
  size_t mostAtOnce = 0;
  std::vector<size_t> endedByStop;

  void AddEnvironment(const std::string& name, const std::string& value) override {
    environment.try_emplace(name, value);
  }

  std::string Start(size_t id, const std::vector<std::string>& argv, const std::string& folder, bool) override {
    if (std::string reason = refuse(argv); !reason.empty()) return reason;
    started.push_back(argv);
    folders.push_back(folder);
    running_.push_back({id, argv});
    mostAtOnce = std::max(mostAtOnce, running_.size());
    return "";
  }

  size_t Running() const override { return running_.size(); }

  std::optional<ProcessEnd> WaitForOne() override {
    if (Stopped() || running_.empty()) return std::nullopt;
    const Process process = running_.front();
    running_.pop_front();
    const FakeEnd end = program(process.argv);
    if (++ends_ == stopAfter) stopped_ = true;
    return ProcessEnd{process.id, end.code, end.signal, end.message};
  }

  std::vector<size_t> EndAll() override {
    std::vector<size_t> ids;
    for (const Process& process : running_) ids.push_back(process.id);
    running_.clear();
    endedByStop.insert(endedByStop.end(), ids.begin(), ids.end());
    return ids;
  }

  bool Stopped() const override { return stopped_; }
  int Signal() const override { return stopped_ ? stopSignal : 0; }

  /// Asks for a stop now, as a signal would.
  void Stop() { stopped_ = true; }

 private:
  struct Process {
    size_t id;
    std::vector<std::string> argv;
  };
  std::deque<Process> running_;
  int ends_ = 0;
  bool stopped_ = false;
};

}  // namespace quillmora
