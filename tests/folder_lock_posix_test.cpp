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
#include <set>
#include <vector>

#include "file_helpers.h"
#include "runner/folder_lock.h"

namespace quillmora {
namespace {

namespace fs = std::filesystem;

std::atomic<bool> gTerm{false};
extern "C" void NoteTerm(int) { gTerm = true; }

// A runner's part in its own process: SIGTERM only noted, so that the test decides when it ends. `body`'s
// value is the exit status; it returns before _exit so that the lock is given up as a runner gives it up.
pid_t Kind(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    struct sigaction handler {};
    handler.sa_handler = NoteTerm;
    sigaction(SIGTERM, &handler, nullptr);
    _exit(body());
  }
  return pid;
}

int Status(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

class FolderLockTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTemporaryFolder("quillmora-sperre");
    gallery_ = folder_ + "/Galerie";
    locks_ = folder_ + "/sperren";
    fs::create_directories(gallery_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Who holds `byte` of the folder's lock file (0: converting, 1: waiting), 0 for nobody.
  pid_t Holder(off_t byte) const {
    const int fd = open(FolderLock::File(locks_, gallery_).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return 0;
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = byte;
    range.l_len = 1;
    const bool asked = fcntl(fd, F_GETLK, &range) == 0;
    close(fd);
    return asked && range.l_type != F_UNLCK ? range.l_pid : 0;
  }

  bool WaitUntil(const std::function<bool()>& met) const {
    for (int i = 0; i < 500 && !met(); ++i) poll(nullptr, 0, 10);
    return met();
  }

  std::string folder_, gallery_, locks_;
};

TEST_F(FolderLockTest, OfSeveralWaitingRunnersTheNewestGoesOn) {
  int held[2], further[2];
  ASSERT_EQ(pipe(held), 0);
  ASSERT_EQ(pipe(further), 0);
  // The converting runner: ends only when the test says so, after it was asked to.
  const pid_t first = Kind([&] {
    const FolderLock lock = FolderLock::Acquire(gallery_, locks_, {});
    (void)!write(held[1], "h", 1);
    char c;
    while (read(further[0], &c, 1) < 0 && errno == EINTR) {
    }
    return lock.Outcome() == FolderLock::State::Held && gTerm ? 0 : 1;
  });
  char c;
  ASSERT_EQ(read(held[0], &c, 1), 1);
  EXPECT_EQ(Holder(0), first);

  const auto waiting = [&](int basis) {
    return Kind([&, basis] {
      const FolderLock lock = FolderLock::Acquire(gallery_, locks_, [] { return gTerm.load(); });
      return basis + static_cast<int>(lock.Outcome());
    });
  };
  const pid_t second = waiting(10);
  ASSERT_TRUE(WaitUntil([&] { return Holder(1) == second; }));
  const pid_t third = waiting(20);
  // The second gives way to the third while the first is still ending.
  EXPECT_EQ(Status(second), 10 + static_cast<int>(FolderLock::State::Cancelled));
  ASSERT_TRUE(WaitUntil([&] { return Holder(1) == third; }));
  EXPECT_EQ(Holder(0), first);

  (void)!write(further[1], "w", 1);
  EXPECT_EQ(Status(first), 0);
  EXPECT_EQ(Status(third), 20 + static_cast<int>(FolderLock::State::Held));
  // The last runner took the file with it.
  EXPECT_FALSE(fs::exists(FolderLock::File(locks_, gallery_)));
  for (int fd : {held[0], held[1], further[0], further[1]}) close(fd);
}

TEST_F(FolderLockTest, TheLockLivesOutsideTheGalleryAndGoesWithItsRunner) {
  const std::string file = FolderLock::File(locks_, gallery_);
  EXPECT_EQ(fs::path(file).parent_path(), fs::path(locks_));
  EXPECT_NE(file, FolderLock::File(locks_, gallery_ + "2"));
  {
    const FolderLock lock = FolderLock::Acquire(gallery_, locks_, {});
    ASSERT_EQ(lock.Outcome(), FolderLock::State::Held) << lock.Reason();
    std::ifstream content(file);
    pid_t pid = 0;
    content >> pid;
    EXPECT_EQ(pid, getpid());
    EXPECT_TRUE(fs::is_empty(gallery_));
    EXPECT_EQ(fs::status(locks_).permissions() & fs::perms::all, fs::perms::owner_all);
  }
  EXPECT_FALSE(fs::exists(file));

  // No place for the lock: the runner goes on, and says why nothing was stopped.
  std::ofstream(folder_ + "/datei") << "x";
  const FolderLock noPlace = FolderLock::Acquire(gallery_, folder_ + "/datei/sperren", {});
  EXPECT_EQ(noPlace.Outcome(), FolderLock::State::NoLock);
  EXPECT_NE(noPlace.Reason().find(folder_ + "/datei/sperren"), std::string::npos) << noPlace.Reason();
}

// Sets or (nullptr) removes the variables for the object's life.
class Environment {
 public:
  explicit Environment(std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const auto& [name, value] : values) {
      const char* before = std::getenv(name);
      before_.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
      Set(name, value);
    }
  }
  ~Environment() {
    for (const auto& [name, value] : before_) Set(name, value ? value->c_str() : nullptr);
  }

 private:
  static void Set(const char* name, const char* value) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  std::vector<std::pair<const char*, std::optional<std::string>>> before_;
};

TEST_F(FolderLockTest, RunsMeetAtOneLockWhateverPathOrEnvironmentTheyHave) {
  // The standard folder is the user's, whatever the environment says.
  std::set<std::string> folders;
  for (const char* runtime : {"/run/user/1000", static_cast<const char*>(nullptr)}) {
    for (const char* home : {"/home/anna", static_cast<const char*>(nullptr)}) {
      const Environment environment({{"XDG_RUNTIME_DIR", runtime}, {"XDG_CACHE_HOME", nullptr}, {"HOME", home}});
      folders.insert(FolderLock::DefaultFolder());
    }
  }
  EXPECT_EQ(folders, std::set<std::string>{"/tmp/quillmora-" + std::to_string(getuid())});

  // A link to the folder (as a bind mount would) and another spelling of it name the same lock; another folder not.
  fs::create_directory_symlink(gallery_, folder_ + "/verweis");
  fs::create_directory(folder_ + "/andere");
  EXPECT_EQ(FolderLock::File(locks_, folder_ + "/verweis"), FolderLock::File(locks_, gallery_));
  EXPECT_EQ(FolderLock::File(locks_, folder_ + "/./Galerie/"), FolderLock::File(locks_, gallery_));
  EXPECT_NE(FolderLock::File(locks_, folder_ + "/andere"), FolderLock::File(locks_, gallery_));

  // The older run, started without XDG_RUNTIME_DIR on the folder's own path, is stopped by a newer one that has it
  // and comes through the link.
  int held[2];
  ASSERT_EQ(pipe(held), 0);
  const pid_t older = Kind([&] {
    const Environment environment({{"XDG_RUNTIME_DIR", nullptr}});
    const FolderLock lock = FolderLock::Acquire(gallery_, "", {});
    (void)!write(held[1], "h", 1);
    for (int i = 0; i < 500 && !gTerm; ++i) poll(nullptr, 0, 10);
    return lock.Outcome() == FolderLock::State::Held && gTerm ? 0 : 1;
  });
  char c;
  ASSERT_EQ(read(held[0], &c, 1), 1);
  {
    const Environment environment({{"XDG_RUNTIME_DIR", folder_.c_str()}});
    const FolderLock newer = FolderLock::Acquire(folder_ + "/verweis", "", {});
    EXPECT_EQ(newer.Outcome(), FolderLock::State::Held) << newer.Reason();
    EXPECT_EQ(Status(older), 0) << "the older run was not stopped";
  }
  for (int fd : held) close(fd);
}

TEST_F(FolderLockTest, ALockFolderOfAnotherUserOrOpenToOthersIsNotTrusted) {
  // Made by this user but open to all: closed again before a lock file goes in.
  fs::create_directories(locks_);
  chmod(locks_.c_str(), 0777);
  {
    const FolderLock lock = FolderLock::Acquire(gallery_, locks_, {});
    EXPECT_EQ(lock.Outcome(), FolderLock::State::Held) << lock.Reason();
    EXPECT_EQ(fs::status(locks_).permissions() & fs::perms::all, fs::perms::owner_all);
  }
  // Another user's folder, or a link planted in its place: no lock, and nothing written there.
  fs::create_directory_symlink(locks_, folder_ + "/gepflanzt");
  const FolderLock planted = FolderLock::Acquire(gallery_, folder_ + "/gepflanzt", {});
  EXPECT_EQ(planted.Outcome(), FolderLock::State::NoLock);
  if (getuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
  const std::string foreign = folder_ + "/fremd";
  fs::create_directory(foreign);
  ASSERT_EQ(chown(foreign.c_str(), 12345, 12345), 0);
  const FolderLock lock = FolderLock::Acquire(gallery_, foreign, {});
  EXPECT_EQ(lock.Outcome(), FolderLock::State::NoLock);
  EXPECT_NE(lock.Reason().find("belongs to another user"), std::string::npos) << lock.Reason();
  EXPECT_TRUE(fs::is_empty(foreign));
}

}  // namespace
}  // namespace quillmora
