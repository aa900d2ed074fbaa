/*
 * Makes two calls to a multiplex place where nobody serves, one with registers only and one with a
 * request and a reply buffer, each through a caller of its own. Both must come back in time with
 * the registers expected of an unanswered call.
 */
#include "support/multiplex_place.h"

#include <gtest/gtest.h>

namespace korvan::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Time a caller may take beyond its deadline before it counts as hanging.
constexpr std::chrono::milliseconds kSlack{700};

}  // namespace

void expectNobodyResident(const std::string& place,
                          std::chrono::milliseconds limit) {
  RegisterSet in{0x9900, 1, 2, 3, 4, 5, 6, 0xFFFF, 7, 8};
  RegisterSet handed = in;
  // FLAGS is the one register expected to differ from what was handed in.
  handed.flags = 0x0FD5;
  {
    std::unique_ptr<Multiplex> multiplex = multiplexCallerAt(place, limit);
    RegisterSet out;
    // Marks that differ from every value in the input, so a short form that overwrote DS or ES
    // would show.
    out.ds = 0x1234;
    out.es = 0x5678;
    auto start = Clock::now();
    multiplex->callInterrupt(in, out);
    EXPECT_LT(Clock::now() - start, limit + kSlack);
    RegisterSet expected = handed;
    expected.ds = 0x1234;
    expected.es = 0x5678;
    EXPECT_EQ(out, expected) << "short form";
  }
  {
    std::unique_ptr<Multiplex> multiplex = multiplexCallerAt(place, limit);
    RegisterSet out;
    in.ax = 0x9901;
    handed.ax = 0x9901;
    const char request[] = {0x03};
    std::string reply(100, ' ');
    auto start = Clock::now();
    multiplex->callInterrupt(in, out, request, reply);
    EXPECT_LT(Clock::now() - start, limit + kSlack);
    EXPECT_EQ(out, handed) << "full form";
    EXPECT_EQ(reply, std::string(100, ' '));
  }
}

}  // namespace korvan::testing
