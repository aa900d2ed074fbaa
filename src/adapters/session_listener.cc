/*
 * Reads the listening options, makes an answerer for each connection and runs the connections as
 * sessions. listeningOf() checks the texts of --listen and --max, the first through
 * readListenAddress(), and leaves a problem already noted in the options as it is.
 * korvanAnswerers() enters the BBS directory once and returns a maker, which serveSessions() calls
 * anew for each connection. Sessions run beside each other, so each write to the shared error
 * stream here is made under one mutex.
 */
#include "adapters/session_listener.h"

#include <mutex>
#include <sstream>

#include "common/number_text.h"

namespace korvan {
namespace {

constexpr std::string_view kLoopback = "127.0.0.1";

// Splits "ADDR:PORT" or "[IPV6]:PORT" into its address and port texts.
bool splitAddress(std::string_view text, std::string_view& address,
                  std::string_view& port) {
  // For "[::1]:8000" close is 4, so the address is the three characters "::1" and the port text
  // starts at 6.
  if (!text.empty() && text.front() == '[') {
    std::size_t close = text.find("]:");
    if (close == std::string_view::npos) return false;
    address = text.substr(1, close - 1);
    port = text.substr(close + 2);
    return true;
  }
  std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) {
    address = kLoopback;
    port = text;
    return true;
  }
  address = text.substr(0, colon);
  port = text.substr(colon + 1);
  // A colon left in the address means IPv6 without brackets, where the port cannot be told from
  // the last group: "::1" splits into ":" and "1" and is refused.
  return address.find(':') == std::string_view::npos;
}

// korvan's answerer with platform services of its own.
class OwnPlatformAnswerer : public Answerer {
 public:
  explicit OwnPlatformAnswerer(ReplyNames& names)
      : korvan_(host_.platform(), names) {}
  Answer answer(std::string_view callSign, const Request& request) override {
    return korvan_.answer(callSign, request);
  }

 private:
  // Must stay declared before korvan_: members are built in this order, and korvan_ is built from
  // host_'s platform.
  HostPlatform host_;
  KorvanAnswerer korvan_;
};

}  // namespace

std::optional<ListeningOptions> listeningOf(AdapterOptions& options,
                                            const SessionSettings& settings) {
  std::optional<Text> address = optionValue(options, "listen");
  std::optional<Text> most = optionValue(options, "max");
  if (!address) {
    if (most && options.problem.empty()) {
      options.problem = "--max is taken with --listen only";
    }
    return std::nullopt;
  }
  Text problem;
  std::optional<ListeningOptions> listening =
      readListenAddress(*address, problem);
  // Without --max the count is the default, so it is empty only when a given --max is no whole
  // number in the range.
  std::optional<std::uint64_t> count =
      most ? wholeNumberFromText(*most, 4, 1, kMostSessionsLimit)
           : std::optional<std::uint64_t>(kMostSessionsAtOnce);
  if (listening && !count) {
    problem = "--max takes a whole number from 1 to " +
              std::to_string(kMostSessionsLimit);
  }
  if (!problem.empty()) {
    if (options.problem.empty()) options.problem = problem;
    return std::nullopt;
  }
  listening->most = static_cast<std::size_t>(*count);
  listening->sendLimit = settings.idle;
  return listening;
}

AnswererMaker korvanAnswerers(std::string_view bbsDirectory, HostAccess& host) {
  Text problem = host.enterDirectory(bbsDirectory);
  if (!problem.empty()) {
    return [problem] { return std::make_unique<UnavailableAnswerer>(problem); };
  }
  // The maker holds the names by shared pointer, so its copies all hand out the same ones, and the
  // names live as long as the last copy.
  auto names = std::make_shared<ReplyNames>(host.processNumber());
  return [names]() -> std::unique_ptr<Answerer> {
    return std::make_unique<OwnPlatformAnswerer>(*names);
  };
}

std::optional<ListeningOptions> readListenAddress(std::string_view text,
                                                  Text& problem) {
  std::string_view address, port;
  std::optional<std::uint64_t> number;
  if (splitAddress(text, address, port) && !address.empty()) {
    number = wholeNumberFromText(port, 5, 0, 65535);
  }
  // Reached without a number by a bad port, by a text that does not split, and by one such as
  // ":8000", whose address is empty.
  if (!number) {
    problem = "--listen takes PORT, ADDR:PORT or [IPV6]:PORT (port 0 to 65535)";
    return std::nullopt;
  }
  ListeningOptions options;
  options.address = Text(address);
  options.port = static_cast<std::uint16_t>(*number);
  return options;
}

int serveSessions(const ListeningOptions& listening,
                  const SessionSettings& settings,
                  const AnswererMaker& makeAnswerer, std::ostream& errors) {
  std::mutex errorsInUse;
  auto report = [&](std::string_view text) {
    std::lock_guard<std::mutex> lock(errorsInUse);
    errors << "korvan-session: " << text << std::flush;
  };
  try {
    std::unique_ptr<ListeningServer> server = listenForConnections(
        listening, [&](std::string_view line) { report(Text(line) + "\n"); });
    report("listening on port " + std::to_string(server->port()) + "\n");
    std::string stop =
        server->serve([&](StreamConnection& connection, std::string_view) {
          // The session writes to a stream of its own, so the lock is held only for the copy at
          // its end and not for as long as a user stays connected.
          std::ostringstream sessionErrors;
          std::unique_ptr<Answerer> answerer = makeAnswerer();
          runSession(connection, *answerer, settings, sessionErrors);
          if (!sessionErrors.str().empty()) {
            std::lock_guard<std::mutex> lock(errorsInUse);
            errors << sessionErrors.str() << std::flush;
          }
        });
    report("stopped by " + stop + "\n");
    return 0;
  } catch (const ListeningFailure& failure) {
    report(Text(failure.what()) + "\n");
    return 1;
  }
}

}  // namespace korvan
