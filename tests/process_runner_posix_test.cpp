// The system's process runner on POSIX, with the shell as the program: what the runner's fakes stand in for.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/process_runner.h"
#include "platform/stop_request.h"

namespace quillmora {
namespace {

// Passing the command to /bin/sh -c lets one string write to stderr, set an exit code or send a
// signal to its own shell.
std::vector<std::string> Shell(const std::string& command) { return {"/bin/sh", "-c", command}; }

// Every end, by the id it was started with.
std::map<size_t, ProcessEnd> CollectAll(ProcessSet& processes) {
  std::map<size_t, ProcessEnd> ends;
  while (processes.Running() > 0) {
    const std::optional<ProcessEnd> end = processes.WaitForOne();
    // An empty wait ends the loop even while Running() is above zero, so collection cannot spin
    // when no end can be reported.
    if (!end) break;
    ends[end->id] = *end;
  }
  return ends;
}

TEST(ProcessSet, TellsHowEachProgramEndedWithWhatItSaid) {
  const std::string folder = std::filesystem::canonical(std::filesystem::temp_directory_path()).string();
  ProcessSet processes;
  // Start gives an empty string when the program started, and the reason otherwise.
  EXPECT_EQ(processes.Start(1, Shell("echo kaputt >&2; exit 3"), ""), "");
  EXPECT_EQ(processes.Start(2, Shell("kill -TERM $$"), ""), "");
  EXPECT_EQ(processes.Start(3, Shell("pwd >&2"), folder), "");
  // With the fourth argument true, stdout is kept in the message ahead of stderr here; without it,
  // as for ids 1, 3 and 5, only stderr is collected.
  EXPECT_EQ(processes.Start(4, Shell("echo out; echo err >&2"), "", true), "");
  EXPECT_EQ(processes.Start(5, Shell("echo unheard"), ""), "");  // stdout goes nowhere
  EXPECT_EQ(processes.Running(), 5u);
  const std::map<size_t, ProcessEnd> ends = CollectAll(processes);
  ASSERT_EQ(ends.size(), 5u);
  EXPECT_EQ(ends.at(1).code, 3);
  EXPECT_EQ(ends.at(1).message, "kaputt\n");
  EXPECT_EQ(ends.at(2).signal, SIGTERM);
  EXPECT_EQ(ends.at(3).message, folder + "\n");
  EXPECT_EQ(ends.at(4).message, "out\nerr\n");
  EXPECT_EQ(ends.at(5).message, "");
  EXPECT_EQ(ends.at(5).code, 0);
  EXPECT_FALSE(processes.WaitForOne().has_value());  // nothing runs
}

TEST(ProcessSet, SaysWhyAProgramCannotStart) {
  ProcessSet processes;
  EXPECT_EQ(processes.Start(1, {"/nonexistent/convert"}, ""),
            "cannot start /nonexistent/convert: No such file or directory");
  // A missing working folder is reported with the same reason as a missing program, naming the
  // program.
  EXPECT_EQ(processes.Start(2, {"/bin/true"}, "/nonexistent"), "cannot start /bin/true: No such file or directory");
  EXPECT_EQ(processes.Running(), 0u);
}

TEST(ProcessSet, AddsToTheEnvironmentWhatTheUserDidNotSet) {
  setenv("QUILLMORA_TEST_SET", "the user's", 1);
  unsetenv("QUILLMORA_TEST_NEW");
  ProcessSet processes;
  // The variable the user already set keeps its value in the child; only the unset one takes the
  // added value.
  processes.AddEnvironment("QUILLMORA_TEST_SET", "ours");
  processes.AddEnvironment("QUILLMORA_TEST_NEW", "ours");
  ASSERT_EQ(processes.Start(1, Shell("echo \"$QUILLMORA_TEST_SET|$QUILLMORA_TEST_NEW\" >&2"), ""), "");
  EXPECT_EQ(CollectAll(processes).at(1).message, "the user's|ours\n");
  unsetenv("QUILLMORA_TEST_SET");
}

TEST(ProcessSet, EndAllEndsWhatRunsAndAStopWakesTheWait) {
  ProcessSet processes;
  ASSERT_EQ(processes.Start(7, Shell("exec sleep 30"), ""), "");
  ASSERT_EQ(processes.Start(8, Shell("exec sleep 30"), ""), "");
  const auto start = std::chrono::steady_clock::now();
  // With the stop requested, the wait returns empty at once instead of waiting on a 30 s sleep,
  // and EndAll still gives both ids.
  RequestStop(SIGINT);
  EXPECT_TRUE(processes.Stopped());
  EXPECT_EQ(processes.Signal(), SIGINT);
  EXPECT_FALSE(processes.WaitForOne().has_value());
  EXPECT_EQ(processes.EndAll(), (std::vector<size_t>{7, 8}));
  EXPECT_EQ(processes.Running(), 0u);
  // Asked to end, they did; nobody waited for the 5 s after which they are forced.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
}

TEST(ProcessSet, AStopAskedForBeforeItWasMadeIsForgotten) {
  // A stop requested before the set exists, including the SIGINT of the test above, does not mark
  // the new set stopped, so its wait still reports the end.
  RequestStop(0);
  ProcessSet processes;
  EXPECT_FALSE(processes.Stopped());
  ASSERT_EQ(processes.Start(1, Shell("exit 0"), ""), "");
  EXPECT_TRUE(processes.WaitForOne().has_value());
}

}  // namespace
}  // namespace quillmora
