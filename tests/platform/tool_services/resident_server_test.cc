// The contract of the multiplex caller and the resident server, over
// whichever host's pair the build has: a server on the test's own place
// answers a caller in both forms until asked to stop; a missing server and a
// peer whose answer is malformed both read as nobody resident.
#include "platform/tool_services/resident_server.h"

#include <gtest/gtest.h>

#include <csignal>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/multiplex_format.h"
#include "support/clocked_callbook.h"
#include "support/multiplex_place.h"
#include "support/scripted_multiplex.h"
#include "support/temp_dir.h"

namespace korvan {
namespace {

using testing::askResidentServersToStop;
using testing::expectNobodyResident;
using testing::FixedAnswerPeer;
using testing::multiplexCallerAt;
using testing::newMultiplexPlace;
using testing::ScriptedMultiplex;
using testing::TempDir;

constexpr std::chrono::milliseconds kShortLimit{300};

class ResidentServerTest : public ::testing::Test {
 protected:
  TempDir scratch_;
  std::string place_ = newMultiplexPlace(scratch_.path().string());
};

TEST_F(ResidentServerTest, AnswersACallerInBothFormsUntilAskedToStop) {
  std::unique_ptr<ResidentServer> server = claimResidentServer(
      {.directory = place_, .id = 0x99}, [](std::string_view) {});
  server->open();
  ScriptedMultiplex handler;
  handler.callSignReply = "Q1ABC";
  std::future<std::string> stop = std::async(
      std::launch::async, [&] { return server->serve(handler, [] {}); });
  std::unique_ptr<Multiplex> multiplex =
      multiplexCallerAt(place_, kConversationLimit);
  RegisterSet in;
  in.ax = 0x9900;
  RegisterSet out;
  multiplex->callInterrupt(in, out);
  EXPECT_EQ(out.ax, 0x9901);
  std::vector<char> request(600, ' ');
  request[0] = 0x04;
  std::vector<char> reply(600, ' ');
  in.ax = 0x9902;
  multiplex->callInterrupt(in, out, request, reply);
  EXPECT_EQ(std::string(reply.begin(), reply.begin() + 5), "Q1ABC");
  askResidentServersToStop(SIGTERM);
  EXPECT_EQ(stop.get(), "SIGTERM");
  ASSERT_EQ(handler.calls.size(), 2u);
  EXPECT_FALSE(handler.calls[0].fullForm);
  EXPECT_TRUE(handler.calls[1].fullForm);
}

TEST_F(ResidentServerTest, AMissingServerIsNotResident) {
  expectNobodyResident(place_, kShortLimit);
}

std::vector<std::uint8_t> answerHeader() {
  return *encodeFrame(FrameKind::kAnswer, InterruptForm::kShort, RegisterSet{},
                      {}, {});
}

TEST_F(ResidentServerTest, AMalformedAnswerIsNotResident) {
  std::vector<std::uint8_t> halfHeader = answerHeader();
  halfHeader.resize(kFrameHeaderSize / 2);
  RegisterSet installationCall;
  installationCall.ax = 0x9900;
  struct Case {
    const char* what;
    std::vector<std::uint8_t> answer;
  } cases[] = {
      {"half a header", halfHeader},
      {"garbage", std::vector<std::uint8_t>(kFrameHeaderSize, 'G')},
      {"a call frame back",
       *encodeFrame(FrameKind::kCall, InterruptForm::kShort, installationCall,
                    {}, {})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string place = newMultiplexPlace(scratch_.path().string());
    FixedAnswerPeer peer(place, 0x99, c.answer);
    expectNobodyResident(place, kShortLimit);
  }
}

// A conversation's calls share one deadline, the limit after its first call;
// the next conversation has the whole limit again, however late it comes.
TEST(MultiplexCallerTest, EachConversationHasTheLimitOfItsOwn) {
  constexpr std::chrono::milliseconds kLimit(1000);
  testing::ClockedCallbook callbook(kLimit);
  RegisterSet in;
  in.ax = 0x9900;
  auto answered = [&] {
    RegisterSet out;
    callbook.callInterrupt(in, out);
    return out.ax == 0x9901;
  };
  for (int conversation = 0; conversation < 3; ++conversation) {
    SCOPED_TRACE(conversation);
    callbook.startConversation();
    EXPECT_TRUE(answered());
    callbook.pass(kLimit - std::chrono::milliseconds(1));
    EXPECT_TRUE(answered());
    callbook.pass(std::chrono::milliseconds(1));
    EXPECT_FALSE(answered());
    callbook.pass(kLimit);
  }
}

}  // namespace
}  // namespace korvan
