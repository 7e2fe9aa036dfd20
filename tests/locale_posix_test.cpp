// The real file system and the overview under a German locale, as the window runs them: Qt sets the C locale
// from the environment, so the system's texts are German there.
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/form/form_checks.h"
#include "app/form/form_runs.h"
#include "overview/overview_run.h"
#include "platform/real_file_system.h"

namespace quillmora {
namespace {

namespace fs = std::filesystem;

class GermanLocaleTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = std::setlocale(LC_ALL, nullptr);
    // Made by scripts/lib.sh (locale-gen); without it this test cannot show anything and fails.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the locale de_DE.UTF-8 is not installed";
    folder_ = fs::temp_directory_path() /
              ("quillmora-locale-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "Leer");
    fs::create_directories(folder_ / "Alpen");
    std::ofstream(folder_ / "Alpen" / "index.htm") << "<title>Alpen</title>";
  }
  void TearDown() override {
    std::setlocale(LC_ALL, saved_.c_str());
    fs::remove_all(folder_);
  }

  std::string saved_;
  fs::path folder_;
  RealFileSystem files_;
};

TEST_F(GermanLocaleTest, AMissingFileIsNotFoundWhateverTheSystemCallsIt) {
  std::string bytes;
  const FileResult read = files_.ReadFile(folder_.string() + "/Leer/index.htm", bytes);
  EXPECT_EQ(read.status, FileResult::Status::NotFound);
  EXPECT_EQ(read.reason, "Datei oder Verzeichnis nicht gefunden");
}

TEST_F(GermanLocaleTest, TheOverviewLeavesOutAFolderWithoutAGallerySilently) {
  const Report report = OverviewRun(files_, "Reisen", folder_.string());
  EXPECT_TRUE(report.Succeeded());
  EXPECT_TRUE(report.warnings.empty()) << report.warnings.front().path;
}

// The form tells the folder's state by the status, not by the system's words, and says it in its own German.
TEST_F(GermanLocaleTest, TheFormNamesTheFolderInItsOwnWords) {
  const std::string missing = (folder_ / "Sommer").string();
  EXPECT_EQ(CheckFolder(files_, missing).state, FolderCheck::State::Missing);
  EXPECT_EQ(German(*FolderMessage(CheckFolder(files_, missing), missing)),
            "Der Ordner " + missing + " existiert nicht.");

  const OverviewOutcome outcome = RunOverview(files_, "Reisen", folder_.string());
  EXPECT_EQ(outcome.withoutGallery, std::vector<std::string>{"Leer"});
  EXPECT_EQ(German(OverviewStatus(outcome).text), "Übersicht geschrieben, 1 Ordner ohne Galerie.");
}

}  // namespace
}  // namespace quillmora
