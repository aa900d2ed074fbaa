// The caller's side of the multiplex socket against peers written here: a
// well-behaved one, and peers that stall, hang up, talk nonsense or cannot
// be trusted. Everything short of a good answer must read as nobody
// resident: registers back as handed in, reply buffer untouched, in time.
#include "platform/posix/multiplex_posix.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "callbook/callbook.h"
#include "platform/multiplex_format.h"
#include "platform/posix/system_calls_posix.h"
#include "support/fake_process.h"
#include "support/fault_injection.h"
#include "support/multiplex_place.h"
#include "support/temp_dir.h"

namespace korvan {
namespace {

using namespace std::chrono_literals;
using testing::expectNobodyResident;
using testing::FailCall;
using testing::failCall;
using testing::FakeProcess;
using testing::FaultMaker;
using testing::TempDir;

constexpr std::chrono::milliseconds kShortLimit{300};
// Time a caller may take beyond its deadline before it counts as hanging.
constexpr std::chrono::milliseconds kSlack{700};

using Clock = std::chrono::steady_clock;

// Reads whatever the caller sends until it hangs up, or for five seconds at
// most, so that a stalling peer never outlives its test by long.
void drainUntilHangUp(int fd) {
  char chunk[4096];
  auto until = Clock::now() + 5s;
  while (Clock::now() < until) {
    pollfd entry{fd, POLLIN, 0};
    // A timeout and a failed poll both go back to the clock, so the five seconds are overrun by
    // about one 50 ms wait at most.
    if (poll(&entry, 1, 50) <= 0) continue;
    if (recv(fd, chunk, sizeof chunk, 0) <= 0) return;
  }
}

// One call frame, read whole (blocking, bounded by the caller's deadline).
std::optional<Frame> readCall(int fd) {
  // The header is read first because it tells how long the body is. Both reads share one deadline,
  // and the second starts behind the header so that decodeFrame() gets the whole frame in one
  // piece.
  std::vector<std::uint8_t> bytes(kFrameHeaderSize);
  auto until = Clock::now() + 5s;
  if (!receiveAllBefore(fd, bytes, until)) return std::nullopt;
  std::optional<std::size_t> body = frameBodyLength(bytes, FrameKind::kCall);
  if (!body) return std::nullopt;
  bytes.resize(kFrameHeaderSize + *body);
  if (!receiveAllBefore(fd, std::span(bytes).subspan(kFrameHeaderSize),
                        until)) {
    return std::nullopt;
  }
  return decodeFrame(bytes, FrameKind::kCall);
}

void sendBytes(int fd, std::span<const std::uint8_t> bytes) {
  sendAllBefore(fd, bytes, Clock::now() + 5s);
}

// The answer a resident program would give: AL = 01h, and the reply buffer
// with "ANSWERED" at its start.
std::vector<std::uint8_t> goodAnswer(const Frame& call) {
  // The registers go back as they came except for AL: a call with AX = 9900h is answered with
  // 9901h. A reply buffer shorter than the mark takes only the part that fits, an empty one
  // nothing. A frame that cannot be encoded becomes an empty vector, so no bytes are sent for it.
  RegisterSet out = call.registers;
  out.ax = static_cast<std::uint16_t>((out.ax & 0xFF00) | 0x01);
  std::vector<char> reply = call.reply;
  std::string mark = "ANSWERED";
  std::copy_n(mark.begin(), std::min(mark.size(), reply.size()), reply.begin());
  return encodeFrame(FrameKind::kAnswer, call.form, out, {}, reply)
      .value_or(std::vector<std::uint8_t>{});
}

// Answers one call per connection. Whatever comes after it is read and dropped until the caller
// hangs up, so the peer is not the one to close first.
void answerWell(int fd) {
  if (std::optional<Frame> call = readCall(fd))
    sendBytes(fd, goodAnswer(*call));
  drainUntilHangUp(fd);
}

using Behaviour = std::function<void(int fd)>;

// A listener on a socket path whose thread treats every caller with one
// behaviour. With accepting false it listens but never takes a call.
class FakePeer {
 public:
  // The socket is bound and listening before the constructor returns, so a test can call at once
  // without waiting for the thread. With accepting false the system still queues connections, up
  // to the backlog: the caller gets connected and then hears nothing.
  FakePeer(const std::string& path, Behaviour behaviour, bool accepting = true)
      : behaviour_(std::move(behaviour)) {
    listener_ = UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address = *unixSocketAddress(path);
    if (::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address),
               sizeof address) != 0 ||
        ::listen(listener_.get(), 16) != 0) {
      ADD_FAILURE() << "cannot listen on " << path;
      return;
    }
    if (accepting) thread_ = std::thread([this] { serve(); });
  }
  // The thread uses the members, so it is joined before they go. An idle serve() sees the flag
  // within about 20 ms, but a behaviour already running is finished first, which is why each one
  // has to end by itself.
  ~FakePeer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

 private:
  // Callers are served one after another. The descriptor is closed at the end of each pass, so a
  // behaviour that simply returns hangs up on its caller.
  void serve() {
    while (!stop_) {
      pollfd entry{listener_.get(), POLLIN, 0};
      if (poll(&entry, 1, 20) <= 0) continue;
      UniqueFd caller(::accept4(listener_.get(), nullptr, nullptr,
                                SOCK_CLOEXEC | SOCK_NONBLOCK));
      if (caller.valid()) behaviour_(caller.get());
    }
  }

  Behaviour behaviour_;
  UniqueFd listener_;
  std::atomic<bool> stop_ = false;
  std::thread thread_;
};

std::vector<std::uint8_t> answerHeader(InterruptForm form,
                                       std::uint32_t replyLength) {
  // Encodes an answer with an empty reply and then overwrites its length field, so the header
  // promises replyLength bytes that do not follow.
  std::vector<std::uint8_t> header =
      *encodeFrame(FrameKind::kAnswer, form, RegisterSet{}, {}, {});
  writeUint32(header, kReplyLengthOffset, replyLength);
  return header;
}

// The behaviour may be null when accepting is false, as no thread is started to call it.
struct PeerCase {
  const char* what;
  Behaviour behaviour;
  bool accepting = true;
};

// Each peer breaks one thing and does the rest properly, so that a case tests the check it is
// named for. They echo the call's form where the form is not the fault.
std::vector<PeerCase> faultyPeers() {
  return {
      {"stalls after the call", [](int fd) { drainUntilHangUp(fd); }},
      {"never accepts", nullptr, false},
      {"hangs up at once", [](int) {}},
      {"announces a huge reply",
       [](int fd) {
         std::optional<Frame> call = readCall(fd);
         sendBytes(fd, answerHeader(call ? call->form : InterruptForm::kFull,
                                    0xFFFFFFF0u));
         drainUntilHangUp(fd);
       }},
      {"sends half its reply and hangs up",
       [](int fd) {
         std::optional<Frame> call = readCall(fd);
         if (!call) return;
         std::vector<std::uint8_t> answer = goodAnswer(*call);
         // Cuts the body in half, or the header itself when there is no body: a whole header would
         // then be a complete and good answer.
         answer.resize(answer.size() > kFrameHeaderSize
                           ? kFrameHeaderSize +
                                 (answer.size() - kFrameHeaderSize) / 2
                           : kFrameHeaderSize / 2);
         sendBytes(fd, answer);
       }},
      {"answers with a reply of another length",
       [](int fd) {
         std::optional<Frame> call = readCall(fd);
         if (!call) return;
         // A short call is answered in the full form, so that the extra byte has a reply to be in.
         // A full call with a reply buffer of 600 bytes gets 601.
         if (call->form == InterruptForm::kShort)
           call->form = InterruptForm::kFull;
         call->reply.push_back(' ');
         sendBytes(fd, goodAnswer(*call));
         drainUntilHangUp(fd);
       }},
      {"answers in the other form",
       [](int fd) {
         std::optional<Frame> call = readCall(fd);
         if (!call) return;
         call->form = call->form == InterruptForm::kShort
                          ? InterruptForm::kFull
                          : InterruptForm::kShort;
         // Without a reply the length fits a call that had none, so that the form alone is wrong
         // there.
         call->reply.clear();
         sendBytes(fd, goodAnswer(*call));
         drainUntilHangUp(fd);
       }},
      {"answers after the deadline",
       [](int fd) {
         std::optional<Frame> call = readCall(fd);
         // The caller's 300 ms began before its call arrived here, so an answer 500 ms after that
         // is late for certain.
         std::this_thread::sleep_for(kShortLimit + 200ms);
         if (call) sendBytes(fd, goodAnswer(*call));
         drainUntilHangUp(fd);
       }},
  };
}

class MultiplexPosixTest : public ::testing::Test {
 protected:
  std::string socketPath(std::uint8_t id = 0x99) const {
    return multiplexSocketPath(dir_.path().string(), id);
  }
  std::string directory() const { return dir_.path().string(); }

  TempDir dir_;
};

// True only when AX came back as 9901h, which takes an answer from goodAnswer(): a call nobody
// answers leaves 9900h. Each use builds a new caller, so no deadline carries over from an earlier
// check.
bool answersAsResident(const std::string& directory) {
  MultiplexPosix multiplex(directory, kShortLimit);
  RegisterSet in;
  in.ax = 0x9900;
  RegisterSet out;
  multiplex.callInterrupt(in, out);
  return out.ax == 0x9901;
}

TEST_F(MultiplexPosixTest, WellBehavedPeerAnswersBothForms) {
  FakePeer peer(socketPath(), answerWell);
  MultiplexPosix multiplex(directory());
  // All FLAGS bits are set, to show which ones the mask takes out: FFFFh becomes 0FD5h, without
  // bits 1, 3, 5 and 12 to 15.
  RegisterSet in{0x9900, 1, 2, 3, 4, 5, 6, 0xFFFF, 7, 8};
  RegisterSet out;
  out.ds = 0x1234;
  multiplex.callInterrupt(in, out);
  EXPECT_EQ(out.ax, 0x9901);
  EXPECT_EQ(out.bx, 1);
  EXPECT_EQ(out.flags, 0x0FD5) << "FLAGS are handed in through the mask";
  EXPECT_EQ(out.ds, 0x1234) << "the short form leaves DS alone";

  // The request and reply buffer make this the full form, which brings DS and ES back too. Only
  // the first eight of the 600 blanks are overwritten by the mark.
  in.ax = 0x9901;
  const char request[] = {0x04, 0, 0, 0, 0, '?'};
  std::string reply(600, ' ');
  multiplex.callInterrupt(in, out, request, reply);
  EXPECT_EQ(out.ds, 7);
  EXPECT_EQ(out.es, 8);
  EXPECT_EQ(reply.substr(0, 10), "ANSWERED  ");
  EXPECT_EQ(reply.size(), 600u);
}

TEST_F(MultiplexPosixTest, FaultyPeersReadAsNotResident) {
  for (const PeerCase& c : faultyPeers()) {
    SCOPED_TRACE(std::string("peer ") + c.what);
    // The path of the last peer's socket outlives its descriptor, and bind() refuses a path that
    // exists.
    std::filesystem::remove(socketPath());
    FakePeer peer(socketPath(), c.behaviour, c.accepting);
    expectNobodyResident(directory(), kShortLimit);

    FakeProcess process;
    Text name = "Q1ABC";
    MultiplexPosix multiplex(directory(), kShortLimit);
    // The name stays as it was when nobody is resident. A resident program that then falls silent
    // leaves it empty instead, as OneDeadlineCoversTheWholeConversation shows.
    lookUpCallbookName(process, multiplex, name);
    EXPECT_EQ(name, "Q1ABC");
  }
}

TEST_F(MultiplexPosixTest, MissingOrUnusableSocketReadsAsNotResident) {
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> make;
  } cases[] = {
      {"no socket", [](const std::string&) {}},
      {"a regular file",
       [](const std::string& p) { testing::writeFile(p, "x"); }},
      {"a directory",
       [](const std::string& p) { std::filesystem::create_directory(p); }},
      {"a socket nobody listens on",
       [](const std::string& p) {
         // The descriptor is closed on return but the socket's path stays, so a connection to it
         // is refused.
         UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM, 0));
         sockaddr_un address = *unixSocketAddress(p);
         ::bind(fd.get(), reinterpret_cast<sockaddr*>(&address),
                sizeof address);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(socketPath());
    c.make(socketPath());
    expectNobodyResident(directory(), kShortLimit);
  }
}

TEST_F(MultiplexPosixTest, EachCallGoesToTheSocketOfItsMultiplexId) {
  FakePeer peer(socketPath(0xC8), answerWell);
  MultiplexPosix multiplex(directory(), kShortLimit);
  RegisterSet in;
  RegisterSet out;
  in.ax = 0xC800;
  multiplex.callInterrupt(in, out);
  EXPECT_EQ(out.ax, 0xC801);
  in.ax = 0x9900;
  multiplex.callInterrupt(in, out);
  EXPECT_EQ(out.ax, 0x9900) << "nobody listens under 99h";
  EXPECT_EQ(multiplexSocketPath("/d", 0x0A), "/d/mux-0A");
}

TEST_F(MultiplexPosixTest, OneDeadlineCoversTheWholeConversation) {
  // Resident for the installation check, then silent: the two requests
  // share what is left of one second instead of getting a second each.
  FakePeer peer(socketPath(), [](int fd) {
    // The form tells the two steps apart: the installation check comes in the short form and is
    // answered, the lookup requests are only read.
    std::optional<Frame> call = readCall(fd);
    if (call && call->form == InterruptForm::kShort) {
      sendBytes(fd, goodAnswer(*call));
    }
    drainUntilHangUp(fd);
  });
  MultiplexPosix multiplex(directory());
  FakeProcess process;
  Text name = "Q1ABC";
  auto start = Clock::now();
  lookUpCallbookName(process, multiplex, name);
  auto took = Clock::now() - start;
  EXPECT_EQ(name, "") << "resident, but the call-sign reply stayed blank";
  // The lower bound shows that the caller really waited for its answer. The upper one is 1.7 s for
  // a limit of one second, too little for two requests that wait a second each.
  EXPECT_GE(took, 900ms);
  EXPECT_LT(took, kConversationLimit + kSlack);
}

TEST_F(MultiplexPosixTest, UntrustedSocketDirectoryIsRefused) {
  FakePeer peer(socketPath(), answerWell);
  // Shows that the peer answers while the directory is as it was made, so that the refusals below
  // come from the mode alone.
  ASSERT_TRUE(answersAsResident(directory())) << "the peer itself works";
  struct Case {
    const char* what;
    mode_t mode;
  } cases[] = {{"writable by others", 0703},
               {"writable by the group", 0730},
               {"writable by everybody", 0777}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(chmod(directory().c_str(), c.mode), 0);
    EXPECT_FALSE(answersAsResident(directory()));
  }
  // The directory is made good again first, so that the link is the only reason left to refuse.
  // The link lies beside the temporary directory, not in it, and is removed by hand.
  ASSERT_EQ(chmod(directory().c_str(), 0700), 0);

  std::string link = directory() + "-link";
  std::filesystem::create_directory_symlink(directory(), link);
  EXPECT_FALSE(answersAsResident(link)) << "a link to the directory";
  std::filesystem::remove(link);
}

TEST_F(MultiplexPosixTest, DirectoryOfAnotherUserIsRefused) {
  if (!testing::runningAsRoot()) GTEST_SKIP() << "needs root to chown";
  FakePeer peer(socketPath(), answerWell);
  ASSERT_EQ(chown(directory().c_str(), 65534, 65534), 0);
  EXPECT_FALSE(answersAsResident(directory()));
  // Given back to root, the same directory is accepted again: the owner was all that stood in the
  // way.
  ASSERT_EQ(chown(directory().c_str(), 0, 0), 0);
  EXPECT_TRUE(answersAsResident(directory()));
}

TEST_F(MultiplexPosixTest, PeerRunningAsAnotherUserIsRefused) {
  if (!testing::runningAsRoot()) GTEST_SKIP() << "needs root to change user";
  // The child binds as root, then becomes nobody before it listens: the
  // credentials a caller sees are those of the listen.
  UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address = *unixSocketAddress(socketPath());
  ASSERT_EQ(::bind(listener.get(), reinterpret_cast<sockaddr*>(&address),
                   sizeof address),
            0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group has to go first: once the user is no longer root, setgid() to another group is not
    // permitted.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
    if (::listen(listener.get(), 4) != 0) _exit(1);
    for (;;) {
      int fd = ::accept(listener.get(), nullptr, nullptr);
      if (fd < 0) _exit(1);
      answerWell(fd);
      ::close(fd);
    }
  }
  // Wait for the child's listen before calling: a refusal before it would
  // prove nothing.
  bool listening = false;
  auto guard = std::chrono::steady_clock::now() + 20s;
  while (!listening && std::chrono::steady_clock::now() < guard) {
    // Connecting fails until the child listens. A new socket is used for each try, and the one
    // that gets through hangs up at once, which sends the child back to accept().
    UniqueFd probe(::socket(AF_UNIX, SOCK_STREAM, 0));
    listening = ::connect(probe.get(), reinterpret_cast<sockaddr*>(&address),
                          sizeof address) == 0;
    if (!listening) std::this_thread::sleep_for(10ms);
  }
  // Not an ASSERT, which would leave the test here with the child still running: it loops until it
  // is killed below, and waitpid() then reaps it.
  EXPECT_TRUE(listening) << "the child never listened";
  if (listening) {
    EXPECT_FALSE(answersAsResident(directory()));
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

TEST_F(MultiplexPosixTest, FailingSystemCallsReadAsNotResident) {
  FakePeer peer(socketPath(), answerWell);
  struct Case {
    const char* what;
    FaultMaker fault;
  } cases[] = {
      {"no descriptor left", failCall<&SystemCalls::socket>(1, EMFILE)},
      {"peer credentials unavailable",
       failCall<&SystemCalls::getsockopt>(1, ENOPROTOOPT)},
      {"connection reset while reading",
       failCall<&SystemCalls::recv>(1, ECONNRESET)},
      {"sending fails", failCall<&SystemCalls::send>(1, EPIPE)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fault holds until the end of this pass, so it covers the whole check and is gone before
    // the next one is made.
    std::shared_ptr<void> fault = c.fault();
    expectNobodyResident(directory(), kShortLimit);
  }
}

// A wait cut short by a signal is waited again, however often it is cut.
TEST_F(MultiplexPosixTest, InterruptedWaitsAreResumed) {
  FakePeer peer(socketPath(), answerWell);
  for (int interruptions : {1, 3}) {
    SCOPED_TRACE(interruptions);
    // The peer's own loops call poll() directly and so use up none of these failures. That
    // failed() equals the number asked for shows that the caller waited again after each one.
    FailCall<&SystemCalls::poll> interrupted(/*fromUse=*/1, EINTR,
                                             interruptions);
    EXPECT_TRUE(answersAsResident(directory()));
    EXPECT_EQ(interrupted.failed(), interruptions);
  }
}

TEST(MultiplexSocketDirectoryTest, RuntimeDirectoryOrTmpOfTheUser) {
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  // Copied because setenv() and unsetenv() below may invalidate the string getenv() returned.
  std::string savedValue = saved ? saved : "";
  std::string tmp =
      std::string("/tmp/korvan-").append(std::to_string(geteuid()));
  // Only an absolute path is taken from the variable; an empty or relative one counts as unset and
  // gives the directory under /tmp named after the effective user id.
  struct Case {
    const char* value;  // nullptr: unset
    std::string directory;
  } cases[] = {{"/run/user/7", "/run/user/7/korvan"},
               {nullptr, tmp},
               {"", tmp},
               {"relative/dir", tmp}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    if (c.value) {
      setenv("XDG_RUNTIME_DIR", c.value, 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
    EXPECT_EQ(multiplexSocketDirectory(), c.directory);
  }
  // Puts the environment back for the tests that run later in this process. The pointer, not the
  // copy, decides: a variable that was set but empty is set to empty again, not removed.
  if (saved) {
    setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
  } else {
    unsetenv("XDG_RUNTIME_DIR");
  }
}

}  // namespace
}  // namespace korvan
