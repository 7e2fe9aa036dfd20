/*
 * POSIX answers about this machine and process: processors from the affinity mask, half the memory
 * capped by a control group, environment lookups that fall back to ignoring case, executables on a
 * search path, an Arial substitute from known font paths or fc-match, and the own path from
 * /proc/self/exe.
 */
#include <fcntl.h>
#include <limits.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/machine.h"
#include "platform/spawn_posix.h"

extern char** environ;

namespace quillmora {
namespace {

constexpr uint64_t kMiB = uint64_t{1024} * 1024;

bool IsExecutable(const std::string& path) {
  struct stat info {};
  // stat follows links, so a link to an executable file counts, while a folder with the execute
  // bit does not.
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Reads until end of file; returns 0 or the errno of a failed read.
int ReadAll(int fd, std::string& text) {
  char buffer[4096];
  while (true) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    text.append(buffer, static_cast<size_t>(n));
  }
}
}  // namespace

std::string FindOnSearchPath(std::string_view searchPath, std::string_view name) {
  size_t start = 0;
  // The "<=" gives one more pass after the last colon, so "a:" and "a::b" each yield an empty
  // entry searched as ".", and an empty search path searches "." alone.
  while (start <= searchPath.size()) {
    size_t end = searchPath.find(':', start);
    if (end == std::string_view::npos) end = searchPath.size();
    std::string folder(searchPath.substr(start, end - start));
    if (folder.empty()) folder = ".";
    const std::string candidate = folder + "/" + std::string(name);
    if (IsExecutable(candidate)) return candidate;
    start = end + 1;
  }
  return "";
}

unsigned ProcessorCount() {
#ifdef __linux__
  cpu_set_t amount;
  // The affinity mask counts only the processors this process may run on, which can be fewer than
  // the machine has.
  if (sched_getaffinity(0, sizeof(amount), &amount) == 0) return std::max(1, CPU_COUNT(&amount));
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

// Environment names are case-insensitive to the command interpreter; an exact match wins.
std::optional<std::string> EnvironmentVariable(const std::string& name) {
  if (const char* value = std::getenv(name.c_str())) return std::string(value);
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string_view pair(*entry);
    const size_t same = pair.find('=');
    // Only a name of the same length can match; an entry without "=" gives npos and is skipped.
    if (same != name.size()) continue;
    if (std::equal(name.begin(), name.end(), pair.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        })) {
      return std::string(pair.substr(same + 1));
    }
  }
  return std::nullopt;
}
bool WindowsPaths() { return false; }

uint64_t HalfOfPhysicalMemory() {
  uint64_t total = 0;
  if (FILE* info = std::fopen("/proc/meminfo", "re")) {
    char line[256];
    unsigned long long kib = 0;
    while (std::fgets(line, sizeof line, info)) {
      // The value is in KiB, so "MemTotal: 16384 kB" becomes 16777216 bytes.
      if (std::sscanf(line, "MemTotal: %llu kB", &kib) == 1) {
        total = kib * 1024;
        break;
      }
    }
    std::fclose(info);
  }
  if (total == 0) {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long size = sysconf(_SC_PAGESIZE);
    if (pages > 0 && size > 0) total = static_cast<uint64_t>(pages) * static_cast<uint64_t>(size);
  }
  // In a container the machine's memory is not what this process may use: its control group's limit is.
  for (const char* file : {"/sys/fs/cgroup/memory.max", "/sys/fs/cgroup/memory/memory.limit_in_bytes"}) {
    FILE* limit = std::fopen(file, "re");
    if (!limit) continue;
    unsigned long long bytes = 0;  // "max" (no limit) reads as nothing
    // The lower of the machine's memory and a limit wins: with 16 GiB and memory.max at 4 GiB the
    // result is 2 GiB; "max" fails to parse and is skipped.
    if (std::fscanf(limit, "%llu", &bytes) == 1 && bytes > 0 && (total == 0 || bytes < total)) total = bytes;
    std::fclose(limit);
  }
  return total > 0 ? total / 2 : 1024 * kMiB;
}

// Liberation Sans has Arial's metrics, so the stamp sits where it would on Windows. Without it fontconfig offers
// some other font, which is said.
ArialSubstitute FindArialSubstitute() {
  for (const char* path :
       {"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
        "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
        "/usr/share/fonts/liberation-sans/LiberationSans-Regular.ttf",
        "/usr/share/fonts/liberation/LiberationSans-Regular.ttf", "/usr/share/fonts/TTF/LiberationSans-Regular.ttf"}) {
    if (access(path, R_OK) == 0) return {path, "Liberation Sans", true};
  }
  int pipe[2];
  if (pipe2(pipe, O_CLOEXEC) != 0) return {};
  // The format puts the family on the first line and the file on the second, which the split at
  // the first newline below relies on.
  const pid_t pid = SpawnProcess({"fc-match", "-f", "%{family[0]}\n%{file}", "Liberation Sans"}, environ, pipe[1], -1);
  // The parent's write end is closed at once, so the read below ends once the child's copy is
  // gone.
  close(pipe[1]);
  std::string answer;
  if (pid > 0) {
    ReadAll(pipe[0], answer);
    const int status = WaitFor(pid);
    // A failed or killed fc-match leaves no answer, so the result is the empty font.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) answer.clear();
  }
  close(pipe[0]);
  const size_t newline = answer.find('\n');
  if (newline == std::string::npos) return {};
  ArialSubstitute font{answer.substr(newline + 1), answer.substr(0, newline), false};
  // A reported file that cannot be read counts as no font at all.
  if (font.file.empty() || access(font.file.c_str(), R_OK) != 0) return {};
  // Fonts drawn to Arial's measures, or to Helvetica's, which Arial shares (fontconfig's metric aliases).
  for (const char* family : {"Liberation Sans", "Arial", "Arimo", "Albany AMT", "Helvetica", "Nimbus Sans",
                             "Nimbus Sans L", "TeX Gyre Heros"}) {
    if (font.family == family) font.sameMetrics = true;
  }
  return font;
}

bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

std::string OwnExecutable() {
  std::vector<char> buffer(PATH_MAX);
  while (true) {
    // readlink neither terminates nor reports truncation, so a result that fills the buffer may be
    // cut; the buffer then doubles and the read repeats.
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return "";
    if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(n));
    buffer.resize(buffer.size() * 2);
  }
}

unsigned long OwnProcessId() { return static_cast<unsigned long>(getpid()); }
}  // namespace quillmora
