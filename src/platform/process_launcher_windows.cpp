#include "platform/process_launcher.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/paths.h"
#include "platform/windows_support.h"

namespace vornel {

namespace {

using Clock = std::chrono::steady_clock;

// The exit code a stopped run is ended with, read back as SIGTERM as on Linux.
constexpr UINT kStoppedExitCode = 128 + SIGTERM;

LaunchResult Failure(int error) { return {nullptr, std::strerror(error)}; }
LaunchResult LastFailure() { return Failure(win::LastErrno()); }

bool IsFile(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(win::Widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The file itself, or with ".exe" added where the name has no extension.
std::string WithExecutableName(const std::string& path) {
  if (IsFile(path)) return path;
  if (ExtractFileExt(path).empty() && IsFile(path + ".exe")) return path + ".exe";
  return {};
}

// A bare name is looked up along PATH, as the shell does; anything holding a
// separator is taken as it is. Empty when nothing fits.
std::string ResolveProgramFile(const std::string& program) {
  if (HasPathDelimiter(program)) return WithExecutableName(program);
  const wchar_t* env = ::_wgetenv(L"PATH");
  const std::string search = env ? win::Narrow(env) : std::string();
  std::size_t start = 0;
  while (start <= search.size()) {
    const std::size_t semicolon = std::min(search.find(';', start), search.size());
    const std::string dir = search.substr(start, semicolon - start);
    if (!dir.empty()) {
      if (std::string found = WithExecutableName(IncludeTrailingDelimiter(dir) + program); !found.empty()) return found;
    }
    start = semicolon + 1;
  }
  return {};
}

// One argument quoted so that CommandLineToArgvW (and the C runtime) read it
// back as it is: backslashes count only before a quote.
void AppendQuoted(std::wstring& line, const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      line.append(backslashes * 2 + 1, L'\\');
    } else {
      line.append(backslashes, L'\\');
    }
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

bool IsBatchFile(const std::string& path) {
  std::string ext = ExtractFileExt(path);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".bat" || ext == ".cmd";
}

void CloseHandleOnce(HANDLE& handle) {
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  handle = nullptr;
}

// Handles opened here and closed on every way out.
struct HandleSet {
  HANDLE handles[6] = {};
  ~HandleSet() {
    for (HANDLE& handle : handles) CloseHandleOnce(handle);
  }
};

class JobProcess final : public ToolProcess {
 public:
  JobProcess(HANDLE process, HANDLE job, HANDLE out, HANDLE err)
      : m_process(process), m_job(job), m_pipes{out, err}, m_start(Clock::now()) {}
  ~JobProcess() override {
    // Closing the job ends whatever is still in it.
    if (!m_finished) {
      ::TerminateJobObject(m_job, kStoppedExitCode);
      ::WaitForSingleObject(m_process, 5000);
    }
    for (HANDLE& pipe : m_pipes) CloseHandleOnce(pipe);
    CloseHandleOnce(m_process);
    CloseHandleOnce(m_job);
  }
  JobProcess(const JobProcess&) = delete;
  JobProcess& operator=(const JobProcess&) = delete;

  void Poll() override {
    if (m_finished) return;
    Drain();
    if (::WaitForSingleObject(m_process, 0) != WAIT_OBJECT_0) return;
    m_end = Clock::now();
    DWORD code = 0;
    if (!::GetExitCodeProcess(m_process, &code)) {
      m_status = {};
    } else if (m_stopping && code == kStoppedExitCode) {
      m_status = {-1, SIGTERM};
    } else {
      m_status = {static_cast<int>(code), 0};
    }
    // What a stopped tool started goes with it; what it wrote is in the pipes.
    if (m_stopping) ::TerminateJobObject(m_job, kStoppedExitCode);
    Drain();
    for (HANDLE& pipe : m_pipes) CloseHandleOnce(pipe);
    CloseHandleOnce(m_job);
    m_finished = true;
  }

  bool Finished() const override { return m_finished; }

  std::vector<OutputChunk> TakeOutput() override {
    std::vector<OutputChunk> taken;
    taken.swap(m_output);
    return taken;
  }

  ExitStatus Status() const override { return m_status; }

  std::chrono::milliseconds Elapsed() const override {
    return std::chrono::duration_cast<std::chrono::milliseconds>((m_finished ? m_end : Clock::now()) - m_start);
  }

  // Pipes on Windows cannot be waited on with the process's handle; the
  // command's loop polls instead (WaitForActivity).
  std::vector<int> WaitDescriptors() const override { return {}; }

  HANDLE ProcessHandle() const { return m_process; }

  // Windows has no request to end that a console tool must heed: the job,
  // the tool and every process it started, is ended at once.
  void Stop() override {
    if (m_finished || m_stopping) return;
    m_stopping = true;
    ::TerminateJobObject(m_job, kStoppedExitCode);
  }

 private:
  // Reads only what each pipe holds, so no call waits; at most about 1 MiB a stream.
  void Drain() {
    char buffer[16384];
    for (int i = 0; i < 2; ++i) {
      HANDLE& pipe = m_pipes[i];
      for (int reads = 0; pipe != nullptr && reads < 64; ++reads) {
        DWORD waiting = 0;
        if (!::PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr)) {
          CloseHandleOnce(pipe);  // the tool closed it, or it broke
          break;
        }
        if (waiting == 0) break;
        DWORD n = 0;
        if (!::ReadFile(pipe, buffer, std::min<DWORD>(waiting, sizeof buffer), &n, nullptr) || n == 0) {
          CloseHandleOnce(pipe);
          break;
        }
        Append(i == 0 ? OutputStream::Out : OutputStream::Err, buffer, n);
      }
    }
  }

  void Append(OutputStream stream, const char* data, std::size_t size) {
    if (!m_output.empty() && m_output.back().stream == stream)
      m_output.back().text.append(data, size);
    else
      m_output.push_back({stream, std::string(data, size)});
  }

  HANDLE m_process;
  HANDLE m_job;
  HANDLE m_pipes[2];
  bool m_stopping = false;
  Clock::time_point m_start;
  Clock::time_point m_end;
  bool m_finished = false;
  ExitStatus m_status;
  std::vector<OutputChunk> m_output;
};

}  // namespace

LaunchResult ProcessLauncher::Start(const std::string& program, const std::vector<std::string>& args,
                                    const std::string& workingDir) {
  if (program.empty()) return {nullptr, "No program path is set"};
  // A relative path is ours, not the tool's folder's.
  std::string path = ResolveProgramFile(program);
  if (!path.empty() && !IsAbsolutePath(path)) path = AbsolutePath(path);
  if (path.empty()) {
    // A folder cannot be run, as on Linux.
    const DWORD attributes = ::GetFileAttributesW(win::Widen(program).c_str());
    return Failure(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EACCES : ENOENT);
  }

  if (!workingDir.empty()) {
    const DWORD attributes = ::GetFileAttributesW(win::Widen(workingDir).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
      return {nullptr, "cannot enter the folder " + workingDir + ": " + std::strerror(win::LastErrno())};
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
      return {nullptr, "cannot enter the folder " + workingDir + ": " + std::strerror(ENOTDIR)};
  }

  // cmd.exe reads a batch file's arguments by rules of its own that no
  // quoting can meet; where one holds a character it acts on, it is refused.
  if (IsBatchFile(path)) {
    for (const std::string& arg : args) {
      if (arg.find_first_of("\"%!^&|<>\r\n") != std::string::npos)
        return {nullptr, "an argument holds a character a batch file would act on: " + arg};
    }
  }

  std::wstring commandLine;
  AppendQuoted(commandLine, win::Widen(program));
  for (const std::string& arg : args) {
    commandLine += L' ';
    AppendQuoted(commandLine, win::Widen(arg));
  }

  HandleSet handles;
  enum { kNull, kOutRead, kOutWrite, kErrRead, kErrWrite, kJob };
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  handles.handles[kNull] = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                         OPEN_EXISTING, 0, nullptr);
  if (handles.handles[kNull] == INVALID_HANDLE_VALUE) return LastFailure();
  for (int first : {kOutRead, kErrRead}) {
    if (!::CreatePipe(&handles.handles[first], &handles.handles[first + 1], &inherit, 0)) return LastFailure();
    // Only the tool's end is inherited.
    ::SetHandleInformation(handles.handles[first], HANDLE_FLAG_INHERIT, 0);
  }

  // The job ends the tool and all it starts together: on a stop, at a time
  // limit, and when we end ourselves (its last handle closes with us).
  handles.handles[kJob] = ::CreateJobObjectW(nullptr, nullptr);
  if (handles.handles[kJob] == nullptr) return LastFailure();
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!::SetInformationJobObject(handles.handles[kJob], JobObjectExtendedLimitInformation, &limits, sizeof limits))
    return LastFailure();

  // The tool inherits its three standard handles and no other of ours.
  HANDLE inherited[3] = {handles.handles[kNull], handles.handles[kOutWrite], handles.handles[kErrWrite]};
  SIZE_T listSize = 0;
  ::InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
  std::vector<char> listStore(listSize);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listStore.data());
  const bool listed = listSize > 0 && ::InitializeProcThreadAttributeList(list, 1, 0, &listSize) &&
                      ::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                                  sizeof inherited, nullptr, nullptr);

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = inherited[0];
  startup.StartupInfo.hStdOutput = inherited[1];
  startup.StartupInfo.hStdError = inherited[2];
  if (listed) startup.lpAttributeList = list;
  PROCESS_INFORMATION info{};
  // Suspended until it is in the job, so nothing it starts escapes; in a
  // process group of its own, so a console's Ctrl+C reaches only us: we end
  // our runs ourselves.
  const DWORD flags = CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT | CREATE_NEW_PROCESS_GROUP |
                      (listed ? EXTENDED_STARTUPINFO_PRESENT : 0);
  const std::wstring folder = win::Widen(workingDir);
  const BOOL started = ::CreateProcessW(win::Widen(path).c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags,
                                        nullptr, folder.empty() ? nullptr : folder.c_str(), &startup.StartupInfo, &info);
  const DWORD startError = ::GetLastError();
  if (listed) ::DeleteProcThreadAttributeList(list);
  if (!started) return Failure(win::SetErrnoFrom(startError));
  if (!::AssignProcessToJobObject(handles.handles[kJob], info.hProcess)) {
    const int error = win::LastErrno();
    ::TerminateProcess(info.hProcess, 1);
    ::CloseHandle(info.hThread);
    ::CloseHandle(info.hProcess);
    return Failure(error);
  }
  ::ResumeThread(info.hThread);
  ::CloseHandle(info.hThread);

  auto process = std::make_unique<JobProcess>(info.hProcess, handles.handles[kJob], handles.handles[kOutRead],
                                              handles.handles[kErrRead]);
  handles.handles[kJob] = nullptr;
  handles.handles[kOutRead] = nullptr;
  handles.handles[kErrRead] = nullptr;
  return {std::move(process), {}};
}

void WaitForActivity(const std::vector<const ToolProcess*>& processes, int timeoutMs) {
  // The end of a run wakes the wait at once; output is looked for every few
  // milliseconds, since an anonymous pipe gives nothing to wait on.
  std::vector<HANDLE> ends;
  for (const ToolProcess* process : processes) {
    if (const auto* job = dynamic_cast<const JobProcess*>(process); job && !job->Finished())
      ends.push_back(job->ProcessHandle());
  }
  const DWORD wait = static_cast<DWORD>(std::clamp(timeoutMs, 0, 10));
  if (ends.empty() || ends.size() > MAXIMUM_WAIT_OBJECTS) {
    ::Sleep(wait);
    return;
  }
  ::WaitForMultipleObjects(static_cast<DWORD>(ends.size()), ends.data(), FALSE, wait);
}

}  // namespace vornel
