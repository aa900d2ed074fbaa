// An IPv4 or IPv6 socket address in the host's own types, as bind and accept
// take it, and the rules both hosts' listening sockets follow: making one
// of a numeric address, telling a peer's, the failures of a listen and of
// catching the stop requests. Host names the host's part:
//   Any, Storage, In4, In6, Length  sockaddr, sockaddr_storage, sockaddr_in,
//                                   sockaddr_in6 and the length type
//   kInet, kInet6                   AF_INET and AF_INET6
//   kTextSize                       INET6_ADDRSTRLEN
//   fromText, toText                inet_pton and inet_ntop (the host's call)
#ifndef KORVAN_PLATFORM_TOOL_SERVICES_SOCKET_ADDRESS_H_
#define KORVAN_PLATFORM_TOOL_SERVICES_SOCKET_ADDRESS_H_

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "platform/tool_services/listening_server.h"
#include "platform/tool_services/listening_socket.h"
#include "platform/tool_services/resident_server.h"

namespace korvan {

template <typename Host>
struct HostSocketAddress {
  typename Host::Storage storage{};
  typename Host::Length size = sizeof storage;

  typename Host::Any* get() {
    return reinterpret_cast<typename Host::Any*>(&storage);
  }
};

// Stores the port in network byte order (what htons gives) into the
// address's port field.
inline void putNetworkPort(std::uint16_t port, void* field) {
  const unsigned char bytes[2] = {static_cast<unsigned char>(port >> 8),
                                  static_cast<unsigned char>(port & 0xff)};
  std::memcpy(field, bytes, sizeof bytes);
}

// The address of a numeric IPv4 or IPv6 text and the port; nothing when the
// text is neither.
template <typename Host>
std::optional<HostSocketAddress<Host>> numericAddress(const std::string& text,
                                                      std::uint16_t port) {
  HostSocketAddress<Host> address;
  auto* v4 = reinterpret_cast<typename Host::In4*>(&address.storage);
  auto* v6 = reinterpret_cast<typename Host::In6*>(&address.storage);
  if (Host::fromText(Host::kInet, text.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = Host::kInet;
    putNetworkPort(port, &v4->sin_port);
    address.size = sizeof *v4;
  } else if (Host::fromText(Host::kInet6, text.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = Host::kInet6;
    putNetworkPort(port, &v6->sin6_port);
    address.size = sizeof *v6;
  } else {
    return std::nullopt;
  }
  return address;
}

// A peer's address as the logs show it (peerText).
template <typename Host>
std::string addressText(HostSocketAddress<Host>& address) {
  char text[Host::kTextSize] = "";
  bool isIpv6 = address.storage.ss_family == Host::kInet6;
  if (isIpv6) {
    auto* v6 = reinterpret_cast<typename Host::In6*>(&address.storage);
    Host::toText(Host::kInet6, &v6->sin6_addr, text, sizeof text);
  } else {
    auto* v4 = reinterpret_cast<typename Host::In4*>(&address.storage);
    Host::toText(Host::kInet, &v4->sin_addr, text, sizeof text);
  }
  return peerText(text, isIpv6,
                  portOf<typename Host::In4, typename Host::In6>(
                      address.storage, Host::kInet6));
}

// The address the options name to listen on; raises ListeningFailure when
// it is no numeric address.
template <typename Host>
HostSocketAddress<Host> listeningAddress(const ListeningOptions& options) {
  std::optional<HostSocketAddress<Host>> address =
      numericAddress<Host>(options.address, options.port);
  if (!address) {
    throw ListeningFailure(options.address +
                           " is no numeric IPv4 or IPv6 address");
  }
  return *address;
}

// The options' address as the listening failures tell it, "ADDR:PORT".
inline std::string shownAddress(const ListeningOptions& options) {
  return options.address + ":" + std::to_string(options.port);
}

// Catches the host's stop requests into signals (the host's ServerSignals);
// raises ListeningFailure when they cannot be caught.
template <typename Signals>
void catchStopRequests(std::optional<Signals>& signals) {
  try {
    signals.emplace();
  } catch (const ResidentFailure& failure) {
    throw ListeningFailure(failure.what());
  }
}

}  // namespace korvan

#endif  // KORVAN_PLATFORM_TOOL_SERVICES_SOCKET_ADDRESS_H_
