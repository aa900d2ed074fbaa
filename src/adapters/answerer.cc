#include "adapters/answerer.h"

#include "driver/request_line.h"
#include "driver/run_cycle.h"
#include "errors/run_error.h"
#include "platform/file_system.h"

namespace korvan {

Text noReplyTrouble(std::string_view callSign, const Request& request) {
  Text text = "korvan left no reply for ";
  return text.append(callSign).append("'s ").append(requestWords(request)) +
         " (its console lines and ERROR.LOG in the BBS directory tell why)";
}

std::optional<Text> KorvanAnswerer::answer(std::string_view callSign,
                                           const Request& request) {
  Text name = names_.next();
  runKorvan(platform_, requestLineFor(name, callSign, request));
  return takeReplyFile(replyFileNameFor(name));
}

std::optional<Text> KorvanAnswerer::takeReplyFile(std::string_view name) {
  FileSystem& files = *platform_.fileSystem;
  Text reply;
  int handle = -1;
  try {
    if (files.findNormalFile(name).empty()) return std::nullopt;
    handle = files.open(name, FileAccess::kRead);
    char buffer[8192];
    for (std::size_t got; (got = files.read(handle, buffer, sizeof buffer));) {
      reply.append(buffer, got);
    }
    files.close(handle);
  } catch (const RunError&) {
    if (handle >= 0) files.closeQuietly(handle);
    return std::nullopt;
  }
  // A reply file that cannot be removed stays behind; the next request has
  // a name of its own, and the reply is sent all the same.
  try {
    files.remove(name);
  } catch (const RunError&) {
  }
  return reply;
}

}  // namespace korvan
