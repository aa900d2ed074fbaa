// korvan-callbook: the resident callbook for hosts without the DOS multiplex
// interrupt. It loads a database of call signs and names, then answers
// korvan's callbook requests on the socket of its multiplex id in the
// foreground until SIGTERM or SIGINT; SIGHUP loads the database again while
// the old one goes on serving. Every start, load and stop is logged on
// standard error, one line each.
#include <iostream>
#include <string_view>
#include <vector>

#include "common/version.h"
#include "resident/resident_arguments.h"
#include "resident/resident_daemon.h"
#include "resident/resident_log.h"

namespace {

using korvan::ResidentArguments;

int printed(std::string_view first, std::string_view second = {}) {
  std::cout << first << second;
  return std::cout.flush() ? korvan::kResidentStopped : korvan::kResidentFailed;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  ResidentArguments parsed = korvan::parseResidentArguments(args);
  switch (parsed.action) {
    case ResidentArguments::Action::kHelp:
      return printed(korvan::residentUsage(), korvan::residentHelp());
    case ResidentArguments::Action::kVersion:
      return printed("korvan-callbook " KORVAN_VERSION "\n");
    case ResidentArguments::Action::kUsageError:
      std::cerr << "korvan-callbook: " << parsed.problem << "\n"
                << korvan::residentUsage();
      return korvan::kResidentUsageError;
    case ResidentArguments::Action::kServe:
      break;
  }
  return korvan::runResidentCallbook(parsed.settings,
                                     korvan::logToStandardError);
}
