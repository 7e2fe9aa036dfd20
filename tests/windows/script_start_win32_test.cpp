/*
 * Checks how a script path reaches a separate runner process and what comes back when it cannot.
 * DetachedRunnerStarter starts a given executable and returns an empty string or a reason,
 * OwnExecutable names the test program itself, and WaitingRunner gives a reason instead of
 * starting. The test program is its own runner through kAsRunner, so the mark file of the started
 * process shows the path it received.
 */
#include <gtest/gtest.h>
#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/machine.h"
#include "platform/utf16_win32.h"
#include "runner/script_starters.h"

namespace quillmora {
namespace {

namespace fs = std::filesystem;

// The starter starts "this program run-script PATH". Started so, this test program stands in for the runner:
// before any test runs it writes the path it was given next to the script and ends.
const bool kAsRunner = [] {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  // Exactly three parts with "run-script" in the middle mark this process as the started runner.
  if (arguments && count == 3 && std::wstring_view(arguments[1]) == L"run-script") {
    // The mark is written as UTF-8 so the test can compare it with its own script text;
    // ExitProcess ends before gtest runs any test.
    std::ofstream(fs::path(arguments[2]).concat(L".gestartet"), std::ios::binary) << FromUtf16(arguments[2]);
    ExitProcess(0);
  }
  // Frees the array CommandLineToArgvW allocated; reached only in the ordinary test process.
  LocalFree(arguments);
  return false;
}();

class ScriptStartWin32Test : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / (L"quillmora start " + std::to_wstring(GetCurrentProcessId()) +
                                           L" S\x00FC"
                                           L"d");
    fs::remove_all(folder_);
    ASSERT_TRUE(fs::create_directories(folder_));
  }
  void TearDown() override {
    std::error_code errors;
    fs::remove_all(folder_, errors);
  }
  fs::path folder_;
};

TEST_F(ScriptStartWin32Test, StartsItsOwnProgramAsRunnerAndReturnsAtOnce) {
  std::ofstream(folder_ / L"wizard.bat") << "";
  const std::string script = FromUtf16(folder_.wstring()) + "\\wizard.bat";
  DetachedRunnerStarter starter(OwnExecutable());
  // An empty answer means started; Start returns without waiting for the runner.
  ASSERT_EQ(starter.Start(script), "");

  // The path arrives whole, blanks and umlaut included, through the command line of the new process.
  const fs::path mark = folder_ / L"wizard.bat.gestartet";
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Polls up to 30 seconds, every 50 ms, for the runner's mark.
  while (!fs::exists(mark) && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The mark can exist before the runner has finished writing it.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::ifstream in(mark, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), script);
}

TEST_F(ScriptStartWin32Test, SaysWhyNothingCouldBeStarted) {
  std::ofstream(folder_ / L"wizard.bat") << "";
  const std::string script = FromUtf16(folder_.wstring()) + "\\wizard.bat";
  // Three reasons: a missing script, an unknown own path, and an executable that is not there,
  // whose path leads the message.
  EXPECT_EQ(DetachedRunnerStarter(OwnExecutable()).Start(FromUtf16(folder_.wstring()) + "\\fehlt.bat"),
            "No such file or directory");
  EXPECT_EQ(DetachedRunnerStarter("").Start(script), "the program's own file is not known");
  const std::string missing = FromUtf16(folder_.wstring()) + "\\fehlt.exe";
  EXPECT_EQ(DetachedRunnerStarter(missing).Start(script), "cannot start " + missing + ": No such file or directory");
}

TEST(OwnExecutable, IsThisProgram) {
  const std::string self = OwnExecutable();
  ASSERT_GE(self.size(), std::string("quillmora_tests.exe").size());
  EXPECT_EQ(fs::path(*ToUtf16(self)).filename(), fs::path(L"quillmora_tests.exe"));
  EXPECT_TRUE(fs::exists(fs::path(*ToUtf16(self))));
}

TEST(WaitingRunner, SaysThatThisBuildCannotConvertInsteadOfPretending) {
  WaitingRunner runner;
  const std::string reason = runner.Start("C:\\nirgends\\wizard.bat");
  // A non-empty reason, and nothing goes into Failures.
  EXPECT_NE(reason, "");
  EXPECT_TRUE(runner.Failures().empty());
}

}  // namespace
}  // namespace quillmora
