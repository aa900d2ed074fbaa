#include "platform/posix/host_inspection_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/posix/command_interpreter_posix.h"
#include "platform/posix/dos_names_posix.h"
#include "platform/posix/multiplex_socket_posix.h"
#include "platform/posix/system_calls_posix.h"

namespace korvan {
namespace {

// Access as this process would get it: its effective user, not its real one.
bool mayAccess(const std::string& path, int mode) {
  return systemCalls().faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0;
}

std::string octalMode(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// Why korvan would not trust the socket directory described by info.
std::string distrust(const struct stat& info) {
  if (S_ISLNK(info.st_mode)) return "it is a symbolic link";
  if (!S_ISDIR(info.st_mode)) return "it is not a directory";
  uid_t self = systemCalls().geteuid();
  if (info.st_uid != self) {
    return "it belongs to uid " + std::to_string(info.st_uid) +
           ", not to this user (uid " + std::to_string(self) + ")";
  }
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return "others may write to it (mode " + octalMode(info.st_mode) + ")";
  }
  return {};
}

}  // namespace

std::string PosixHostInspection::workingDirectory() {
  char buffer[4096];
  if (systemCalls().getcwd(buffer, sizeof buffer) == nullptr) return ".";
  return buffer;
}

PathFacts PosixHostInspection::inspect(std::string_view dosName) {
  PathFacts facts;
  facts.problem = dosNameProblemText(dosName);
  if (!facts.problem.empty()) return facts;
  facts.hostPath = resolveDosName(dosName);
  struct stat info;
  if (systemCalls().stat(facts.hostPath.c_str(), &info) == 0) {
    facts.exists = true;
    facts.regularFile = S_ISREG(info.st_mode);
    facts.directory = S_ISDIR(info.st_mode);
    facts.readable = mayAccess(facts.hostPath, R_OK);
    facts.writable = mayAccess(facts.hostPath, W_OK);
  }
  facts.parent = directoryOf(facts.hostPath);
  if (systemCalls().stat(facts.parent.c_str(), &info) == 0) {
    facts.parentIsDirectory = S_ISDIR(info.st_mode);
    facts.parentWritable =
        facts.parentIsDirectory && mayAccess(facts.parent, W_OK | X_OK);
  }
  return facts;
}

CallbookEndpointFacts PosixHostInspection::callbookEndpoint(std::uint8_t id) {
  CallbookEndpointFacts facts;
  std::string directory = multiplexSocketDirectory();
  facts.endpoint = multiplexSocketPath(directory, id);
  struct stat info;
  if (systemCalls().lstat(directory.c_str(), &info) != 0) {
    facts.guard = "directory " + directory + " (not there)";
    facts.whyNotTrusted = "the directory does not exist";
    return facts;
  }
  facts.guardExists = true;
  facts.guard = "directory " + directory + ", owner uid " +
                std::to_string(info.st_uid) + ", mode " +
                octalMode(info.st_mode);
  facts.whyNotTrusted = distrust(info);
  facts.trusted = facts.whyNotTrusted.empty();
  return facts;
}

// The copy program that a run starts: the system's own, never one on PATH.
std::string PosixHostInspection::copyProgram() { return systemCopyProgram(); }

}  // namespace korvan
