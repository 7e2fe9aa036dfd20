// The runner's system part on Windows: convert started by CreateProcessW with only its stderr pipe inherited,
// all of them in one job object that ends them together (also when the runner itself is killed).
#include "platform/process.h"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <thread>

#include "platform/command_line_win32.h"
#include "platform/utf16_win32.h"
#include "platform/error_text_win32.h"
#include "platform/win32_handle.h"

namespace quillmora {
namespace {

constexpr size_t kMeldungHoechstens = size_t{16} * 1024;  // convert's message is a line or two; more is noise
// Buffer size asked of CreatePipe for each child's stderr.
constexpr DWORD kRohrGroesse = 64 * 1024;

// These three are written from the console handler, which runs on a thread of its own, and read by
// the runner, hence atomics.
std::atomic<bool> gStopp{false};
std::atomic<int> gSignal{0};
std::atomic<HANDLE> gWeck{nullptr};  // the running RunScript's event, set on a stop

// The first nonzero signal wins, because compare_exchange only replaces 0: Ctrl+C followed by
// closing the console keeps SIGINT. A signal of 0 sets the flag without a signal. The flag is
// stored before the event is set, so a wait woken by the event sees Stopped() as true.
void NoteStopRequest(int signal) {
  int keins = 0;
  if (signal != 0) gSignal.compare_exchange_strong(keins, signal);
  gStopp.store(true);
  if (const HANDLE weck = gWeck.load()) SetEvent(weck);
}

// Ctrl+C and Ctrl+Break as SIGINT, closing the console, logging off and shutting down as SIGTERM.
BOOL WINAPI HandleConsoleEvent(DWORD art) {
  // Returning TRUE marks the event as handled, so the default handler, which would end the runner
  // at once, does not run.
  NoteStopRequest(art == CTRL_C_EVENT || art == CTRL_BREAK_EVENT ? SIGINT : SIGTERM);
  return TRUE;
}

// The first call reports the size needed, terminator included, or 0 when the name is unset. A
// variable set to the empty text reports 1, so wert has one character, laenge comes back 0, and
// the result is "" with gesetzt true. A value that grew between the two calls gives laenge >=
// groesse and counts as unset.
std::string EnvironmentOf(const wchar_t* name, bool& gesetzt) {
  gesetzt = false;
  const DWORD groesse = GetEnvironmentVariableW(name, nullptr, 0);
  if (groesse == 0) return "";
  std::wstring wert(groesse, L'\0');
  const DWORD laenge = GetEnvironmentVariableW(name, wert.data(), groesse);
  if (laenge >= groesse) return "";
  wert.resize(laenge);
  gesetzt = true;
  return FromUtf16(wert);
}

}  // namespace

struct ProcessSet::Data {
  // Each Running sits behind a unique_ptr so that the raw pointer its reader thread keeps stays
  // valid when laufend grows.
  struct Running {
    HANDLE prozess = nullptr;
    HANDLE lesen = nullptr;
    size_t id = 0;
    std::string message;
    std::thread leser;  // reads stderr to its end, so that a talkative convert never blocks on a full pipe
  };
  // Manual-reset (TRUE to CreateEventW): once set it stays set, so every later wait returns at
  // once and the loop ends on Stopped().
  HANDLE weck = nullptr;
  HANDLE job = nullptr;
  std::vector<std::wstring> zusatz;  // NAME=VALUE for the started programs
  std::vector<std::unique_ptr<Running>> laufend;

  // Joins the reader and closes the handles; the process has ended.
  static void Finish(Running& l) {
    // The reader is joined before lesen is closed, because it may still be in ReadFile on that
    // handle; it ends once the write end's last copy is gone.
    if (l.leser.joinable()) l.leser.join();
    CloseHandle(l.lesen);
    CloseHandle(l.prozess);
  }
};

ProcessSet::ProcessSet() : d_(std::make_unique<Data>()) {
  // The flags are cleared and the event is published in gWeck before the handler is installed, so
  // any console event finds the event to set. The job's kill-on-close limit ends every program in
  // it when its last handle closes, also when the runner itself dies.
  gStopp.store(false);
  gSignal.store(0);
  d_->weck = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  gWeck.store(d_->weck);
  SetConsoleCtrlHandler(HandleConsoleEvent, TRUE);
  d_->job = CreateJobObjectW(nullptr, nullptr);
  if (d_->job) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION grenzen{};
    grenzen.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(d_->job, JobObjectExtendedLimitInformation, &grenzen, sizeof grenzen);
  }
}

ProcessSet::~ProcessSet() {
  // EndAll runs while the handler and event are still in place; gWeck is cleared before the event
  // is closed.
  EndAll();
  SetConsoleCtrlHandler(HandleConsoleEvent, FALSE);
  gWeck.store(nullptr);
  if (d_->job) CloseHandle(d_->job);
  if (d_->weck) CloseHandle(d_->weck);
}

void ProcessSet::AddEnvironment(const std::string& name, const std::string& wert) {
  bool gesetzt = false;
  // Only gesetzt counts: a name already in this process's environment keeps its value and is not
  // added.
  EnvironmentOf(ToUtf16(name).value_or(std::wstring()).c_str(), gesetzt);
  if (!gesetzt) d_->zusatz.push_back(ToUtf16(name + "=" + wert).value_or(std::wstring()));
}

// Each child gets stderr on a pipe and stdin and stdout on NUL. It starts suspended, is put into
// the job and is then resumed, while a reader thread collects its stderr until the pipe ends.
std::string ProcessSet::Start(size_t id, const std::vector<std::string>& argv, const std::string& ordner) {
  const std::string beginnt = "cannot start " + argv.front() + ": ";
  std::vector<std::wstring> breit;
  for (const std::string& argument : argv) {
    const std::optional<std::wstring> b = ToUtf16(argument);
    // Any argument that is not valid UTF-8 ends the start before a handle is made.
    if (!b) return beginnt + Win32ErrorText(ERROR_NO_UNICODE_TRANSLATION);
    breit.push_back(*b);
  }
  std::wstring befehlszeile = CommandLine(breit);
  const std::wstring wOrdner = ToUtf16(ordner).value_or(std::wstring());

  // The environment block: this process's own, and what the runner adds.
  std::wstring umgebung;
  // With nothing added, the block stays empty and nullptr lets the child inherit the runner's
  // environment. Otherwise each entry ends with L'\0' and one more ends the block, so own entries
  // followed by A=1 and B=2 give ...A=1\0B=2\0\0.
  if (!d_->zusatz.empty()) {
    if (wchar_t* eigene = GetEnvironmentStringsW()) {
      for (const wchar_t* e = eigene; *e; e += wcslen(e) + 1) umgebung.append(e).push_back(L'\0');
      FreeEnvironmentStringsW(eigene);
    }
    for (const std::wstring& e : d_->zusatz) umgebung.append(e).push_back(L'\0');
    umgebung.push_back(L'\0');
  }

  // stderr into a pipe and stdin, stdout on NUL: these two handles are all the child inherits.
  SECURITY_ATTRIBUTES erben{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE lesen = nullptr, schreiben = nullptr;
  if (!CreatePipe(&lesen, &schreiben, &erben, kRohrGroesse))
    return "cannot start convert: " + Win32ErrorText(GetLastError());
  // The pipe is made inheritable as a whole; only the write end is meant for the child.
  SetHandleInformation(lesen, HANDLE_FLAG_INHERIT, 0);
  // Win32Handle closes the write end on every return below.
  Win32Handle schreibEnde(schreiben);
  Win32Handle leer(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &erben,
                          OPEN_EXISTING, 0, nullptr));
  if (!leer.Valid()) {
    CloseHandle(lesen);
    return "cannot start convert: " + Win32ErrorText(GetLastError());
  }
  // With the handle list, only these two handles are inherited, although bInheritHandles is TRUE;
  // when the list cannot be built, the child starts without it.
  HANDLE geerbt[2] = {leer.Get(), schreibEnde.Get()};
  SIZE_T groesse = 0;
  // This first call only reports the size the list needs.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &groesse);
  std::vector<unsigned char> speicher(groesse);
  auto* attribute = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(speicher.data());
  const bool mitListe = InitializeProcThreadAttributeList(attribute, 1, 0, &groesse) &&
                        UpdateProcThreadAttribute(attribute, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, geerbt,
                                                  sizeof geerbt, nullptr, nullptr);
  STARTUPINFOEXW start{};
  start.StartupInfo.cb = sizeof start;
  start.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  start.StartupInfo.hStdInput = leer.Get();
  start.StartupInfo.hStdOutput = leer.Get();
  start.StartupInfo.hStdError = schreibEnde.Get();
  if (mitListe) start.lpAttributeList = attribute;
  // Suspended so that the job assignment below comes first; CREATE_UNICODE_ENVIRONMENT because
  // umgebung holds wchar_t entries.
  DWORD flags = CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT | (mitListe ? EXTENDED_STARTUPINFO_PRESENT : 0);
  PROCESS_INFORMATION prozess{};
  // The first argument is also passed as the application name, which CreateProcessW does not look
  // up on PATH, so argv[0] must be a path.
  const BOOL gestartet = CreateProcessW(breit.front().c_str(), befehlszeile.data(), nullptr, nullptr, TRUE, flags,
                                        umgebung.empty() ? nullptr : umgebung.data(),
                                        wOrdner.empty() ? nullptr : wOrdner.c_str(), &start.StartupInfo, &prozess);
  // Read at once, before DeleteProcThreadAttributeList can change it.
  const DWORD fehler = GetLastError();
  if (mitListe) DeleteProcThreadAttributeList(attribute);
  if (!gestartet) {
    CloseHandle(lesen);
    return beginnt + Win32ErrorText(fehler);
  }
  // In the job before it runs a single instruction, so that nothing it starts escapes a stop.
  if (d_->job) AssignProcessToJobObject(d_->job, prozess.hProcess);
  ResumeThread(prozess.hThread);
  CloseHandle(prozess.hThread);
  schreibEnde.Close();  // the child's copy is the only one left: its end is the pipe's end

  auto l = std::make_unique<Data::Running>();
  l->prozess = prozess.hProcess;
  l->lesen = lesen;
  l->id = id;
  Data::Running* roh = l.get();
  // ReadFile blocks until data comes or every write end is closed, after which it fails or reads 0
  // and the thread ends. Text beyond kMeldungHoechstens is read and dropped so that the pipe keeps
  // draining.
  l->leser = std::thread([roh] {
    char puffer[4096];
    DWORD n = 0;
    while (ReadFile(roh->lesen, puffer, sizeof puffer, &n, nullptr) && n > 0) {
      if (roh->message.size() < kMeldungHoechstens) roh->message.append(puffer, n);
    }
  });
  d_->laufend.push_back(std::move(l));
  return "";
}

size_t ProcessSet::Running() const { return d_->laufend.size(); }

std::optional<ProcessEnd> ProcessSet::WaitForOne() {
  std::vector<std::unique_ptr<Data::Running>>& laufend = d_->laufend;
  while (!laufend.empty() && !Stopped()) {
    std::vector<HANDLE> handles;
    for (const auto& l : laufend) handles.push_back(l->prozess);
    if (d_->weck) handles.push_back(d_->weck);
    // WaitForMultipleObjects takes at most MAXIMUM_WAIT_OBJECTS (64) handles; ProcessorCount's
    // clamp to 63 leaves room for the event.
    const DWORD n = static_cast<DWORD>(std::min<size_t>(handles.size(), MAXIMUM_WAIT_OBJECTS));
    const DWORD antwort = WaitForMultipleObjects(n, handles.data(), FALSE, INFINITE);
    if (antwort == WAIT_FAILED) {
      // Cannot wait for several: wait for the first one alone.
      WaitForSingleObject(laufend.front()->prozess, INFINITE);
    }
    // Maps the answer to an index into laufend. With 3 running, the event is handle 3, so
    // WAIT_OBJECT_0 + 3 gives i = 3 and the loop goes round to check Stopped(). Any answer outside
    // the range, WAIT_FAILED included, is taken as index 0.
    const size_t i = antwort >= WAIT_OBJECT_0 && antwort < WAIT_OBJECT_0 + n ? antwort - WAIT_OBJECT_0 : 0;
    if (i >= laufend.size()) continue;  // the stop event
    Data::Running& l = *laufend[i];
    DWORD code = 0;
    GetExitCodeProcess(l.prozess, &code);
    // Finish joins the reader before message is moved, so no more text is appended to it
    // afterwards.
    Data::Finish(l);
    ProcessEnd ende;
    ende.id = l.id;
    // There is no signal here, so signal stays 0 and the exit code carries what happened: 1 for a
    // program ended by EndAll.
    ende.code = static_cast<int>(code);
    ende.message = std::move(l.message);
    laufend.erase(laufend.begin() + static_cast<std::ptrdiff_t>(i));
    return ende;
  }
  return std::nullopt;
}

std::vector<size_t> ProcessSet::EndAll() {
  std::vector<size_t> beendet;
  if (d_->laufend.empty()) return beendet;
  // Windows has no polite way to ask a console program to end that would not reach this runner too.
  if (!d_->job || !TerminateJobObject(d_->job, 1)) {
    for (const auto& l : d_->laufend) TerminateProcess(l->prozess, 1);
  }
  for (const auto& l : d_->laufend) {
    // Up to 5 s per program for the end to take effect before its reader is joined.
    WaitForSingleObject(l->prozess, 5000);
    Data::Finish(*l);
    beendet.push_back(l->id);
  }
  d_->laufend.clear();
  return beendet;
}

bool ProcessSet::Stopped() const { return gStopp.load(); }

int ProcessSet::Signal() const { return gSignal.load(); }

void RequestStop(int signal) { NoteStopRequest(signal); }

// Any nonzero signal ends the process with the same status, whichever signal it was.
void EndBySignal(int signal) {
  if (signal == 0) return;
  // What a console program stopped by Ctrl+C ends with.
  ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

unsigned ProcessorCount() {
  // Clamped to 1..63: a failed call (0) gives 1, and 128 processors give 63.
  const DWORD anzahl = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
  // WaitForMultipleObjects takes 64 handles, one of them the stop event.
  return std::clamp<unsigned>(anzahl, 1, MAXIMUM_WAIT_OBJECTS - 1);
}

// nullopt when the name cannot be converted or is unset; a variable set to empty gives "".
std::optional<std::string> EnvironmentVariable(const std::string& name) {
  const std::optional<std::wstring> breit = ToUtf16(name);
  if (!breit) return std::nullopt;
  bool gesetzt = false;
  std::string wert = EnvironmentOf(breit->c_str(), gesetzt);
  if (!gesetzt) return std::nullopt;
  return wert;
}

std::string ScriptFolder(const std::string& nativerPfad, std::string& grund) {
  const size_t trenner = nativerPfad.find_last_of("\\/");
  // The folder keeps its trailing separator, so a\b.txt gives a\, and a bare name gives ".".
  const std::string ordner = trenner == std::string::npos ? "." : nativerPfad.substr(0, trenner + 1);
  const std::optional<std::wstring> breit = ToUtf16(ordner);
  if (!breit) {
    grund = Win32ErrorText(ERROR_NO_UNICODE_TRANSLATION);
    return "";
  }
  // 32768 wide characters are room for the longest path Windows takes; an error, or a result that
  // does not fit, sets grund and returns "".
  std::wstring voll(32768, L'\0');
  const DWORD laenge = GetFullPathNameW(breit->c_str(), static_cast<DWORD>(voll.size()), voll.data(), nullptr);
  if (laenge == 0 || laenge >= voll.size()) {
    grund = Win32ErrorText(GetLastError());
    return "";
  }
  voll.resize(laenge);
  while (voll.size() > 3 && (voll.back() == L'\\' || voll.back() == L'/')) voll.pop_back();
  return FromUtf16(voll);
}

namespace {

// The volume and the file index: what makes a folder itself, whatever the path that names it.
std::optional<std::pair<DWORD, uint64_t>> FolderId(const std::string& ordner) {
  const std::optional<std::wstring> breit = ToUtf16(ordner);
  if (!breit) return std::nullopt;
  // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder; FILE_READ_ATTRIBUTES is
  // enough for the information asked for.
  Win32Handle file(CreateFileW(breit->c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file.Valid() || !GetFileInformationByHandle(file.Get(), &info) ||
      !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return std::nullopt;
  }
  // The two 32-bit halves make the 64-bit file index.
  return std::pair{info.dwVolumeSerialNumber, (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

}  // namespace

bool SameFolder(const std::string& a, const std::string& b) {
  const auto erster = FolderId(a);
  // false when a is not a folder that can be opened, even if b names the same missing path.
  return erster && erster == FolderId(b);
}

bool WindowsPaths() { return true; }

std::string FindArialSubstitute() {
  bool gesetzt = false;
  // SystemRoot comes first, then GetWindowsDirectoryW; "" when neither yields a folder or the font
  // file is not there.
  std::string ordner = EnvironmentOf(L"SystemRoot", gesetzt);
  if (!gesetzt) {
    wchar_t windows[MAX_PATH];
    const UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return "";
    ordner = FromUtf16(windows);
  }
  const std::string arial = ordner + "\\Fonts\\arial.ttf";
  return Exists(arial) ? arial : "";
}

// Appends to bytes rather than replacing them; returns "" on success or the error text.
std::string ReadWholeFile(const std::string& pfad, std::string& bytes) {
  const std::optional<std::wstring> breit = ToUtf16(pfad);
  if (!breit) return Win32ErrorText(ERROR_NO_UNICODE_TRANSLATION);
  Win32Handle file(CreateFileW(breit->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return Win32ErrorText(GetLastError());
  // A pipe or a device would be read until someone ends it.
  if (GetFileType(file.Get()) != FILE_TYPE_DISK) return "not a regular file";
  char puffer[4096];
  DWORD n = 0;
  while (true) {
    if (!ReadFile(file.Get(), puffer, sizeof puffer, &n, nullptr)) return Win32ErrorText(GetLastError());
    // A read of 0 bytes is the end of the file.
    if (n == 0) return "";
    bytes.append(puffer, n);
  }
}

std::string WriteNewFile(const std::string& path, std::string_view bytes) {
  const std::optional<std::wstring> wide = ToUtf16(path);
  if (!wide) return Win32ErrorText(ERROR_NO_UNICODE_TRANSLATION);
  std::string error;
  {
    // CREATE_NEW fails when the file exists, and sharing 0 keeps others out while writing.
    Win32Handle file(CreateFileW(wide->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) return Win32ErrorText(GetLastError());
    while (!bytes.empty() && error.empty()) {
      DWORD written = 0;
      // WriteFile takes a DWORD count, so at most 1 GiB goes per call; a short write removes only
      // what was written, and the rest goes next round.
      const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
      if (!WriteFile(file.Get(), bytes.data(), chunk, &written, nullptr)) error = Win32ErrorText(GetLastError());
      bytes.remove_prefix(written);
    }
  }
  // The handle's scope has ended by now, so the partly written file is closed before DeleteFileW
  // removes it.
  if (!error.empty()) DeleteFileW(wide->c_str());
  return error;
}

bool Exists(const std::string& pfad) {
  const std::optional<std::wstring> breit = ToUtf16(pfad);
  // True for a file or a folder alike.
  return breit && GetFileAttributesW(breit->c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string Rename(const std::string& von, const std::string& nach) {
  const std::optional<std::wstring> a = ToUtf16(von), b = ToUtf16(nach);
  if (!a || !b) return Win32ErrorText(ERROR_NO_UNICODE_TRANSLATION);
  // MOVEFILE_REPLACE_EXISTING lets the target be overwritten; "" on success.
  return MoveFileExW(a->c_str(), b->c_str(), MOVEFILE_REPLACE_EXISTING) ? "" : Win32ErrorText(GetLastError());
}

void Remove(const std::string& pfad) {
  // Errors are ignored.
  if (const std::optional<std::wstring> breit = ToUtf16(pfad)) DeleteFileW(breit->c_str());
}

std::vector<std::string> FolderNames(const std::string& ordner) {
  std::vector<std::string> namen;
  // Every entry but . and .., files and folders alike, in the order FindNextFileW gives; empty
  // when the folder cannot be listed.
  const std::optional<std::wstring> breit = ToUtf16(ordner + "\\*");
  if (!breit) return namen;
  WIN32_FIND_DATAW eintrag;
  const HANDLE suche = FindFirstFileW(breit->c_str(), &eintrag);
  if (suche == INVALID_HANDLE_VALUE) return namen;
  do {
    const std::wstring_view name = eintrag.cFileName;
    if (name != L"." && name != L"..") namen.push_back(FromUtf16(name));
  } while (FindNextFileW(suche, &eintrag));
  FindClose(suche);
  return namen;
}

std::string InputFolder(const std::string& eingabe) {
  const size_t trenner = eingabe.find_last_of("\\/");
  // No separator means no folder, so "".
  if (trenner == std::string::npos) return "";
  std::string ordner = eingabe.substr(0, trenner);
  if (ordner.size() == 2 && ordner[1] == ':') ordner += '\\';  // "C:" alone is the drive's current folder
  const std::optional<std::wstring> breit = ToUtf16(ordner);
  // A path such as \a.png leaves an empty folder and gives "".
  if (!breit || ordner.empty()) return "";
  const DWORD attribute = GetFileAttributesW(breit->c_str());
  // The folder only when it exists as a folder, else "".
  return attribute != INVALID_FILE_ATTRIBUTES && (attribute & FILE_ATTRIBUTE_DIRECTORY) ? ordner : "";
}

uint64_t HalfOfPhysicalMemory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  // Half the physical memory, or 1 GiB when it cannot be read.
  if (GlobalMemoryStatusEx(&status) && status.ullTotalPhys > 0) return status.ullTotalPhys / 2;
  return uint64_t{1024} * 1024 * 1024;
}

bool StderrIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

std::string OwnExecutable() {
  std::wstring puffer(MAX_PATH, L'\0');
  // The buffer doubles from MAX_PATH (260) while a full buffer means the name was cut. The sizes
  // tried run 260, 520 and on up to 16640, after which "" is returned.
  while (puffer.size() <= 32768) {
    const DWORD laenge = GetModuleFileNameW(nullptr, puffer.data(), static_cast<DWORD>(puffer.size()));
    if (laenge == 0) return "";
    if (laenge < puffer.size()) return FromUtf16(std::wstring_view(puffer.data(), laenge));
    puffer.resize(puffer.size() * 2);
  }
  return "";
}

unsigned long OwnProcessId() { return GetCurrentProcessId(); }

std::string CannotRead(const std::string& path) {
  const std::optional<std::wstring> wide = ToUtf16(path);
  if (!wide) return Win32ErrorText(ERROR_NO_UNICODE_TRANSLATION);
  // Opened for reading only to see whether it can be, then closed; "" means readable.
  const HANDLE probe = CreateFileW(wide->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return Win32ErrorText(GetLastError());
  CloseHandle(probe);
  return "";
}

// The second parameter is not used.
std::string StartDetached(const std::vector<std::string>& argv, const std::vector<std::string>&) {
  std::vector<std::wstring> wide;
  for (const std::string& argument : argv) {
    const std::optional<std::wstring> w = ToUtf16(argument);
    if (!w) return Win32ErrorText(ERROR_NO_UNICODE_TRANSLATION);
    wide.push_back(*w);
  }
  std::wstring befehlszeile = CommandLine(wide);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESHOWWINDOW;
  start.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION prozess{};
  // A console of its own in a normal window: the runner's progress is what the user watches. No handle is
  // inherited and nothing waits for it; it keeps the current folder, against which a relative path is read.
  if (!CreateProcessW(wide.front().c_str(), befehlszeile.data(), nullptr, nullptr, FALSE,
                      CREATE_NEW_CONSOLE | CREATE_SUSPENDED, nullptr, nullptr, &start, &prozess)) {
    return "cannot start " + argv.front() + ": " + Win32ErrorText(GetLastError());
  }
  // Started by the program that has the focus, the runner may take it; allowed before it runs, so it cannot
  // ask too early.
  AllowSetForegroundWindow(prozess.dwProcessId);
  ResumeThread(prozess.hThread);
  CloseHandle(prozess.hThread);
  // Both handles are closed at once; nothing keeps track of the started runner.
  CloseHandle(prozess.hProcess);
  return "";
}

}  // namespace quillmora
