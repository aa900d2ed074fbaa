// The program runner on Windows: CreateProcessW with pipes for standard
// output and error, each drained by a thread of its own while a third feeds
// standard input, the program ended by TerminateProcess once its time or
// its output passes the limit. Once the program has ended, the runner waits
// for the ends of its pipes a few seconds at most: a process it left
// running may hold them open, as POSIX runs take what is there at the end.
#include "support/program_runner_win32.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cwchar>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/program_runner.h"
#include "support/program_start_win32.h"

namespace korvan::testing {
namespace {

// What a program ended by the runner reports as its signal, as SIGKILL does
// on POSIX.
constexpr int kKilledSignal = 9;
// Exit codes from here up are the status of an exception that ended the
// program (an access violation, a stack overflow), not its own.
constexpr DWORD kFirstExceptionStatus = 0xC0000000;
// How long the runner waits for the ends of the pipes once the program has
// ended.
constexpr std::chrono::milliseconds kPipeEndWait{2000};

class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() { close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  HANDLE get() const { return handle_; }
  HANDLE* out() { return &handle_; }
  bool valid() const {
    return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE;
  }
  void close() {
    if (valid()) CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};

std::wstring wide(std::string_view text) {
  if (text.empty()) return {};
  int size = MultiByteToWideChar(CP_ACP, 0, text.data(),
                                 static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                      result.data(), size);
  return result;
}

std::wstring quotedWord(const std::wstring& word) {
  if (!word.empty() && word.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    return word;
  }
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : word) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    std::size_t copies = c == L'"' ? backslashes * 2 + 1 : backslashes;
    quoted.append(copies, L'\\');
    quoted += c;
    backslashes = 0;
  }
  // Those before the closing quote are doubled, so that it stays a quote.
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

struct NameOrder {
  bool operator()(const std::wstring& a, const std::wstring& b) const {
    return _wcsicmp(a.c_str(), b.c_str()) < 0;
  }
};

// Environment names, as Windows compares them: case aside.
using Environment = std::map<std::wstring, std::wstring, NameOrder>;

// A clean environment: PATH, what Windows needs to start a program at all
// (SystemRoot) and the command interpreter that the working copy's COPY
// runs in (ComSpec), then the options' entries. The callbook's pipe is
// named by the user's security identifier, so no entry here keeps a
// callbook running on this machine from answering; the tests that start a
// callbook do not run on Windows.
Environment cleanEnvironment(const ProgramOptions& options) {
  Environment environment;
  for (const wchar_t* name : {L"PATH", L"SystemRoot", L"ComSpec"}) {
    DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) continue;
    std::wstring value(size, L'\0');
    value.resize(GetEnvironmentVariableW(name, value.data(), size));
    environment[name] = value;
  }
  for (const auto& [name, value] : options.environment) {
    environment[wide(name)] = wide(value);
  }
  return environment;
}

// The block CreateProcessW takes: NAME=value entries, each ended by a
// null, and a null after the last.
std::wstring environmentBlock(const Environment& environment) {
  std::wstring block;
  for (const auto& [name, value] : environment) {
    block += name + L"=" + value;
    block += L'\0';
  }
  block += L'\0';
  return block;
}

// Pipes and the process are created without inheritance; the child's ends
// become inheritable only while this lock is held for CreateProcessW, so
// that a program started at the same time by another thread never holds a
// pipe of this one open.
std::mutex& startLock() {
  static std::mutex lock;
  return lock;
}

void setInheritance(const StandardHandles& handles, DWORD flag) {
  for (HANDLE handle : {handles.input, handles.output, handles.error}) {
    if (handle != nullptr) {
      SetHandleInformation(handle, HANDLE_FLAG_INHERIT, flag);
    }
  }
}

void makePipe(Handle& readEnd, Handle& writeEnd) {
  if (!CreatePipe(readEnd.out(), writeEnd.out(), nullptr, 0)) {
    throw std::runtime_error("CreatePipe failed");
  }
}

// A thread of the runner's, joined once it has finished; one still held up
// when the runner stops waiting (by a process the program left running,
// which holds a pipe open) is left to end on its own, and waited for a
// little when this program exits, so that it is not cut off in a call.
class Worker {
 public:
  explicit Worker(std::function<void()> work)
      : state_(std::make_shared<State>()) {
    thread_ = std::thread([state = state_, work = std::move(work)] {
      work();
      std::lock_guard<std::mutex> hold(state->lock);
      state->done = true;
      state->changed.notify_all();
    });
  }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  ~Worker() {
    if (thread_.joinable()) finishBy(std::chrono::steady_clock::now());
  }

  void finishBy(std::chrono::steady_clock::time_point deadline) {
    if (state_->waitUntil(deadline)) {
      thread_.join();
    } else {
      leftRunning().add(state_);
      thread_.detach();
    }
  }

 private:
  struct State {
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;

    bool waitUntil(std::chrono::steady_clock::time_point deadline) {
      std::unique_lock<std::mutex> hold(lock);
      return changed.wait_until(hold, deadline, [this] { return done; });
    }
  };

  // The workers left running, waited for at exit.
  class LeftRunning {
   public:
    void add(std::shared_ptr<State> state) {
      std::lock_guard<std::mutex> hold(lock_);
      states_.push_back(std::move(state));
    }
    ~LeftRunning() {
      auto deadline = std::chrono::steady_clock::now() + kPipeEndWait;
      for (const std::shared_ptr<State>& state : states_) {
        state->waitUntil(deadline);
      }
    }

   private:
    std::mutex lock_;
    std::vector<std::shared_ptr<State>> states_;
  };
  static LeftRunning& leftRunning() {
    static LeftRunning workers;
    return workers;
  }

  std::shared_ptr<State> state_;
  std::thread thread_;
};

// One stream of the program's, read to its end by a worker that owns the
// pipe. What the worker reads into outlives this, should the worker be
// left running.
class Collected {
 public:
  explicit Collected(Handle& pipe)
      : stream_(std::make_shared<Stream>(pipe.get())),
        worker_([stream = stream_] { stream->read(); }) {
    *pipe.out() = nullptr;  // the worker closes it
  }

  std::size_t size() {
    std::lock_guard<std::mutex> hold(stream_->lock);
    return stream_->bytes.size();
  }

  // What was read once the pipe has ended, or once the deadline has come.
  std::string take(std::chrono::steady_clock::time_point deadline) {
    worker_.finishBy(deadline);
    std::lock_guard<std::mutex> hold(stream_->lock);
    return stream_->bytes;
  }

 private:
  struct Stream {
    explicit Stream(HANDLE readEnd) : pipe(readEnd) {}
    void read() {
      char chunk[4096];
      DWORD got = 0;
      while (ReadFile(pipe, chunk, sizeof chunk, &got, nullptr) && got > 0) {
        std::lock_guard<std::mutex> hold(lock);
        bytes.append(chunk, got);
      }
      CloseHandle(pipe);
    }

    HANDLE pipe;
    std::mutex lock;
    std::string bytes;
  };

  std::shared_ptr<Stream> stream_;
  Worker worker_;
};

// Writes the text until it is all given or the program has closed its end,
// then closes the pipe so that the program reads its end.
std::unique_ptr<Worker> feed(Handle& pipe, std::string text) {
  HANDLE handle = pipe.get();
  *pipe.out() = nullptr;  // the worker closes it
  return std::make_unique<Worker>([handle, text = std::move(text)] {
    std::string_view rest = text;
    while (!rest.empty()) {
      DWORD put = 0;
      DWORD size =
          static_cast<DWORD>(std::min<std::size_t>(rest.size(), 65536));
      if (!WriteFile(handle, rest.data(), size, &put, nullptr)) break;
      rest.remove_prefix(put);
    }
    CloseHandle(handle);
  });
}

void takeExitCode(DWORD code, bool killed, ProgramResult& result) {
  if (killed) {
    result.signal = kKilledSignal;
  } else if (code >= kFirstExceptionStatus) {
    result.signal = static_cast<int>(code);
  } else {
    result.exitCode = static_cast<int>(code);
  }
}

}  // namespace

std::wstring windowsCommandLine(const std::vector<std::string>& words) {
  std::wstring line;
  for (const std::string& word : words) {
    if (!line.empty()) line += L' ';
    line += quotedWord(wide(word));
  }
  return line;
}

std::string builtProgram(const std::string& name) {
  return std::string(KORVAN_BUILD_DIR) + "/" + name + ".exe";
}

const HostFacts& hostFacts() {
  // A command line holds 32767 characters, the program's path (up to
  // MAX_PATH) and the quotes around the argument included. The C runtime
  // writes "\n" to a text stream as "\r\n".
  static const HostFacts facts{.posixPrograms = false,
                               .openFileLimit = false,
                               .openFilesListed = false,
                               .stopSignalsCaught = false,
                               .symbolicLinks = false,
                               .ownersAndModes = false,
                               .fullDevice = "",
                               .longestArgument = 32767 - MAX_PATH - 3,
                               .pathSeparator = "\\",
                               .textLineEnd = "\r\n"};
  return facts;
}

bool makeFullDevice(const std::string&) { return false; }

HANDLE startProgram(const std::string& program,
                    const std::vector<std::string>& arguments,
                    const ProgramOptions& options,
                    const StandardHandles& handles) {
  std::vector<std::string> line = commandLine(program, arguments);
  std::wstring application = wide(line.front());
  std::wstring commandText = windowsCommandLine(line);
  std::wstring block = environmentBlock(cleanEnvironment(options));
  std::wstring directory = wide(options.directory);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = handles.input;
  startup.hStdOutput = handles.output;
  startup.hStdError = handles.error;
  PROCESS_INFORMATION child{};
  std::lock_guard<std::mutex> hold(startLock());
  setInheritance(handles, HANDLE_FLAG_INHERIT);
  BOOL started = CreateProcessW(
      application.c_str(), commandText.data(), nullptr, nullptr, TRUE,
      CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, block.data(),
      directory.empty() ? nullptr : directory.c_str(), &startup, &child);
  DWORD error = started ? 0 : GetLastError();
  setInheritance(handles, 0);
  if (!started) {
    SetLastError(error);
    return nullptr;
  }
  CloseHandle(child.hThread);
  return child.hProcess;
}

int waitForProgram(HANDLE process, std::chrono::milliseconds timeout) {
  if (WaitForSingleObject(process, static_cast<DWORD>(timeout.count())) ==
      WAIT_TIMEOUT) {
    TerminateProcess(process, 1);
    WaitForSingleObject(process, INFINITE);
    return -1;
  }
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  return static_cast<int>(code);
}

HANDLE openNullDevice() {
  return CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     0, nullptr);
}

ProgramResult runProgram(const std::string& program,
                         const std::vector<std::string>& arguments,
                         const ProgramOptions& options) {
  if (options.fileLimit > 0) {
    throw std::invalid_argument("Windows has no limit of open files to set");
  }
  Handle outRead, outWrite, errRead, errWrite, inRead, inWrite;
  makePipe(outRead, outWrite);
  makePipe(errRead, errWrite);
  if (options.standardInput.empty()) {
    *inRead.out() = openNullDevice();
  } else {
    makePipe(inRead, inWrite);
  }
  Handle process(startProgram(program, arguments, options,
                              {inRead.get(), outWrite.get(), errWrite.get()}));
  DWORD error = process.valid() ? 0 : GetLastError();
  inRead.close();
  outWrite.close();
  errWrite.close();
  ProgramResult result;
  if (error != 0) {
    // As a POSIX child whose exec failed.
    result.exitCode = 127;
    result.standardError =
        "cannot start " + program + ": error " + std::to_string(error) + "\n";
    return result;
  }
  std::unique_ptr<Worker> feeder;
  if (inWrite.valid()) feeder = feed(inWrite, options.standardInput);
  Collected output(outRead);
  Collected errors(errRead);
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::seconds(options.timeoutSeconds);
  bool killed = false;
  while (WaitForSingleObject(process.get(), 20) == WAIT_TIMEOUT) {
    if (std::chrono::steady_clock::now() > deadline ||
        pastOutputLimit(options.outputLimit, output.size()) ||
        pastOutputLimit(options.outputLimit, errors.size())) {
      killed = true;
      TerminateProcess(process.get(), 1);
      WaitForSingleObject(process.get(), INFINITE);
    }
  }
  // The program's own writes are in the pipes now; their ends come at once
  // unless a process it started holds them.
  auto pipesEnd = std::chrono::steady_clock::now() + kPipeEndWait;
  result.standardOutput = output.take(pipesEnd);
  result.standardError = errors.take(pipesEnd);
  if (feeder) feeder->finishBy(pipesEnd);
  DWORD code = 0;
  GetExitCodeProcess(process.get(), &code);
  takeExitCode(code, killed, result);
  return result;
}

int exitCodeWithErrorStream(const std::string& program,
                            const std::vector<std::string>& arguments,
                            const ProgramOptions& options,
                            BrokenErrorStream error) {
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (error == BrokenErrorStream::kNobodyReads) {
    if (!CreatePipe(&readEnd, &writeEnd, nullptr, 0)) return -2;
    CloseHandle(readEnd);
  }
  HANDLE null = openNullDevice();
  HANDLE process =
      startProgram(program, arguments, options, {null, null, writeEnd});
  CloseHandle(null);
  if (writeEnd != nullptr) CloseHandle(writeEnd);
  if (process == nullptr) return -2;
  int code =
      waitForProgram(process, std::chrono::seconds(options.timeoutSeconds));
  CloseHandle(process);
  return code;
}

}  // namespace korvan::testing
