/*
 * Collects facts about this host: the user, a DOS name's host path and its access, and the state
 * of the multiplex socket directory. Access and ownership are judged by the effective user, so
 * becomeUser, which changes the user of the whole process, has to run before the inspections meant
 * for that user. It answers with a problem, or with an empty string on success.
 */
#include "platform/posix/host_inspection_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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

// Keeps the permission bits with setuid, setgid and sticky, and drops the file type: a directory's
// 040755 becomes 0755.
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
  // Mode 0775 has the group's write bit, 0020, and is refused; 0755 passes. These conditions have
  // to match socketDirectoryIsTrusted, or the report would differ from what a connection does.
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return "others may write to it (mode " + octalMode(info.st_mode) + ")";
  }
  return {};
}

// A user's entry of the password database, looked up by look (getpwuid_r
// or getpwnam_r over the entry and its buffer); nothing when there is none.
template <typename LookUp>
bool findUser(LookUp lookUp, passwd& entry, std::vector<char>& buffer) {
  // The strings of entry point into buffer, so the caller has to keep buffer as long as it uses
  // them. An entry too large for it counts as none.
  buffer.assign(16384, '\0');
  passwd* found = nullptr;
  // The lookup returns 0 also when no entry matches; found tells the two apart.
  return lookUp(&entry, buffer.data(), buffer.size(), &found) == 0 &&
         found != nullptr;
}

std::string userWords(const std::string& name, uid_t uid) {
  return name + " (uid " + std::to_string(uid) + ")";
}

}  // namespace

UserFacts PosixHostInspection::user() {
  uid_t uid = systemCalls().geteuid();
  passwd entry;
  std::vector<char> buffer;
  // The number stands in for a missing name, and is then shown as "uid 1000" rather than "1000
  // (uid 1000)".
  std::string name = std::to_string(uid);
  if (findUser(
          [uid](passwd* e, char* b, size_t n, passwd** f) {
            return systemCalls().getpwuid_r(uid, e, b, n, f);
          },
          entry, buffer)) {
    name = entry.pw_name;
  }
  return {name,
          name == std::to_string(uid) ? "uid " + name : userWords(name, uid),
          uid == 0};
}

std::string becomeUser(std::string_view name) {
  passwd entry;
  std::vector<char> buffer;
  const std::string wanted(name);
  if (!findUser(
          [&wanted](passwd* e, char* b, size_t n, passwd** f) {
            return systemCalls().getpwnam_r(wanted.c_str(), e, b, n, f);
          },
          entry, buffer)) {
    return "no user " + wanted + " on this host";
  }
  uid_t self = systemCalls().geteuid();
  if (entry.pw_uid == self) return {};
  if (self != 0) {
    return "only root may check as another user (this is uid " +
           std::to_string(self) + ")";
  }
  // Reads errno, so it has to be called straight after the step that failed.
  auto failed = [&wanted](const char* step) {
    return std::string("cannot become ") + wanted + " (" + step +
           "): " + std::strerror(errno);
  };
  // Groups first: once the user is set, root's rights to change them are
  // gone.
  if (systemCalls().initgroups(entry.pw_name, entry.pw_gid) != 0) {
    return failed("its groups");
  }
  if (systemCalls().setgid(entry.pw_gid) != 0) return failed("its group");
  // For root this sets the real, effective and saved ids together, so there is no way back
  // afterwards.
  if (systemCalls().setuid(entry.pw_uid) != 0) return failed("the user");
  return {};
}

std::string PosixHostInspection::workingDirectory() {
  char buffer[4096];
  if (systemCalls().getcwd(buffer, sizeof buffer) == nullptr) return ".";
  return buffer;
}

PathFacts PosixHostInspection::inspect(std::string_view dosName) {
  PathFacts facts;
  facts.problem = dosNameProblemText(dosName);
  // Without a usable name there is no host path to look at, so the other facts keep their
  // defaults.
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
  // Looked at even when the file is missing, since creating it takes both write and search rights
  // on its directory.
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
  // lstat shows a symbolic link itself, so that distrust can name it. The socket at facts.endpoint
  // is not tried.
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
