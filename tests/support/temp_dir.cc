/*
 * Keeps the process's current directory inside the scratch directory for an object's lifetime.
 */
#include "support/temp_dir.h"

#include <system_error>

#include "support/host_calls.h"

namespace korvan::testing {

TempDir::TempDir() {
  previous_ = std::filesystem::current_path();
  std::filesystem::current_path(path());
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Runs before scratch_ is destroyed, so the process has left the directory by then; the
  // error_code overload keeps the destructor from throwing.
  std::filesystem::current_path(previous_, ignored);
}

std::string TempDir::file(std::string_view name) const {
  return (path() / name).string();
}

bool runningAsRoot() { return hostRunsAsRoot(); }

}  // namespace korvan::testing
