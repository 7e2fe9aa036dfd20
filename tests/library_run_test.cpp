// A library run on the fake file system: what it does with each kind of subfolder, then the galleries it writes.
#include "library/library_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_file_system.h"
#include "file_helpers.h"
#include "overview/overview_run.h"

namespace quillmora {
namespace {

using K = LibraryFolder::Kind;

// A gallery page this program wrote, titled "Urlaub in Rom".
std::string GalleryPage() {
  // If the golden page lacked that title, find would return npos and replace would throw
  // std::out_of_range.
  std::string page = Golden("galerie/index_n3_abcd.htm");
  const std::string title = "<title>Meine Bilder</title>";
  return page.replace(page.find(title), title.size(), "<title>Urlaub in Rom</title>");
}

class LibraryRunTest : public ::testing::Test {
 protected:
  // The library root holds one plain file, which the plan must not list as a folder.
  LibraryRunTest() {
    fs.AddFolder("/home/anna/Bilder");
    fs.AddFile("/home/anna/Bilder/LIESMICH.txt");  // a file is no subfolder
  }
  // index.htm gets the current value of page and wizard.bat gets a batch line; every other file is
  // empty, so page must be set before each call.
  void Folder(const std::string& name, std::vector<std::string> files) {
    fs.AddFolder("/home/anna/Bilder/" + name);
    for (const std::string& file : files) {
      const std::string bytes = file == "index.htm" ? page : file == "wizard.bat" ? "del /q *.*\r\n" : "";
      fs.AddFile("/home/anna/Bilder/" + name + "/" + file, bytes);
    }
  }
  // On a missing name it records a failure and returns the first folder so the test can go on;
  // this needs the plan to hold at least one folder.
  const LibraryFolder& Of(const LibraryPlan& plan, const std::string& name) {
    for (const LibraryFolder& folder : plan.folders) {
      if (folder.name == name) return folder;
    }
    ADD_FAILURE() << name << " not in the plan";
    return plan.folders.front();
  }

  FakeFileSystem fs;
  std::string page;
};

TEST_F(LibraryRunTest, EachKindOfSubfolderIsToldApartAndGetsItsTitle) {
  // A .jpeg file alone leaves a folder without pictures, and an ampersand in the name is escaped
  // in the title. An index.htm or wizard.bat not written by this program makes the folder Foreign
  // and is listed in foreign. A page this program wrote makes the folder a Gallery titled by that
  // page.
  const struct {
    const char* name;
    std::vector<std::string> files;
    std::string page;
    K kind;
    const char* title;
    std::vector<std::string> foreign;
  } cases[] = {
      {"Sommer", {"a.jpg", "b.jpg"}, "", K::Pictures, "Sommer", {}},
      {"Tom & Jerry", {"a.jpg"}, "", K::Pictures, "Tom &amp; Jerry", {}},
      {"Scans", {"notiz.txt", "a.jpeg"}, "", K::NoPictures, "", {}},
      {"Leer", {}, "", K::NoPictures, "", {}},
      {"Homepage",
       {"a.jpg", "index.htm"},
       "<html><title>Meine Seite</title></html>",
       K::Foreign,
       "Homepage",
       {"index.htm"}},
      {"Fremdskript", {"a.jpg", "wizard.bat"}, "", K::Foreign, "Fremdskript", {"wizard.bat"}},
      {"Rom", {"a.jpg", "index.htm"}, GalleryPage(), K::Gallery, "Urlaub in Rom", {}},
      {"Nur Seite", {"index.htm"}, GalleryPage(), K::NoPictures, "", {}},
  };
  // page is set before each Folder call because Folder reads it for index.htm.
  for (const auto& c : cases) {
    page = c.page;
    Folder(c.name, c.files);
  }
  Folder("Gesperrt", {"a.jpg"});
  fs.MakeReadOnly("/home/anna/Bilder/Gesperrt");
  Folder("Verschlossen", {"a.jpg"});
  fs.MakeUnreadable("/home/anna/Bilder/Verschlossen");

  const LibraryPlan plan = PlanLibrary(fs, "/home/anna/Bilder");
  ASSERT_FALSE(plan.problem);
  // The two locked folders add two entries, and the plain file adds none.
  EXPECT_EQ(plan.folders.size(), std::size(cases) + 2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LibraryFolder& folder = Of(plan, c.name);
    EXPECT_EQ(folder.kind, c.kind);
    if (c.kind != K::NoPictures) {
      EXPECT_EQ(folder.Titel, c.title);
    }
    EXPECT_EQ(folder.foreign, c.foreign);
    EXPECT_FALSE(folder.problem);
  }
  EXPECT_EQ(Of(plan, "Gesperrt").kind, K::Failed);
  EXPECT_EQ(Of(plan, "Gesperrt").problem,
            (Problem{Problem::Kind::FolderNotWritable, "/home/anna/Bilder\\Gesperrt", "Permission denied"}));
  EXPECT_EQ(Of(plan, "Verschlossen").problem,
            (Problem{Problem::Kind::FolderNotReadable, "/home/anna/Bilder\\Verschlossen", "Permission denied"}));
  // Only the two Pictures folders are listed; Foreign, Gallery, NoPictures and failed folders are
  // not.
  EXPECT_EQ(MissingGalleries(plan), (std::vector<std::string>{"Sommer", "Tom & Jerry"}));
  // Planning must write nothing, neither a probe file nor a page.
  EXPECT_FALSE(fs.Exists("/home/anna/Bilder/Sommer/quillmora-probe.tmp")) << "looking writes nothing";
  EXPECT_FALSE(fs.Exists("/home/anna/Bilder/Sommer/index.htm"));
}

TEST_F(LibraryRunTest, AFolderTheScriptCannotNameFailsAndALibraryThatCannotBeListedHasNoPlan) {
  // A double quote in the name makes the folder unnameable for the script, so it fails without a
  // reason text.
  Folder("Fotos \"alt\"", {"a.jpg"});
  const LibraryPlan plan = PlanLibrary(fs, "/home/anna/Bilder");
  ASSERT_EQ(plan.folders.size(), 1u);
  EXPECT_EQ(plan.folders[0].kind, K::Failed);
  EXPECT_EQ(plan.folders[0].problem, (Problem{Problem::Kind::UnnameableFolder, "/home/anna/Bilder\\Fotos \"alt\""}));

  // problem is dereferenced here, so a missing library must yield one.
  EXPECT_EQ(PlanLibrary(fs, "/home/anna/Fehlt").problem->kind, Problem::Kind::FolderNotReadable);
  fs.MakeUnreadable("/home/anna/Bilder");
  EXPECT_EQ(PlanLibrary(fs, "/home/anna/Bilder").problem,
            (Problem{Problem::Kind::FolderNotReadable, "/home/anna/Bilder", "Permission denied"}));
}

TEST_F(LibraryRunTest, TheRunWritesTheGalleriesItShouldAndNotesTheirScriptsWithoutStartingThem) {
  Folder("Sommer", {"a.jpg", "b.jpg"});
  page = GalleryPage();
  Folder("Rom", {"c.jpg", "index.htm"});
  page = "<html>selbst gemacht</html>";
  Folder("Homepage", {"d.jpg", "index.htm"});
  Folder("Leer", {});
  Folder("Fotos.alt", {"e.jpg"});
  GalleryFields fields;
  fields.Verzeichnis = "/home/anna/Bilder";
  fields.Spalten = "3";
  const LibraryPlan plan = PlanLibrary(fs, fields.Verzeichnis);

  // Both runs use the same plan; only the forced run also writes a gallery over the foreign
  // Homepage page, and the empty folder gets none either way.
  for (const bool force : {false, true}) {
    SCOPED_TRACE(force ? "forced" : "not forced");
    RecordingStarter starter;
    const LibraryResult result = LibraryRun(fs, starter, plan, fields, force);
    EXPECT_TRUE(starter.started.empty()) << "the scripts are run afterwards, all at once";
    std::vector<std::string> made;
    for (const LibraryGallery& gallery : result.galleries) {
      EXPECT_TRUE(gallery.result.report.Succeeded()) << gallery.name;
      made.push_back(gallery.name);
    }
    EXPECT_EQ(made, force ? (std::vector<std::string>{"Sommer", "Rom", "Homepage", "Fotos.alt"})
                          : (std::vector<std::string>{"Sommer", "Rom", "Fotos.alt"}));
    // Fotos.alt comes last in both runs and carries a NotInOverview warning.
    EXPECT_EQ(result.galleries.back().result.report.warnings,
              (std::vector<Problem>{{Problem::Kind::NotInOverview, "/home/anna/Bilder\\Fotos.alt"}}))
        << "made, but no overview can link it";
    EXPECT_EQ(result.scripts.front(), "/home/anna/Bilder\\Sommer\\wizard.bat");
    // One script is noted per gallery made, named by the folder path joined with backslashes.
    EXPECT_EQ(result.scripts.size(), made.size());
    EXPECT_NE(fs.Bytes("/home/anna/Bilder/Sommer/index.htm").find("<title>Sommer</title>"), std::string::npos);
    EXPECT_NE(fs.Bytes("/home/anna/Bilder/Rom/index.htm").find("<title>Urlaub in Rom</title>"), std::string::npos)
        << "an existing gallery keeps its title";
    EXPECT_FALSE(fs.Exists("/home/anna/Bilder/Leer/index.htm"));
    EXPECT_EQ(fs.Bytes("/home/anna/Bilder/Homepage/index.htm") == "<html>selbst gemacht</html>", !force);
  }
  // The overview, made afterwards, links each gallery under its title.
  ASSERT_TRUE(OverviewRun(fs, "Reisen", fields.Verzeichnis).Succeeded());
  const std::string overview = fs.Bytes("/home/anna/Bilder/index.htm");
  for (const char* title : {"<b>Sommer</b>", "<b>Urlaub in Rom</b>"}) {
    EXPECT_NE(overview.find(title), std::string::npos) << title;
  }
}

TEST_F(LibraryRunTest, TheDerivedPicturesTheStarterVouchesForStay) {
  Folder("Sommer", {"a.jpg", "b.jpg", "a_t.jpg", "b_t.jpg"});
  GalleryFields fields;
  fields.Verzeichnis = "/home/anna/Bilder";
  fields.Spalten = "3";
  // Vouching for a_t.jpg alone keeps that derived picture, while b_t.jpg, not vouched for, is
  // removed.
  struct KeepingA : RecordingStarter {
    std::vector<std::string> KeptDerived(const std::string&) override { return {"a_t.jpg"}; }
  } starter;
  LibraryRun(fs, starter, PlanLibrary(fs, fields.Verzeichnis), fields, false);
  EXPECT_TRUE(fs.Exists("/home/anna/Bilder/Sommer/a_t.jpg")) << "an unchanged picture is not made again";
  EXPECT_FALSE(fs.Exists("/home/anna/Bilder/Sommer/b_t.jpg"));
}

TEST_F(LibraryRunTest, AFolderTheGuardCouldNotTakeFailsAndItsScriptIsNotNoted) {
  Folder("Sommer", {"a.jpg"});
  Folder("Winter", {"b.jpg"});
  GalleryFields fields;
  fields.Verzeichnis = "/home/anna/Bilder";
  const LibraryPlan plan = PlanLibrary(fs, fields.Verzeichnis);
  RecordingStarter starter;
  const LibraryResult result =
      LibraryRun(fs, starter, plan, fields, false, [](const std::string& folder, const std::function<void()>& write) {
        write();
        return folder.ends_with("Winter") ? std::string("superseded") : std::string();
      });
  ASSERT_EQ(result.galleries.size(), 2u);
  EXPECT_TRUE(result.galleries[0].result.report.Succeeded());
  EXPECT_EQ(result.galleries[1].result.report.errors,
            (std::vector<Problem>{{Problem::Kind::FolderNotTaken, "/home/anna/Bilder\\Winter", "superseded"}}));
  EXPECT_EQ(result.scripts, (std::vector<std::string>{"/home/anna/Bilder\\Sommer\\wizard.bat"}));
}

TEST_F(LibraryRunTest, SettingsTheGalleriesCannotUseStopTheRunAtTheFirst) {
  Folder("Sommer", {"a.jpg"});
  Folder("Winter", {"b.jpg"});
  GalleryFields fields;
  fields.Verzeichnis = "/home/anna/Bilder";
  // A width that is not a number stops the run at the first gallery, and nothing is written.
  fields.Bildbreite = "breit";
  RecordingStarter starter;
  const LibraryResult result = LibraryRun(fs, starter, PlanLibrary(fs, fields.Verzeichnis), fields, false);
  // A single gallery result, flagged settingsError, shows that the run stopped before Winter.
  ASSERT_EQ(result.galleries.size(), 1u);
  EXPECT_TRUE(result.galleries[0].result.settingsError);
  EXPECT_FALSE(fs.Exists("/home/anna/Bilder/Sommer/index.htm"));
}

}  // namespace
}  // namespace quillmora
