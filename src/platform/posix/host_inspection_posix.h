// The self-check's view of a POSIX host.
#ifndef KORVAN_PLATFORM_POSIX_HOST_INSPECTION_POSIX_H_
#define KORVAN_PLATFORM_POSIX_HOST_INSPECTION_POSIX_H_

#include "platform/host_inspection.h"

namespace korvan {

// Reads the facts afresh at each call and adds no fields, so after becomeUser has changed the
// process's user, user() and the access facts describe the new one.
class PosixHostInspection : public HostInspection {
 public:
  std::string workingDirectory() override;
  PathFacts inspect(std::string_view dosName) override;
  CallbookEndpointFacts callbookEndpoint(std::uint8_t id) override;
  std::string copyProgram() override;
  UserFacts user() override;
};

}  // namespace korvan

#endif  // KORVAN_PLATFORM_POSIX_HOST_INSPECTION_POSIX_H_
