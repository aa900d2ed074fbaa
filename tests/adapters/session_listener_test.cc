/*
 * Checks how the command line becomes the settings for listening. One part reads the address and
 * port from a single text, the other takes whole argument lists through the option reader and then
 * listeningOf, which yields nothing when the program is not to listen. A missing result has two
 * meanings, told apart by the problem text: empty when listening was not asked for, filled when an
 * option was refused. The limits for sessions come back partly in the listening options and partly
 * in the session settings passed in.
 */
#include "adapters/session_listener.h"

#include <gtest/gtest.h>

#include "adapters/adapter_program.h"

namespace korvan {
namespace {

using namespace std::chrono_literals;

TEST(SessionListenerTest, ListenAddressesGiveTheAddressAndPort) {
  struct Case {
    std::string_view text;
    std::optional<std::pair<std::string, int>> listening;
  } cases[] = {
      {"8011", {{"127.0.0.1", 8011}}},
      {"0", {{"127.0.0.1", 0}}},
      {"0.0.0.0:23", {{"0.0.0.0", 23}}},
      {"192.0.2.7:65535", {{"192.0.2.7", 65535}}},
      {"[::1]:8011", {{"::1", 8011}}},
      {"[::]:8011", {{"::", 8011}}},
      // The address is the platform's to judge; the port is read here.
      {"bpq:8011", {{"bpq", 8011}}},
      {"65536", std::nullopt},
      {"127.0.0.1:", std::nullopt},
      {":8011", std::nullopt},
      {"::1:8011", std::nullopt},
      {"[::1]8011", std::nullopt},
      {"[]:8011", std::nullopt},
      {"127.0.0.1:80x", std::nullopt},
      {"127.0.0.1:-1", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Text problem;
    std::optional<ListeningOptions> read = readListenAddress(c.text, problem);
    // ASSERT ends the whole test on a mismatch, so the lines below can use both optionals once
    // read is known to hold a value.
    ASSERT_EQ(read.has_value(), c.listening.has_value());
    if (!read) {
      EXPECT_EQ(problem,
                "--listen takes PORT, ADDR:PORT or [IPV6]:PORT (port 0 to "
                "65535)");
      continue;
    }
    EXPECT_EQ(read->address, c.listening->first);
    EXPECT_EQ(read->port, c.listening->second);
    // The problem is left untouched on success, so a caller may test it for being empty.
    EXPECT_EQ(problem, "");
  }
}

TEST(SessionListenerTest, TheLimitsComeWithListen) {
  // The last two members default to the built-in limits, so a row names them only when its
  // arguments change them. A row that sets longest must repeat fromOneAddress, which comes before
  // it. An empty most with an empty problem, as in the last row, means that listening was not
  // asked for.
  struct Case {
    std::vector<std::string_view> arguments;
    std::optional<std::size_t> most;  // nothing: not listening
    std::string_view problem;
    std::size_t fromOneAddress = kMostFromOneAddress;
    std::chrono::seconds longest = kLongestSession;
  } cases[] = {
      {{"--listen", "8011"}, kMostSessionsAtOnce, ""},
      {{"--listen", "8011", "--max", "1"}, 1, ""},
      {{"--listen=8011", "--max=1000"}, 1000, ""},
      {{"--listen", "8011", "--max", "0"},
       std::nullopt,
       "--max takes a whole number from 1 to 1000"},
      {{"--listen", "8011", "--max", "1001"},
       std::nullopt,
       "--max takes a whole number from 1 to 1000"},
      {{"--listen", "8011", "--max", "two"},
       std::nullopt,
       "--max takes a whole number from 1 to 1000"},
      {{"--listen", "8011", "--per-address", "0"}, kMostSessionsAtOnce, "", 0},
      {{"--listen", "8011", "--per-address", "1000"},
       kMostSessionsAtOnce,
       "",
       1000},
      {{"--listen", "8011", "--per-address", "1001"},
       std::nullopt,
       "--per-address takes a whole number from 0 to 1000"},
      {{"--listen", "8011", "--per-address", "-1"},
       std::nullopt,
       "--per-address takes a whole number from 0 to 1000"},
      {{"--listen", "8011", "--longest", "1"},
       kMostSessionsAtOnce,
       "",
       kMostFromOneAddress,
       1s},
      {{"--listen", "8011", "--longest", "604800"},
       kMostSessionsAtOnce,
       "",
       kMostFromOneAddress,
       604800s},
      {{"--listen", "8011", "--longest", "0"},
       std::nullopt,
       "--longest takes whole seconds from 1 to 604800"},
      {{"--listen", "8011", "--longest", "1h"},
       std::nullopt,
       "--longest takes whole seconds from 1 to 604800"},
      {{"--max", "3"}, std::nullopt, "--max is taken with --listen only"},
      {{"--per-address", "3"},
       std::nullopt,
       "--per-address is taken with --listen only"},
      {{"--longest", "3"},
       std::nullopt,
       "--longest is taken with --listen only"},
      {{}, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    AdapterOptions options = readProgramOptions(sessionProgram(), c.arguments);
    SessionSettings settings;
    // Set before listeningOf is called, because the idle limit is also what the listener takes as
    // its limit for sending; 7 seconds is looked for in sendLimit below.
    settings.idle = 7s;
    std::optional<ListeningOptions> listening = listeningOf(options, settings);
    // Looked at only after both steps, so the test does not care which of them refused the option.
    // The limits given without --listen are refused too, not quietly ignored.
    EXPECT_EQ(options.problem, c.problem);
    ASSERT_EQ(listening.has_value(), c.most.has_value());
    if (!listening) {
      EXPECT_FALSE(settings.longest);  // a session under inetd has its unit's
      continue;
    }
    EXPECT_EQ(listening->most, *c.most);
    // 0 is a value of its own here and must come through as 0, not be replaced by the default,
    // while --max refuses 0.
    EXPECT_EQ(listening->mostFromOneAddress, c.fromOneAddress);
    EXPECT_EQ(listening->sendLimit, 7s);
    // The longest session lands in the settings, not in the listening options, and is filled with
    // the default when --longest is not given. The largest value taken, 604800 seconds, is seven
    // days.
    EXPECT_EQ(settings.longest, c.longest);
  }
}

}  // namespace
}  // namespace korvan
