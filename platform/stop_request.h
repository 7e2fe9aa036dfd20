#pragma once
// The one stop request of this process. A stop signal (SIGTERM, SIGINT and SIGHUP on POSIX; Ctrl+C, Ctrl+Break and
// closing the console on Windows), a newer run in the folder or the program itself asks for it, from any thread or
// a signal handler; the conversion and the gallery run that owns its folder both read it.
namespace quillmora {

/// Asks for a stop: StopRequested() becomes true and the wake set by WakeOnStop is woken. `signal` is what
/// StopSignal() reports, the first one given (0: a stop asked for by the program itself). Safe in a signal handler.
void RequestStop(int signal = 0);

/// Whether a stop was asked for since the last ClearStop.
bool StopRequested();

/// The signal that asked for the stop (SIGINT for Ctrl+C on Windows); 0 for RequestStop() or none.
int StopSignal();

/// Forgets an earlier stop: a new run starts.
void ClearStop();

#ifdef _WIN32
/// The event that RequestStop sets (a manual-reset event); nullptr for none.
void WakeOnStop(void* event);
#else
/// The write end of a non-blocking pipe that RequestStop writes a byte to; -1 for none.
void WakeOnStop(int fd);
#endif

/// Ends this process by `signal` with its default action, as if nothing had caught it; returns only when `signal`
/// is 0. For a process that was stopped and must not go on.
void EndBySignal(int signal);

}  // namespace quillmora
