// What a POSIX host's telnet user does beyond the loopback port.
#ifndef KORVAN_TESTS_SUPPORT_TELNET_SESSION_POSIX_H_
#define KORVAN_TESTS_SUPPORT_TELNET_SESSION_POSIX_H_

#include <chrono>
#include <optional>
#include <string_view>

#include "support/telnet_session.h"

namespace korvan::testing {

// A session connected to a numeric IPv4 address and port of the network
// namespace the calling thread is in (a host reached on its own address,
// such as JNOS on its tun device); nothing when it did not connect within
// the timeout.
std::optional<TelnetSession> telnetSessionTo(std::string_view address, int port,
                                             std::chrono::milliseconds timeout);

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_SUPPORT_TELNET_SESSION_POSIX_H_
