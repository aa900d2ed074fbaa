#include "adapters/mail_drop.h"

#include <utility>

namespace korvan {
namespace {

Text directoryOf(const Text& path) {
  std::size_t slash = path.rfind('/');
  if (slash == Text::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

FbbMailDrop::FbbMailDrop(Text importPath, std::chrono::milliseconds lockWait)
    : lockPath_(directoryOf(importPath) + "/mail.lck"),
      file_(lockedAppendFile(std::move(importPath), lockPath_, lockWait)) {}

Text FbbMailDrop::post(std::string_view message) {
  return file_->append(message);
}

}  // namespace korvan
