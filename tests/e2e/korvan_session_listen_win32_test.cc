// korvan-session --listen on Windows, as BPQ32 uses it: the program
// listens on a loopback port the system picks (it tells which on standard
// error) and serves each TCP connection as one session, beside the others.
// Each reply must be the reply file korvan.exe writes for the same request.
// The program is ended at once by its process handle: a test program has no
// console to send it Ctrl-C through.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>
//
#include <windows.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "adapters/request_words.h"
#include "e2e/adapter_bbs.h"
#include "support/background_program.h"

namespace korvan {
namespace {

using namespace std::chrono_literals;
using testing::AdapterBbs;
using testing::BackgroundProgram;
using testing::builtProgram;

// Bounds a single readUntil or readUntilClosed, not a whole test: both set a new deadline of 20
// seconds when they are called.
constexpr auto kWait = 20s;
constexpr std::string_view kListening = "korvan-session: listening on port ";
// Serves twice: as the greeting after the call-sign line, and as the answer to a line that is no
// request, such as "list all".
const std::string kHintLine = hintText(Conversation::kYes) + "\r\n";

// A user's TCP connection to 127.0.0.1:port.
class TcpUser {
 public:
  // Winsock must already be started, which SetUp does. A failed connect throws nothing; it shows
  // in connected().
  explicit TcpUser(int port) {
    socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(socket_, reinterpret_cast<sockaddr*>(&address),
                sizeof address) != 0) {
      closesocket(socket_);
      // Keeps the destructor from closing the same handle a second time.
      socket_ = INVALID_SOCKET;
    }
  }
  ~TcpUser() {
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
  }
  // A copy would share the handle, and both destructors would close it.
  TcpUser(const TcpUser&) = delete;
  TcpUser& operator=(const TcpUser&) = delete;

  bool connected() const { return socket_ != INVALID_SOCKET; }
  // Set by receive() when the connection has ended, never by a timeout. Tests ask it after
  // readUntilClosed, which returns in both cases.
  bool closed() const { return closed_; }

  bool sendBytes(std::string_view bytes) {
    // send may take just part of the bytes, so the loop goes on with the rest.
    while (!bytes.empty()) {
      int put = send(socket_, bytes.data(), static_cast<int>(bytes.size()), 0);
      if (put <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
  }

  // What came up to and with text; empty, with it kept, when the connection
  // closed or the time passed first.
  std::string readUntil(std::string_view text) {
    // Fixed once for the whole call, so a server that sends a few bytes at a time cannot stretch
    // the wait.
    auto deadline = std::chrono::steady_clock::now() + kWait;
    std::size_t at;
    // Searches all that is held after each chunk, so a text split between two chunks is still
    // found.
    while ((at = pending_.find(text)) == std::string::npos) {
      if (!receive(deadline)) return "";
    }
    std::string taken = pending_.substr(0, at + text.size());
    // Bytes after the text stay for the next read: with "ab\r\ncd" held and "\r\n" sought,
    // "ab\r\n" is returned and "cd" kept.
    pending_.erase(0, at + text.size());
    return taken;
  }

  // Everything until the connection closes or the time passes.
  std::string readUntilClosed() {
    auto deadline = std::chrono::steady_clock::now() + kWait;
    while (receive(deadline)) {
    }
    std::string taken;
    // The swap leaves pending_ empty, so a later read does not return these bytes again.
    taken.swap(pending_);
    return taken;
  }
  const std::string& pending() const { return pending_; }

 private:
  bool receive(std::chrono::steady_clock::time_point deadline) {
    if (closed_) return false;
    // The cast drops fractions, so less than one millisecond left counts as time run out.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket_, &readable);
    // Splits the time into seconds and microseconds: 1500 ms become 1 s and 500000 us.
    timeval wait{static_cast<long>(left.count() / 1000),
                 static_cast<long>(left.count() % 1000 * 1000)};
    // Winsock ignores the first argument. A timeout or an error ends the read here without marking
    // the connection closed.
    if (select(0, &readable, nullptr, nullptr, &wait) <= 0) return false;
    char chunk[4096];
    int got = recv(socket_, chunk, sizeof chunk, 0);
    // Zero is an orderly close and a negative value an error such as a reset; both count as
    // closed.
    if (got <= 0) {
      closed_ = true;
      return false;
    }
    pending_.append(chunk, static_cast<std::size_t>(got));
    return true;
  }

  SOCKET socket_ = INVALID_SOCKET;
  bool closed_ = false;
  std::string pending_;
};

class KorvanSessionListenWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  }

  void TearDown() override {
    // Null when a test stopped before startServer made the program.
    if (server_) {
      server_->signal(SIGTERM);
      server_->wait();
    }
    WSACleanup();
  }

  void startServer(const std::vector<std::string>& more = {}) {
    std::vector<std::string> arguments = {"--listen", "127.0.0.1:0", "--bbs",
                                          bbs_.path()};
    arguments.insert(arguments.end(), more.begin(), more.end());
    server_ = std::make_unique<BackgroundProgram>(
        builtProgram("korvan-session"), arguments, bbs_.directory().options());
    // Waits for the line end, so the port number is not read while half written.
    ASSERT_TRUE(server_->waitForError("\n")) << server_->standardError();
    std::string told = server_->standardError();
    // Searching backwards from position 0 can match at the start alone, which makes this a prefix
    // test.
    ASSERT_EQ(told.rfind(kListening, 0), 0u) << told;
    port_ = std::stoi(told.substr(kListening.size()));
  }

  // Takes the greeting out of the stream, so the next bytes read belong to the first request.
  std::unique_ptr<TcpUser> connectUser(const std::string& callLine) {
    auto user = std::make_unique<TcpUser>(port_);
    EXPECT_TRUE(user->connected());
    EXPECT_TRUE(user->sendBytes(callLine + "\r\n"));
    EXPECT_EQ(user->readUntil(kHintLine), kHintLine);
    return user;
  }

  // readUntil returns whatever stands before the reply too, so the comparison also fails on extra
  // bytes in front of it.
  void expectReply(TcpUser& user, const std::string& bytes,
                   const std::string& reply) {
    EXPECT_TRUE(user.sendBytes(bytes));
    EXPECT_EQ(user.readUntil(reply), reply) << user.pending();
  }

  // Declared before server_, so the directory outlives the object that runs the program in it.
  AdapterBbs bbs_;
  std::unique_ptr<BackgroundProgram> server_;
  int port_ = 0;
};

TEST_F(KorvanSessionListenWin32Test, ATcpUserGetsKorvansRepliesByteForByte) {
  startServer();
  std::unique_ptr<TcpUser> user = connectUser("Q1ABC-7");
  // The expected reply is an argument, so korvan has finished before the session is sent the
  // request. The SSID "-7" is not part of the call sign korvan gets.
  expectReply(*user, "AT U\r\n", bbs_.korvanReply("<Q1ABC> *AT U"));
  expectReply(*user, "to\r\n", bbs_.korvanReply("<Q1ABC> *TO"));
  expectReply(*user, "list all\r\n", kHintLine);
  EXPECT_TRUE(user->sendBytes("BYE\r\n"));
  EXPECT_EQ(user->readUntilClosed(), "");
  EXPECT_TRUE(user->closed());
  std::unique_ptr<TcpUser> next = connectUser("Q2ABC");
  expectReply(*next, "AT\r\n", bbs_.korvanReply("<Q2ABC> *AT"));
  // No reply file may be left among the files the directory began with.
  EXPECT_EQ(bbs_.files(), AdapterBbs::kFiles());
}

TEST_F(KorvanSessionListenWin32Test, SixteenUsersAtOnceEachGetTheirOwnReplies) {
  startServer();
  TcpUser silent(port_);  // connected, and never types or reads
  ASSERT_TRUE(silent.connected());
  struct User {
    std::string call;
    std::unique_ptr<TcpUser> session;
  };
  std::vector<User> users;
  for (int i = 0; i < 16; ++i) {
    std::string call = "Q1A" + std::string(1, static_cast<char>('A' + i));
    users.push_back({call, connectUser(call + "-" + std::to_string(i))});
  }
  const char* requests[] = {"AT U", "TO", "AT"};
  // Laid out by request, then by user: 16 replies to "AT U", 16 to "TO", 16 to "AT".
  std::vector<std::string> replies;
  for (const char* request : requests) {
    // korvan.exe's reply for each user, asked before the users ask.
    for (User& user : users) {
      replies.push_back(bbs_.korvanReply("<" + user.call + "> *" + request));
    }
  }
  for (std::size_t i = 0; i < users.size(); ++i) {
    EXPECT_TRUE(
        users[i].session->sendBytes(std::string(requests[i % 3]) + "\r\n"));
  }
  // The last user reads first, though all have asked by now. Testing before the decrement ends the
  // loop at 0 without wrapping the unsigned index.
  for (std::size_t i = users.size(); i-- > 0;) {
    // User 4 asked requests[1], "TO", so the reply is at 1 * 16 + 4 = 20.
    const std::string& reply = replies[(i % 3) * users.size() + i];
    EXPECT_EQ(users[i].session->readUntil(reply), reply)
        << users[i].call << " " << requests[i % 3];
  }
  for (User& user : users) {
    EXPECT_TRUE(user.session->sendBytes("B\r\n"));
    EXPECT_EQ(user.session->readUntilClosed(), "");
  }
  EXPECT_EQ(bbs_.files(), AdapterBbs::kFiles());
}

TEST_F(KorvanSessionListenWin32Test, AConnectionOverMaxIsClosedAndOthersGoOn) {
  startServer({"--max", "2"});
  std::unique_ptr<TcpUser> first = connectUser("Q1ABC");
  std::unique_ptr<TcpUser> second = connectUser("Q2ABC");
  TcpUser third(port_);
  ASSERT_TRUE(third.connected());
  // The server may close before these bytes are taken, so the result is not checked.
  third.sendBytes("Q3ABC\r\nAT\r\n");
  EXPECT_EQ(third.readUntilClosed(), "");
  EXPECT_TRUE(third.closed());
  EXPECT_TRUE(server_->waitForError("is closed: 2 connections are served"))
      << server_->standardError();
  expectReply(*first, "AT\r\n", bbs_.korvanReply("<Q1ABC> *AT"));
  EXPECT_TRUE(second->sendBytes("Q\r\n"));
  // Puts the second user's leaving before the fourth's arrival, which could otherwise still meet
  // the limit of two.
  EXPECT_EQ(second->readUntilClosed(), "");
  std::unique_ptr<TcpUser> fourth = connectUser("Q4ABC");
  expectReply(*fourth, "TO\r\n", bbs_.korvanReply("<Q4ABC> *TO"));
}

}  // namespace
}  // namespace korvan
