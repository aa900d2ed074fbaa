#include "platform/posix/command_interpreter_posix.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <vector>

#include "common/run_error.h"
#include "platform/posix/copy_in_progress_posix.h"
#include "platform/posix/dos_names_posix.h"
#include "platform/posix/new_file_mode_posix.h"
#include "platform/posix/system_calls_posix.h"
#include "platform/stale_files.h"

extern char** environ;

namespace korvan {
namespace {

// A POSIX path for a DOS name; names that are no valid DOS name are handed
// over as they stand, and the copy then fails like any other.
std::string pathFor(std::string_view name) {
  if (dosNameProblem(name) != DosNameProblem::kNone) return std::string(name);
  return resolveDosName(name);
}

// Where the command's console output goes: the named file, emptied, or
// nowhere when it cannot be written. A link in the file's place is never
// written through: the output is then lost.
int openConsoleOutput(std::string_view name) {
  int fd = -1;
  if (dosNameProblem(name) == DosNameProblem::kNone) {
    fd = systemCalls().open(resolveDosName(name).c_str(),
                            O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW |
                                O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                            0666);
  }
  if (fd < 0) fd = systemCalls().open("/dev/null", O_WRONLY | O_CLOEXEC, 0);
  return fd;
}

// The copy's temporary file: this prefix, then mkstemp's six characters.
constexpr std::string_view kTemporaryPrefix = ".korvan-copy-";
constexpr std::size_t kTemporaryNameSize = kTemporaryPrefix.size() + 6;

// A copy writes its temporary file all along: one that nobody wrote for
// this long was left by a program killed outright.
constexpr std::chrono::minutes kStaleCopyAge(10);

// Before the process's first copy, the stale temporary files beside the
// working copy go, as the adapters' stale reply files do.
void removeStaleCopiesOnce(const std::string& directory) {
  static std::once_flag once;
  std::call_once(once, [&directory] {
    removeStaleFiles(
        [](std::string_view name) {
          return name.size() == kTemporaryNameSize &&
                 name.starts_with(kTemporaryPrefix);
        },
        kStaleCopyAge, directory);
  });
}

// A new, empty, hidden file beside target, with the permissions that a new
// file gets here; empty when the directory takes no file.
std::string makeTemporaryBeside(const std::string& target) {
  std::string pattern =
      directoryOf(target) + "/" + std::string(kTemporaryPrefix) + "XXXXXX";
  int fd = systemCalls().mkstemp(pattern.data());
  if (fd < 0) return {};
  systemCalls().fchmod(fd, newFileMode());
  systemCalls().close(fd);
  return pattern;
}

// Runs the program with argv, output to outputFd; the exit status, or -1
// when it did not end normally. Raises when it cannot be started.
int runToEnd(const std::string& program, std::vector<std::string> argv,
             int outputFd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, outputFd, STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null",
                                   O_RDONLY, 0);
  // The copy program starts with SIGPIPE as every program expects it, not
  // ignored as this one keeps it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaulted;
  sigemptyset(&defaulted);
  sigaddset(&defaulted, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaulted);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t child;
  int err = systemCalls().spawn(&child, program.c_str(), &actions, &attributes,
                                args.data(), environ) == 0
                ? 0
                : errno;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (err != 0) {
    raiseError(err == ENOENT || err == EACCES ? kErrorFileNotFound
                                              : kErrorOutOfMemory);
  }
  copy_in_progress::running(child);
  int status = 0;
  while (systemCalls().waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  copy_in_progress::running(0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool isExecutableFile(const std::string& path) {
  struct stat info;
  return systemCalls().stat(path.c_str(), &info) == 0 &&
         S_ISREG(info.st_mode) && (info.st_mode & 0111) != 0;
}

std::string findSystemCopyProgram() {
  for (const char* directory : {"/bin", "/usr/bin"}) {
    std::string candidate = std::string(directory) + "/cp";
    if (isExecutableFile(candidate)) return candidate;
  }
  return {};
}

}  // namespace

const std::string& systemCopyProgram() {
  static const std::string program = findSystemCopyProgram();
  return program;
}

void PosixCommandInterpreter::copyFile(std::string_view from,
                                       std::string_view to,
                                       std::string_view consoleOutput) {
  std::string source = pathFor(from);
  std::string target = pathFor(to);
  // The copy makes and removes files; what the run read of a directory is
  // forgotten once it is over, however it ends.
  struct Forget {
    ~Forget() { forgetDirectoryMemory(); }
  } forget;
  int output = openConsoleOutput(consoleOutput);
  removeStaleCopiesOnce(directoryOf(target));
  std::string temporary = makeTemporaryBeside(target);
  copy_in_progress::begin(temporary);
  // Without a temporary file the copy goes straight to its target; it then
  // fails the same way (the target's directory takes no file).
  std::string destination = temporary.empty() ? target : temporary;
  int status;
  try {
    status =
        runToEnd(program(), {program(), "--", source, destination}, output);
  } catch (...) {
    if (!temporary.empty()) systemCalls().unlink(temporary.c_str());
    copy_in_progress::end();
    if (output >= 0) systemCalls().close(output);
    throw;
  }
  if (output >= 0) systemCalls().close(output);
  if (temporary.empty()) return;
  if (status != 0 ||
      systemCalls().rename(temporary.c_str(), target.c_str()) != 0) {
    systemCalls().unlink(temporary.c_str());
  }
  copy_in_progress::end();
}

}  // namespace korvan
