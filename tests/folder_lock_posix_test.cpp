#include "runner/folder_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace quillmora {
namespace {

namespace fs = std::filesystem;

std::atomic<bool> gTerm{false};
extern "C" void TermNotieren(int) { gTerm = true; }

// A runner's part in its own process: SIGTERM only noted, so that the test decides when it ends. `rumpf`'s
// value is the exit status; it returns before _exit so that the lock is given up as a runner gives it up.
pid_t Kind(const std::function<int()>& rumpf) {
  const pid_t pid = fork();
  if (pid == 0) {
    struct sigaction notieren {};
    notieren.sa_handler = TermNotieren;
    sigaction(SIGTERM, &notieren, nullptr);
    _exit(rumpf());
  }
  return pid;
}

int Status(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

class LaeuferSperreTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string muster = (fs::temp_directory_path() / "quillmora-sperre-XXXXXX").string();
    ASSERT_NE(mkdtemp(muster.data()), nullptr);
    ordner_ = muster;
    galerie_ = ordner_ + "/Galerie";
    sperren_ = ordner_ + "/sperren";
    fs::create_directories(galerie_);
  }
  void TearDown() override { fs::remove_all(ordner_); }

  // Who holds `byte` of the folder's lock file (0: converting, 1: waiting), 0 for nobody.
  pid_t Halter(off_t byte) const {
    const int fd = open(FolderLock::Datei(sperren_, galerie_).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return 0;
    struct flock bereich {};
    bereich.l_type = F_WRLCK;
    bereich.l_whence = SEEK_SET;
    bereich.l_start = byte;
    bereich.l_len = 1;
    const bool gefragt = fcntl(fd, F_GETLK, &bereich) == 0;
    close(fd);
    return gefragt && bereich.l_type != F_UNLCK ? bereich.l_pid : 0;
  }

  bool WaitUntil(const std::function<bool()>& erfuellt) const {
    for (int i = 0; i < 500 && !erfuellt(); ++i) poll(nullptr, 0, 10);
    return erfuellt();
  }

  std::string ordner_, galerie_, sperren_;
};

TEST_F(LaeuferSperreTest, OfSeveralWaitingRunnersTheNewestGoesOn) {
  int gehalten[2], weiter[2];
  ASSERT_EQ(pipe(gehalten), 0);
  ASSERT_EQ(pipe(weiter), 0);
  // The converting runner: ends only when the test says so, after it was asked to.
  const pid_t erster = Kind([&] {
    const FolderLock sperre = FolderLock::Acquire(galerie_, sperren_, {});
    (void)!write(gehalten[1], "h", 1);
    char c;
    while (read(weiter[0], &c, 1) < 0 && errno == EINTR) {
    }
    return sperre.Outcome() == FolderLock::State::Held && gTerm ? 0 : 1;
  });
  char c;
  ASSERT_EQ(read(gehalten[0], &c, 1), 1);
  EXPECT_EQ(Halter(0), erster);

  const auto wartender = [&](int basis) {
    return Kind([&, basis] {
      const FolderLock sperre = FolderLock::Acquire(galerie_, sperren_, [] { return gTerm.load(); });
      return basis + static_cast<int>(sperre.Outcome());
    });
  };
  const pid_t zweiter = wartender(10);
  ASSERT_TRUE(WaitUntil([&] { return Halter(1) == zweiter; }));
  const pid_t dritter = wartender(20);
  // The second gives way to the third while the first is still ending.
  EXPECT_EQ(Status(zweiter), 10 + static_cast<int>(FolderLock::State::Cancelled));
  ASSERT_TRUE(WaitUntil([&] { return Halter(1) == dritter; }));
  EXPECT_EQ(Halter(0), erster);

  (void)!write(weiter[1], "w", 1);
  EXPECT_EQ(Status(erster), 0);
  EXPECT_EQ(Status(dritter), 20 + static_cast<int>(FolderLock::State::Held));
  // The last runner took the file with it.
  EXPECT_FALSE(fs::exists(FolderLock::Datei(sperren_, galerie_)));
  for (int fd : {gehalten[0], gehalten[1], weiter[0], weiter[1]}) close(fd);
}

TEST_F(LaeuferSperreTest, TheLockLivesOutsideTheGalleryAndGoesWithItsRunner) {
  const std::string file = FolderLock::Datei(sperren_, galerie_);
  EXPECT_EQ(fs::path(file).parent_path(), fs::path(sperren_));
  EXPECT_NE(file, FolderLock::Datei(sperren_, galerie_ + "2"));
  {
    const FolderLock sperre = FolderLock::Acquire(galerie_, sperren_, {});
    ASSERT_EQ(sperre.Outcome(), FolderLock::State::Held) << sperre.Reason();
    std::ifstream inhalt(file);
    pid_t pid = 0;
    inhalt >> pid;
    EXPECT_EQ(pid, getpid());
    EXPECT_TRUE(fs::is_empty(galerie_));
    EXPECT_EQ(fs::status(sperren_).permissions() & fs::perms::all, fs::perms::owner_all);
  }
  EXPECT_FALSE(fs::exists(file));

  // No place for the lock: the runner goes on, and says why nothing was stopped.
  std::ofstream(ordner_ + "/datei") << "x";
  const FolderLock ohne = FolderLock::Acquire(galerie_, ordner_ + "/datei/sperren", {});
  EXPECT_EQ(ohne.Outcome(), FolderLock::State::NoLock);
  EXPECT_NE(ohne.Reason().find(ordner_ + "/datei/sperren"), std::string::npos) << ohne.Reason();
}

TEST_F(LaeuferSperreTest, TheStandardFolderIsTheUsersRuntimeOrCacheFolder) {
  struct Fall {
    const char* laufzeit;
    const char* cache;
    const char* heim;
    const char* folder;
  };
  const Fall faelle[] = {
      {"/run/user/1000", "/c", "/home/anna", "/run/user/1000/quillmora"},
      {nullptr, "/c", "/home/anna", "/c/quillmora"},
      {"relativ", "", "/home/anna", "/home/anna/.cache/quillmora"},
  };
  const char* namen[] = {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "HOME"};
  std::optional<std::string> vorher[3];
  for (int i = 0; i < 3; ++i) {
    if (const char* wert = std::getenv(namen[i])) vorher[i] = wert;
  }
  for (const Fall& fall : faelle) {
    SCOPED_TRACE(fall.folder);
    const char* werte[] = {fall.laufzeit, fall.cache, fall.heim};
    for (int i = 0; i < 3; ++i) {
      if (werte[i]) {
        setenv(namen[i], werte[i], 1);
      } else {
        unsetenv(namen[i]);
      }
    }
    EXPECT_EQ(FolderLock::DefaultFolder(), fall.folder);
  }
  for (int i = 0; i < 3; ++i) {
    if (vorher[i]) {
      setenv(namen[i], vorher[i]->c_str(), 1);
    } else {
      unsetenv(namen[i]);
    }
  }
}

}  // namespace
}  // namespace quillmora
