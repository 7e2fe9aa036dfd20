// The system's programs on Windows: convert started by CreateProcessW with only its stderr pipe inherited, all of
// them in one job object that ends them together (also when the runner itself is killed).
#include <windows.h>

#include <algorithm>
#include <csignal>
#include <cwchar>
#include <memory>
#include <thread>

#include "platform/command_line_win32.h"
#include "platform/error_text_win32.h"
#include "platform/machine.h"
#include "platform/process_runner.h"
#include "platform/stop_request.h"
#include "platform/utf16_win32.h"
#include "platform/win32_handle.h"

namespace quillmora {
namespace {

constexpr size_t kMessageLimit = size_t{16} * 1024;  // convert's message is a line or two; more is noise
constexpr DWORD kPipeSize = 64 * 1024;

// Ctrl+C and Ctrl+Break as SIGINT, closing the console, logging off and shutting down as SIGTERM.
BOOL WINAPI HandleConsoleEvent(DWORD event) {
  RequestStop(event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? SIGINT : SIGTERM);
  return TRUE;
}
}  // namespace

struct ProcessSet::Data {
  struct Running {
    HANDLE process = nullptr;
    HANDLE readEnd = nullptr;
    size_t id = 0;
    std::string message;
    std::thread reader;  // reads stderr to its end, so that a talkative convert never blocks on a full pipe
  };
  HANDLE wake = nullptr;
  HANDLE job = nullptr;
  std::vector<std::wstring> extra;  // NAME=VALUE for the started programs
  std::vector<std::unique_ptr<Running>> running;

  // Joins the reader and closes the handles; the process has ended.
  static void Finish(Running& l) {
    if (l.reader.joinable()) l.reader.join();
    CloseHandle(l.readEnd);
    CloseHandle(l.process);
  }
};

ProcessSet::ProcessSet() : d_(std::make_unique<Data>()) {
  ClearStop();
  d_->wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  WakeOnStop(d_->wake);
  SetConsoleCtrlHandler(HandleConsoleEvent, TRUE);
  d_->job = CreateJobObjectW(nullptr, nullptr);
  if (d_->job) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(d_->job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  }
}

ProcessSet::~ProcessSet() {
  EndAll();
  SetConsoleCtrlHandler(HandleConsoleEvent, FALSE);
  WakeOnStop(nullptr);
  if (d_->job) CloseHandle(d_->job);
  if (d_->wake) CloseHandle(d_->wake);
}

void ProcessSet::AddEnvironment(const std::string& name, const std::string& value) {
  if (!EnvironmentVariable(name)) d_->extra.push_back(ToUtf16(name + "=" + value).value_or(std::wstring()));
}

std::string ProcessSet::Start(size_t id, const std::vector<std::string>& argv, const std::string& folder,
                              bool withStdout) {
  const std::string starts = "cannot start " + argv.front() + ": ";
  std::vector<std::wstring> wide;
  for (const std::string& argument : argv) {
    const std::optional<std::wstring> b = ToUtf16(argument);
    if (!b) return starts + Win32ErrorText(ERROR_NO_UNICODE_TRANSLATION);
    wide.push_back(*b);
  }
  std::wstring commandLine = CommandLine(wide);
  const std::wstring wideFolder = ToUtf16(folder).value_or(std::wstring());

  // The environment block: this process's own, and what the runner adds.
  std::wstring environment;
  if (!d_->extra.empty()) {
    if (wchar_t* own = GetEnvironmentStringsW()) {
      for (const wchar_t* e = own; *e; e += wcslen(e) + 1) environment.append(e).push_back(L'\0');
      FreeEnvironmentStringsW(own);
    }
    for (const std::wstring& e : d_->extra) environment.append(e).push_back(L'\0');
    environment.push_back(L'\0');
  }

  // stderr into a pipe and stdin, stdout on NUL: these two handles are all the child inherits.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, kPipeSize))
    return "cannot start convert: " + Win32ErrorText(GetLastError());
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  Win32Handle writeHandle(writeEnd);
  Win32Handle nullDevice(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                     OPEN_EXISTING, 0, nullptr));
  if (!nullDevice.Valid()) {
    CloseHandle(readEnd);
    return "cannot start convert: " + Win32ErrorText(GetLastError());
  }
  HANDLE inherited[2] = {nullDevice.Get(), writeHandle.Get()};
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<unsigned char> attributeBuffer(size);
  auto* attribute = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeBuffer.data());
  const bool withList = InitializeProcThreadAttributeList(attribute, 1, 0, &size) &&
                        UpdateProcThreadAttribute(attribute, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                                  sizeof inherited, nullptr, nullptr);
  STARTUPINFOEXW start{};
  start.StartupInfo.cb = sizeof start;
  start.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  start.StartupInfo.hStdInput = nullDevice.Get();
  start.StartupInfo.hStdOutput = withStdout ? writeHandle.Get() : nullDevice.Get();
  start.StartupInfo.hStdError = writeHandle.Get();
  if (withList) start.lpAttributeList = attribute;
  // ImageMagick's programs are console programs: started from the window, each would open a console window of its
  // own in front of it. Their output goes to the pipe and NUL, so they need none.
  DWORD flags =
      CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW | (withList ? EXTENDED_STARTUPINFO_PRESENT : 0);
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(wide.front().c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags,
                                      environment.empty() ? nullptr : environment.data(),
                                      wideFolder.empty() ? nullptr : wideFolder.c_str(), &start.StartupInfo, &process);
  const DWORD error = GetLastError();
  if (withList) DeleteProcThreadAttributeList(attribute);
  if (!started) {
    CloseHandle(readEnd);
    return starts + Win32ErrorText(error);
  }
  // In the job before it runs a single instruction, so that nothing it starts escapes a stop.
  if (d_->job) AssignProcessToJobObject(d_->job, process.hProcess);
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  writeHandle.Close();  // the child's copy is the only one left: its end is the pipe's end

  auto l = std::make_unique<Data::Running>();
  l->process = process.hProcess;
  l->readEnd = readEnd;
  l->id = id;
  Data::Running* raw = l.get();
  l->reader = std::thread([raw] {
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(raw->readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0) {
      if (raw->message.size() < kMessageLimit) raw->message.append(buffer, n);
    }
  });
  d_->running.push_back(std::move(l));
  return "";
}

size_t ProcessSet::Running() const { return d_->running.size(); }

std::optional<ProcessEnd> ProcessSet::WaitForOne() {
  std::vector<std::unique_ptr<Data::Running>>& running = d_->running;
  while (!running.empty() && !Stopped()) {
    std::vector<HANDLE> handles;
    for (const auto& l : running) handles.push_back(l->process);
    if (d_->wake) handles.push_back(d_->wake);
    const DWORD n = static_cast<DWORD>(std::min<size_t>(handles.size(), MAXIMUM_WAIT_OBJECTS));
    const DWORD answer = WaitForMultipleObjects(n, handles.data(), FALSE, INFINITE);
    if (answer == WAIT_FAILED) {
      // Cannot wait for several: wait for the first one alone.
      WaitForSingleObject(running.front()->process, INFINITE);
    }
    const size_t i = answer >= WAIT_OBJECT_0 && answer < WAIT_OBJECT_0 + n ? answer - WAIT_OBJECT_0 : 0;
    if (i >= running.size()) continue;  // the stop event
    Data::Running& l = *running[i];
    DWORD code = 0;
    GetExitCodeProcess(l.process, &code);
    Data::Finish(l);
    ProcessEnd end;
    end.id = l.id;
    end.code = static_cast<int>(code);
    end.message = std::move(l.message);
    running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
    return end;
  }
  return std::nullopt;
}

std::vector<size_t> ProcessSet::EndAll() {
  std::vector<size_t> ended;
  if (d_->running.empty()) return ended;
  // Windows has no polite way to ask a console program to end that would not reach this runner too.
  if (!d_->job || !TerminateJobObject(d_->job, 1)) {
    for (const auto& l : d_->running) TerminateProcess(l->process, 1);
  }
  for (const auto& l : d_->running) {
    WaitForSingleObject(l->process, 5000);
    Data::Finish(*l);
    ended.push_back(l->id);
  }
  d_->running.clear();
  return ended;
}

bool ProcessSet::Stopped() const { return StopRequested(); }

int ProcessSet::Signal() const { return StopSignal(); }
}  // namespace quillmora
