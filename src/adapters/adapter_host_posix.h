/*
 * Carries out the AdapterHost interface with POSIX calls. Its class adds no data, but
 * enterDirectory changes the process's working directory, from which relative paths in the other
 * methods start.
 */
#ifndef KORVAN_ADAPTERS_ADAPTER_HOST_POSIX_H_
#define KORVAN_ADAPTERS_ADAPTER_HOST_POSIX_H_

#include "adapters/adapter_host.h"

namespace korvan {

class PosixAdapterHost : public AdapterHost {
 public:
  Text readFile(std::string_view path, Text& content) override;
  Text removeFile(std::string_view path) override;
  Text enterDirectory(std::string_view path) override;
  Text absolutePath(std::string_view path) override;
  unsigned long processNumber() override;
};

}  // namespace korvan

#endif  // KORVAN_ADAPTERS_ADAPTER_HOST_POSIX_H_
