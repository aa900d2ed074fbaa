// What the self-check (korvan --check) learns about the host without
// changing anything: how a DOS name resolves here and what stands there, and
// where korvan would look for a resident callbook. A run never uses this.
#ifndef KORVAN_PLATFORM_HOST_INSPECTION_H_
#define KORVAN_PLATFORM_HOST_INSPECTION_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace korvan {

struct PathFacts {
  // Why the name cannot name a file here, in plain words; empty when it can.
  std::string problem;
  std::string hostPath;  // the name as it resolves on this host
  bool exists = false;
  bool regularFile = false;
  bool directory = false;
  bool readable = false;  // by this process, as a run would open it
  bool writable = false;
  std::string parent;  // the directory that holds it
  bool parentIsDirectory = false;
  bool parentWritable = false;  // a file can be created there
};

// The user a process runs as.
struct UserFacts {
  std::string name;             // "bbs"; the number when the user has no name
  std::string described;        // "bbs (uid 1001)"
  bool opensEveryFile = false;  // root: no file's modes stop it
};

struct CallbookEndpointFacts {
  std::string endpoint;  // the socket or pipe korvan asks under the id
  std::string guard;     // what guards it: its directory, owner and mode
  bool guardExists = false;
  // False when korvan would refuse to talk through it; why in plain words.
  bool trusted = false;
  std::string whyNotTrusted;
};

class HostInspection {
 public:
  virtual ~HostInspection() = default;
  virtual std::string workingDirectory() = 0;
  virtual PathFacts inspect(std::string_view dosName) = 0;
  virtual CallbookEndpointFacts callbookEndpoint(std::uint8_t id) = 0;
  // Where the program that makes the working copy is found; empty when it
  // is not.
  virtual std::string copyProgram() = 0;
  // The user this process runs as.
  virtual UserFacts user() = 0;
};

// For korvan --check --as: makes this process the named user for good,
// with that user's own groups, so that the check judges every file with
// that user's rights. Only root may; naming the user the process runs as
// already changes nothing. The trouble in plain words, or empty.
std::string becomeUser(std::string_view name);

}  // namespace korvan

#endif  // KORVAN_PLATFORM_HOST_INSPECTION_H_
