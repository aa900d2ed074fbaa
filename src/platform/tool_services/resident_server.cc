// What the resident servers of every host system share.
#include "platform/tool_services/resident_server.h"

#include <csignal>

#include "platform/multiplex_format.h"

namespace korvan {

std::string stopSignalName(int signal) {
  if (signal == SIGTERM) return "SIGTERM";
  if (signal == SIGINT) return "SIGINT";
  return "signal " + std::to_string(signal);
}

std::string alreadyServedText(std::uint8_t id, const std::string& address) {
  return "another korvan-callbook is already serving id " +
         multiplexIdName(id) + " on " + address;
}

}  // namespace korvan
