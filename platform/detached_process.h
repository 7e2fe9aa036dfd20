#pragma once
// Programs that nothing here waits for. One implementation per system.
#include <functional>
#include <string>
#include <vector>

namespace quillmora {

/// Starts `argv` (argv[0] the program's path) as a process that outlives this one and that nothing waits for. POSIX:
/// its own session and process group, stdin, stdout and stderr on /dev/null, every signal at its default, no
/// zombie left, `environment` ("NAME=VALUE") replacing those names in this process's environment. Windows: a
/// console window of its own that may take the focus. Returns the reason when it cannot be started.
[[nodiscard]] std::string StartDetached(const std::vector<std::string>& argv,
                                        const std::vector<std::string>& environment = {});

#ifndef _WIN32
/// Runs `body` in a forked child with stdout and stderr on /dev/null and returns whether it exited with status 0.
/// Only for a process without threads (fork copies just the calling one).
[[nodiscard]] bool SucceedsInChild(const std::function<void()>& body);
#endif

}  // namespace quillmora
