// korvan: answers one request of the host BBS. The request line is the
// command-line tail, the arguments joined by single blanks; a host that must
// keep exact blanks passes the whole tail as one argument.
#include <string>

#include "driver/run_cycle.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  korvan::HostPlatform host;
  korvan::runKorvan(host.platform(), tail);
  return 0;
}
