/*
 * Declares the POSIX form of HostAccess, which has no fields of its own; enterDirectory changes
 * the whole process's working directory, and with it where later relative paths start.
 */
#ifndef KORVAN_PLATFORM_POSIX_HOST_ACCESS_POSIX_H_
#define KORVAN_PLATFORM_POSIX_HOST_ACCESS_POSIX_H_

#include "platform/tool_services/host_access.h"

namespace korvan {

class PosixHostAccess : public HostAccess {
 public:
  Status readFile(std::string_view path,
                  const std::function<bool(std::string_view)>& take) override;
  Status removeFile(std::string_view path) override;
  Status enterDirectory(std::string_view path) override;
  Text absolutePath(std::string_view path) override;
  unsigned long processNumber() override;
};

}  // namespace korvan

#endif  // KORVAN_PLATFORM_POSIX_HOST_ACCESS_POSIX_H_
