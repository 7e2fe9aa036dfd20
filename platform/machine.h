#pragma once
// What this machine and this process are: processors, memory, environment, terminal, fonts, the own program.
// One implementation per system (machine_posix.cpp, machine_win32.cpp).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillmora {

/// Whether standard error goes to a terminal or console, where a progress line may be rewritten in place.
bool StderrIsTerminal();

/// How many processors this process may use, at least 1.
unsigned ProcessorCount();

/// Half of the machine's memory (MemTotal in /proc/meminfo, else the physical pages, or the control group's
/// memory.max where that is lower; on Windows the physical memory from GlobalMemoryStatusEx); 1 GiB when none can
/// be read.
uint64_t HalfOfPhysicalMemory();

/// An environment variable as the command interpreter sees it (names ignore case); nullopt when not set.
std::optional<std::string> EnvironmentVariable(const std::string& name);

/// Whether file names in a script line are Windows paths to this system ("\" stays, drives and UNC names).
bool WindowsPaths();

/// The font that stands for "%SystemRoot%\Fonts\arial.ttf".
struct ArialSubstitute {
  std::string file;          ///< empty when there is no font at all
  std::string family;        ///< its family name, "Liberation Sans"
  bool sameMetrics = false;  ///< Arial, or a font drawn to Arial's measures; false: whatever font the system offered
};
ArialSubstitute FindArialSubstitute();

/// `name` in one of the ":" separated folders of `searchPath` (an empty entry is the current folder) as an
/// executable file; empty when in none. POSIX only.
std::string FindOnSearchPath(std::string_view searchPath, std::string_view name);

/// The path of the running program; empty when it cannot be found out.
std::string OwnExecutable();

/// This process's id.
unsigned long OwnProcessId();

}  // namespace quillmora
