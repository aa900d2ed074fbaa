// Every operating-system service of a run, one interface per concern. The
// rest of the system reaches the machine only through a Platform.
#ifndef KORVAN_PLATFORM_PLATFORM_H_
#define KORVAN_PLATFORM_PLATFORM_H_

#include <memory>

namespace korvan {

class FileSystem;
class Console;
class Process;
class CommandInterpreter;
class Multiplex;
class HostInspection;

struct Platform {
  FileSystem* fileSystem = nullptr;
  Console* console = nullptr;
  Process* process = nullptr;
  CommandInterpreter* commandInterpreter = nullptr;
  Multiplex* multiplex = nullptr;
  // Only for the self-check (korvan --check); a run never uses it.
  HostInspection* hostInspection = nullptr;
};

// The platform over a host's own services, each named as its member here.
template <typename HostServices>
Platform platformOver(HostServices& services) {
  Platform platform;
  platform.fileSystem = &services.fileSystem;
  platform.console = &services.console;
  platform.process = &services.process;
  platform.commandInterpreter = &services.commandInterpreter;
  platform.multiplex = &services.multiplex;
  platform.hostInspection = &services.hostInspection;
  return platform;
}

// The services of the machine the program runs on. Tests replace single
// services of its platform() with doubles.
class HostPlatform {
 public:
  HostPlatform();
  ~HostPlatform();
  HostPlatform(const HostPlatform&) = delete;
  HostPlatform& operator=(const HostPlatform&) = delete;

  Platform& platform() { return platform_; }

 private:
  struct Services;
  std::unique_ptr<Services> services_;
  Platform platform_;
};

}  // namespace korvan

#endif  // KORVAN_PLATFORM_PLATFORM_H_
