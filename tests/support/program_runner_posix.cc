/*
 * Forks and executes a program, gives it its input, gathers its output and reports how it ended.
 * Both runners go through startProgram, which prepares everything in the parent, forks, and lets
 * the child arrange its descriptors before execve. runProgram then alternates between feeding,
 * draining and checking for the child's end in a single thread, so its pipe ends must be
 * non-blocking. exitCodeWithErrorStream has no output to gather and just waits. Either way the
 * child is reaped before the result is read from its wait status.
 */
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "support/program_runner.h"
#include "support/program_start_posix.h"

namespace korvan::testing {
namespace {

using Clock = std::chrono::steady_clock;

// A program ready to start: its argument and environment vectors, made
// before the fork. run() is for the child just forked: it puts the standard
// streams in place, closes every other descriptor, enters the directory,
// applies the file limit and becomes the program.
class ProgramLaunch {
 public:
  ProgramLaunch(const std::string& program,
                const std::vector<std::string>& arguments,
                const ProgramOptions& options);
  [[noreturn]] void run(const StandardStreams& streams) const;

 private:
  // A reference, so the caller's options must outlive this object.
  const ProgramOptions& options_;
  std::vector<std::string> commandLine_;
  std::vector<std::string> environment_;
  // These point into the strings of commandLine_ and environment_, which therefore must not change
  // once the constructor has filled the vectors.
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};

ProgramLaunch::ProgramLaunch(const std::string& program,
                             const std::vector<std::string>& arguments,
                             const ProgramOptions& options)
    : options_(options), commandLine_(commandLine(program, arguments)) {
  environment_ = {"PATH=/usr/bin:/bin"};
  // A sanitized child reports the way the tests asked for.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* value = getenv(name)) {
      environment_.push_back(std::string(name).append("=").append(value));
    }
  }
  if (!options.directory.empty() &&
      !options.environment.contains("XDG_RUNTIME_DIR")) {
    environment_.push_back("XDG_RUNTIME_DIR=" + options.directory);
  }
  // A value given replaces the one above (PATH, say).
  // (A structured binding is not captured: clang 14 refuses it.)
  for (const auto& given : options.environment) {
    const std::string& name = given.first;
    // The "=" is part of the match: a given PATH removes "PATH=/usr/bin:/bin" but would leave an
    // entry such as "PATHS=x".
    std::erase_if(environment_, [&name](const std::string& entry) {
      return entry.rfind(name + "=", 0) == 0;
    });
    environment_.push_back(name + "=" + given.second);
  }
  for (std::string& word : commandLine_) argv_.push_back(word.data());
  argv_.push_back(nullptr);
  for (std::string& entry : environment_) envp_.push_back(entry.data());
  envp_.push_back(nullptr);
}

// A negative descriptor means the program starts without that stream. Otherwise dup2 makes a copy
// without the close-on-exec flag of the original, so the copy survives execve.
void placeStream(int from, int standardStream) {
  if (from < 0) {
    close(standardStream);
  } else if (dup2(from, standardStream) < 0) {
    // _exit, unlike exit, runs no exit handlers and flushes no buffers inherited from the test
    // process.
    _exit(126);
  }
}

void ProgramLaunch::run(const StandardStreams& streams) const {
  // An ignored signal stays ignored across execve, so the default is restored here whatever the
  // test process has set.
  signal(SIGPIPE, SIG_DFL);
  placeStream(streams.input, STDIN_FILENO);
  placeStream(streams.output, STDOUT_FILENO);
  placeStream(streams.error, STDERR_FILENO);
  // The program starts with standard input, output and error only, as the
  // host starts it; nothing open in the test (or its runner) leaks in.
  close_range(STDERR_FILENO + 1, ~0U, 0);
  // Entering the directory comes before execve, so a relative program path is looked up from
  // there.
  if (!options_.directory.empty() && chdir(options_.directory.c_str()) != 0) {
    _exit(126);
  }
  if (options_.fileLimit > 0) {
    rlimit limit{static_cast<rlim_t>(options_.fileLimit),
                 static_cast<rlim_t>(options_.fileLimit)};
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  // There is no search of PATH: argv_[0] must itself be a path. execve returns only when it fails.
  execve(argv_[0], argv_.data(), envp_.data());
  _exit(127);
}

// Expects a non-blocking descriptor: the loop then stops when the pipe is empty for now as well as
// at its end. On a blocking one it would wait for a silent program and hold up the timeout.
void drain(int fd, std::string& into) {
  char chunk[4096];
  ssize_t got;
  while ((got = read(fd, chunk, sizeof chunk)) > 0) {
    into.append(chunk, static_cast<std::size_t>(got));
  }
}

// Writes what the pipe takes now of the text still to give; closes the pipe
// once all is given or the program has closed its end. SIGPIPE is held back
// meanwhile, and one it raised is taken, so the test goes on.
void feed(int& fd, std::string_view& rest) {
  if (fd < 0) return;
  sigset_t pipeSignal, previous;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
  ssize_t put = 0;
  while (!rest.empty() && (put = write(fd, rest.data(), rest.size())) > 0) {
    rest.remove_prefix(static_cast<std::size_t>(put));
  }
  // A full pipe also makes write fail, but with EAGAIN; then the descriptor stays open and the
  // rest waits for the next call.
  bool refused = put < 0 && errno == EPIPE;
  if (refused) {
    // The pending signal must be taken before the old mask returns, or it would be delivered then.
    // The zero timeout keeps this from waiting if none is pending.
    timespec now{0, 0};
    sigtimedwait(&pipeSignal, nullptr, &now);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (rest.empty() || refused) {
    close(fd);
    fd = -1;
  }
}

void makePipe(int ends[2]) {
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
}

}  // namespace

std::string builtProgram(const std::string& name) {
  return std::string(KORVAN_BUILD_DIR) + "/" + name;
}

const HostFacts& hostFacts() {
  // One argument of execve holds up to 32 pages, its null byte included.
  static const HostFacts facts{.posixPrograms = true,
                               .openFileLimit = true,
                               .openFilesListed = true,
                               .stopSignalsCaught = true,
                               .symbolicLinks = true,
                               .ownersAndModes = true,
                               .fullDevice = "/dev/full",
                               .longestArgument = 32 * 4096 - 1,
                               .pathSeparator = "/",
                               .textLineEnd = "\n"};
  return facts;
}

bool makeFullDevice(const std::string& path) {
  struct stat device;
  // The new node gets the device number of the existing one, so both lead to the same driver.
  return stat(hostFacts().fullDevice.c_str(), &device) == 0 &&
         mknod(path.c_str(), S_IFCHR | 0666, device.st_rdev) == 0;
}

int openNullDevice() { return open("/dev/null", O_RDWR | O_CLOEXEC); }

// The caller keeps its own copies of the streams to close, and must wait for the returned child.
pid_t startProgram(const std::string& program,
                   const std::vector<std::string>& arguments,
                   const ProgramOptions& options,
                   const StandardStreams& streams) {
  // Built before the fork because another thread may hold the allocator's lock at that moment, and
  // the child could then hang on its first allocation.
  ProgramLaunch launch(program, arguments, options);
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) launch.run(streams);
  return child;
}

// Returns the raw wait status, not an exit code. After a kill the second waitpid blocks until the
// child is reaped, so the status shows SIGKILL.
int waitForProgram(pid_t pid, std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return status;
}

// Only one field changes: exit 3 gives exitCode 3 and signal 0, while a kill at the timeout gives
// exitCode -1 and signal 9.
void takeWaitStatus(int status, ProgramResult& result) {
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
}

ProgramResult runProgram(const std::string& program,
                         const std::vector<std::string>& arguments,
                         const ProgramOptions& options) {
  // in[1] stays -1 when the input is the null device, which makes the feeding below skip it.
  int in[2] = {-1, -1}, out[2], err[2];
  makePipe(out);
  makePipe(err);
  if (options.standardInput.empty()) {
    in[0] = open("/dev/null", O_RDONLY | O_CLOEXEC);
  } else {
    makePipe(in);
  }
  pid_t child =
      startProgram(program, arguments, options, {in[0], out[1], err[1]});
  // The child has its own copies. Keeping in[0] open here would hide from feed that the program
  // has stopped reading, since the pipe would still have a reader.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  std::string_view input = options.standardInput;
  if (in[1] >= 0) fcntl(in[1], F_SETFL, O_NONBLOCK);
  ProgramResult result;
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  fcntl(err[0], F_SETFL, O_NONBLOCK);
  auto deadline = Clock::now() + std::chrono::seconds(options.timeoutSeconds);
  int status = 0;
  for (;;) {
    pollfd fds[3] = {
        {out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
    // Waits at most 50 ms, so the program's end and the deadline are noticed even when no stream
    // moves.
    poll(fds, in[1] >= 0 ? 3 : 2, 50);
    feed(in[1], input);
    drain(out[0], result.standardOutput);
    drain(err[0], result.standardError);
    pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (Clock::now() > deadline ||
        pastOutputLimit(options.outputLimit, result.standardOutput.size()) ||
        pastOutputLimit(options.outputLimit, result.standardError.size())) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      break;
    }
  }
  // Takes what was written between the last drain and the end. It doesn't wait for the pipes to
  // close, as a process the program left running may still hold them.
  drain(out[0], result.standardOutput);
  drain(err[0], result.standardError);
  if (in[1] >= 0) close(in[1]);
  close(out[0]);
  close(err[0]);
  takeWaitStatus(status, result);
  return result;
}

int exitCodeWithErrorStream(const std::string& program,
                            const std::vector<std::string>& arguments,
                            const ProgramOptions& options,
                            BrokenErrorStream error) {
  int ends[2] = {-1, -1};
  if (error == BrokenErrorStream::kNobodyReads) {
    makePipe(ends);
    // With the only read end closed before the start, the program's first write to standard error
    // already fails. For kNone, ends[1] remains -1 and the child closes the stream instead.
    close(ends[0]);
  }
  int devnull = openNullDevice();
  pid_t child =
      startProgram(program, arguments, options, {devnull, devnull, ends[1]});
  close(devnull);
  if (ends[1] >= 0) close(ends[1]);
  int status =
      waitForProgram(child, std::chrono::seconds(options.timeoutSeconds));
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace korvan::testing
