/*
 * Turns the --listen options into limits, then serves many users' sessions at once from one
 * process. listeningOf reads the options into a ListeningOptions and puts the longest session into
 * the settings, so it comes before serveSessions. korvanAnswerers enters the BBS directory and
 * returns a maker, which serveSessions calls once for each connection before handing it to
 * runSession. Sessions share the reply names, held by the maker, and the error stream, which one
 * mutex guards.
 */
#include "adapters/session_listener.h"

#include <functional>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <utility>

#include "adapters/adapter_log.h"
#include "common/number_text.h"

namespace korvan {
namespace {

constexpr std::string_view kLoopback = "127.0.0.1";

// Splits "ADDR:PORT" or "[IPV6]:PORT" into its address and port texts.
bool splitAddress(std::string_view text, std::string_view& address,
                  std::string_view& port) {
  // Brackets are looked for first, since an IPv6 address has colons of its own: "[::1]:8000" gives
  // "::1" and "8000".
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
  // A colon left in the address means IPv6 without brackets, where the last colon may belong to
  // the address: "::1" would split into ":" and "1", so it is refused.
  return address.find(':') == std::string_view::npos;
}

// The options that mean something with --listen alone.
constexpr const char* kListenOnly[] = {"max", "per-address", "longest"};

// The value of a number option from least to most, else byDefault; nothing,
// with the problem told once, when the value is none of them.
std::optional<std::uint64_t> numberOption(const AdapterOptions& options,
                                          const char* name, std::uint64_t least,
                                          std::uint64_t most,
                                          std::uint64_t byDefault,
                                          std::string_view what,
                                          Text& problem) {
  std::optional<Text> value = optionValue(options, name);
  if (!value) return byDefault;
  std::optional<std::uint64_t> number =
      wholeNumberFromText(*value, std::to_string(most).size(), least, most);
  // The first problem stays when several options are wrong. The result is still nothing, so a
  // caller must look at problem before it uses the value.
  if (!number && problem.empty()) {
    problem = "--" + Text(name) + " takes " + Text(what) + " from " +
              std::to_string(least) + " to " + std::to_string(most);
  }
  return number;
}

// An output stream that hands each whole line on as soon as it is written.
class LineHandover : public std::streambuf {
 public:
  explicit LineHandover(std::function<void(std::string_view)> handOn)
      : handOn_(std::move(handOn)) {}
  // Hands on a last line that was never ended, with its line feed added. What handOn_ refers to
  // must therefore outlive this buffer.
  ~LineHandover() override {
    if (!line_.empty()) handOn_(line_ + "\n");
  }

 protected:
  // The buffer sets no put area, so each single character written arrives here. An eof carries no
  // character and is answered as success.
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
      return traits_type::not_eof(c);
    }
    line_ += traits_type::to_char_type(c);
    if (line_.back() == '\n') {
      handOn_(line_);
      line_.clear();
    }
    return c;
  }
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    for (std::streamsize i = 0; i < count; ++i) {
      // to_int_type keeps a byte FFh apart from eof; a plain conversion of a signed char would
      // give -1, and the byte would be dropped.
      overflow(traits_type::to_int_type(bytes[i]));
    }
    return count;
  }

 private:
  std::function<void(std::string_view)> handOn_;
  Text line_;
};

// korvan's answerer with platform services of its own.
class OwnPlatformAnswerer : public Answerer {
 public:
  explicit OwnPlatformAnswerer(ReplyNames& names)
      : korvan_(host_.platform(), names) {}
  Answer answer(std::string_view callSign, const Request& request) override {
    return korvan_.answer(callSign, request);
  }

 private:
  // Must stay declared before korvan_: members are initialised in this order, and korvan_ is built
  // from host_.platform().
  HostPlatform host_;
  KorvanAnswerer korvan_;
};

}  // namespace

std::optional<ListeningOptions> listeningOf(AdapterOptions& options,
                                            SessionSettings& settings) {
  std::optional<Text> address = optionValue(options, "listen");
  if (!address) {
    // Without --listen these options are refused rather than silently ignored, and a problem found
    // earlier is kept.
    for (const char* name : kListenOnly) {
      if (optionValue(options, name) && options.problem.empty()) {
        options.problem = "--" + Text(name) + " is taken with --listen only";
      }
    }
    return std::nullopt;
  }
  Text problem;
  std::optional<ListeningOptions> listening =
      readListenAddress(*address, problem);
  std::optional<std::uint64_t> most =
      numberOption(options, "max", 1, kMostSessionsLimit, kMostSessionsAtOnce,
                   "a whole number", problem);
  std::optional<std::uint64_t> fromOneAddress =
      numberOption(options, "per-address", 0, kMostSessionsLimit,
                   kMostFromOneAddress, "a whole number", problem);
  std::optional<std::uint64_t> longest =
      numberOption(options, "longest", 1, kLongestSessionLimit,
                   static_cast<std::uint64_t>(kLongestSession.count()),
                   "whole seconds", problem);
  // Past this check all four optionals hold a value, because whatever leaves one empty also fills
  // problem. The dereferences below depend on that.
  if (!problem.empty()) {
    if (options.problem.empty()) options.problem = problem;
    return std::nullopt;
  }
  listening->most = static_cast<std::size_t>(*most);
  listening->mostFromOneAddress = static_cast<std::size_t>(*fromOneAddress);
  // Copies the idle limit as it stands now, so settings.idle must have its final value before this
  // function is called.
  listening->sendLimit = settings.idle;
  settings.longest = std::chrono::seconds(*longest);
  return listening;
}

StatusOr<AnswererMaker> korvanAnswerers(std::string_view bbsDirectory,
                                        HostAccess& host) {
  Status entered = enterBbsDirectory(bbsDirectory, host);
  if (!entered.isOk()) return entered;
  auto names = std::make_shared<ReplyNames>(host.processNumber());
  // The lambda's copy of the pointer keeps the names alive after this function returns. The
  // answerers get only a reference, so the maker must outlive them.
  return AnswererMaker([names]() -> std::unique_ptr<Answerer> {
    return std::make_unique<OwnPlatformAnswerer>(*names);
  });
}

std::optional<ListeningOptions> readListenAddress(std::string_view text,
                                                  Text& problem) {
  std::string_view address, port;
  std::optional<std::uint64_t> number;
  // An empty address, as in ":8000", is refused here. A bad form, an empty address and a bad port
  // all leave number empty and so share one message.
  if (splitAddress(text, address, port) && !address.empty()) {
    number = wholeNumberFromText(port, 5, 0, 65535);
  }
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
  // Declared outside the try block so that it outlives the server and the handlers that lock it.
  std::mutex errorsInUse;
  auto report = [&](std::string_view text) {
    std::lock_guard<std::mutex> lock(errorsInUse);
    writeLogLine(errors, "korvan-session", "", text);
  };
  try {
    std::unique_ptr<ListeningServer> server = listenForConnections(
        listening, [&](std::string_view line) { report(line); });
    report("listening on port " + std::to_string(server->port()));
    std::string stop =
        server->serve([&](StreamConnection& connection, std::string_view) {
          // Gathers the pieces of a session's output so that the mutex is held for one whole line,
          // not for the whole session. It is declared before sessionErrors, which writes to it and
          // must be destroyed first.
          LineHandover lines([&](std::string_view line) {
            std::lock_guard<std::mutex> lock(errorsInUse);
            errors << line << std::flush;
          });
          std::ostream sessionErrors(&lines);
          // Made inside the handler, so no two sessions use the same answerer or platform
          // services.
          std::unique_ptr<Answerer> answerer = makeAnswerer();
          runSession(connection, *answerer, settings, sessionErrors);
        });
    report("stopped by " + stop);
    return 0;
  } catch (const ListeningFailure& failure) {
    report(failure.what());
    return 1;
  }
}

}  // namespace korvan
