#pragma once
// Starting a program without a shell on POSIX, shared by the process runner and the font lookup.
#include <sys/types.h>

#include <string>
#include <vector>

namespace quillmora {

/// Starts argv without a shell (argv[0] a path, or a name looked up in PATH): stdin from /dev/null, stdout and
/// stderr to the given descriptors (-1: /dev/null), in the folder `folder` when one is given. The child ends with
/// the thread that started it, however that ends (kill -9 too), so that no convert outlives its runner. Returns
/// the process id, or -errno.
pid_t SpawnProcess(const std::vector<std::string>& argv, char* const* environment, int outputFd, int errorFd,
                   const std::string& folder = "");

/// Waits for the process to end; its status as waitpid gives it.
int WaitFor(pid_t pid);

}  // namespace quillmora
