// What the resident servers of every host system share.
#include "platform/resident_server.h"

#include <csignal>

namespace korvan {

std::string stopSignalName(int signal) {
  if (signal == SIGTERM) return "SIGTERM";
  if (signal == SIGINT) return "SIGINT";
  return "signal " + std::to_string(signal);
}

}  // namespace korvan
