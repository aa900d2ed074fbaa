#include "support/program_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace korvan::testing {
namespace {

void drain(int fd, std::string& into) {
  char chunk[4096];
  ssize_t got;
  while ((got = read(fd, chunk, sizeof chunk)) > 0) {
    into.append(chunk, static_cast<std::size_t>(got));
  }
}

}  // namespace

ProgramLaunch::ProgramLaunch(const std::string& program,
                             const std::vector<std::string>& arguments,
                             const ProgramOptions& options)
    : program_(program), options_(options), arguments_(arguments) {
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
  for (const auto& [name, value] : options.environment) {
    environment_.push_back(name + "=" + value);
  }
  argv_.push_back(const_cast<char*>(program_.c_str()));
  for (std::string& argument : arguments_) argv_.push_back(argument.data());
  argv_.push_back(nullptr);
  for (std::string& entry : environment_) envp_.push_back(entry.data());
  envp_.push_back(nullptr);
}

void ProgramLaunch::run() const {
  // The program starts with standard input, output and error only, as the
  // host starts it; nothing open in the test (or its runner) leaks in.
  close_range(STDERR_FILENO + 1, ~0U, 0);
  if (!options_.directory.empty() && chdir(options_.directory.c_str()) != 0) {
    _exit(126);
  }
  if (options_.fileLimit > 0) {
    rlimit limit{static_cast<rlim_t>(options_.fileLimit),
                 static_cast<rlim_t>(options_.fileLimit)};
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  execve(program_.c_str(), argv_.data(), envp_.data());
  _exit(127);
}

std::string builtProgram(const std::string& name) {
  return std::string(KORVAN_BUILD_DIR) + "/" + name;
}

ProgramResult runProgram(const std::string& program,
                         const std::vector<std::string>& arguments,
                         const ProgramOptions& options) {
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  ProgramLaunch launch(program, arguments, options);
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, STDIN_FILENO);
    launch.run();
  }
  close(out[1]);
  close(err[1]);
  ProgramResult result;
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  fcntl(err[0], F_SETFL, O_NONBLOCK);
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::seconds(options.timeoutSeconds);
  int status = 0;
  for (;;) {
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    poll(fds, 2, 50);
    drain(out[0], result.standardOutput);
    drain(err[0], result.standardError);
    pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      break;
    }
  }
  drain(out[0], result.standardOutput);
  drain(err[0], result.standardError);
  close(out[0]);
  close(err[0]);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace korvan::testing
