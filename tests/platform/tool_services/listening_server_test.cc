// The listening server's loop over a listening socket of the test's own:
// peers of any address come when the test hands them over, each served
// connection lasts until the server hangs it up or the test ends it, the
// threads are started through a double that can fail, and the clock is the
// test's.
#include "platform/tool_services/listening_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/tool_services/listening_socket.h"

namespace korvan {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kGuard = 20s;

// What the test and the server's threads share, under one lock.
struct Scene {
  std::mutex lock;
  std::condition_variable changed;
  std::deque<std::string> arriving;  // peers not yet taken
  std::size_t taken = 0;
  bool stop = false;
  std::vector<std::string> log;
  std::multiset<std::string> serving;  // peers whose service runs
  std::set<std::string> ended;         // peers the test ends
  std::vector<std::string> closed;     // peers whose connection went

  template <typename Condition>
  bool waitFor(Condition condition) {
    std::unique_lock<std::mutex> held(lock);
    return changed.wait_for(held, kGuard, condition);
  }
  void change(const std::function<void()>& what) {
    {
      std::lock_guard<std::mutex> held(lock);
      what();
    }
    changed.notify_all();
  }
};

class FakeConnection : public SocketConnection {
 public:
  FakeConnection(Scene& scene, std::string peer)
      : scene_(scene), peer_(std::move(peer)) {}
  ~FakeConnection() override {
    scene_.change([&] { scene_.closed.push_back(peer_); });
  }
  const std::string& peer() const override { return peer_; }
  void hangUp() override {
    scene_.change([&] { hungUp_ = true; });
  }
  // Nothing comes; the end once the server hangs up or the test ends it.
  Arrival receive(std::chrono::milliseconds, Text&) override {
    std::unique_lock<std::mutex> held(scene_.lock);
    scene_.changed.wait(
        held, [&] { return hungUp_ || scene_.ended.contains(peer_); });
    return Arrival::kEnd;
  }
  bool send(std::string_view) override { return true; }

 private:
  Scene& scene_;
  std::string peer_;
  bool hungUp_ = false;
};

class FakeListeningSocket : public ListeningSocket {
 public:
  explicit FakeListeningSocket(Scene& scene) : scene_(scene) {}
  std::uint16_t port() const override { return 8011; }
  std::unique_ptr<SocketConnection> take(
      std::chrono::milliseconds wait) override {
    std::unique_lock<std::mutex> held(scene_.lock);
    if (!scene_.changed.wait_for(held, wait,
                                 [&] { return !scene_.arriving.empty(); })) {
      return nullptr;
    }
    std::string peer = scene_.arriving.front();
    scene_.arriving.pop_front();
    ++scene_.taken;
    scene_.changed.notify_all();
    return std::make_unique<FakeConnection>(scene_, peer);
  }
  std::optional<std::string> stopRequest() override {
    std::lock_guard<std::mutex> held(scene_.lock);
    if (!scene_.stop) return std::nullopt;
    return "SIGTERM";
  }

 private:
  Scene& scene_;
};

class ListeningServerTest : public ::testing::Test {
 protected:
  ~ListeningServerTest() override {
    stop();
    if (serving_.joinable()) serving_.join();
  }

  // Serves in the background: each connection's service waits for its end.
  void serve(const ListeningOptions& options, ThreadStart start = startThread) {
    server_ = serverOn(
        std::make_unique<FakeListeningSocket>(scene_), options,
        [this](std::string_view line) {
          scene_.change([&] { scene_.log.emplace_back(line); });
        },
        std::move(start), [this] { return Clock::time_point(now_.load()); });
    serving_ = std::thread([this] {
      stopName_ = server_->serve(
          [this](StreamConnection& connection, std::string_view peer) {
            scene_.change([&] { scene_.serving.emplace(peer); });
            Text bytes;
            connection.receive(kGuard, bytes);
            scene_.change([&] { scene_.serving.erase(std::string(peer)); });
          });
    });
  }

  // Hands the peers over and waits until the server has taken them all.
  void arrive(const std::vector<std::string>& peers) {
    std::size_t until = 0;
    scene_.change([&] {
      scene_.arriving.insert(scene_.arriving.end(), peers.begin(), peers.end());
      until = scene_.taken + scene_.arriving.size();
    });
    ASSERT_TRUE(scene_.waitFor([&] { return scene_.taken == until; }));
  }

  bool waitForServing(std::size_t count) {
    return scene_.waitFor([&] { return scene_.serving.size() == count; });
  }
  bool waitForLog(std::size_t lines) {
    return scene_.waitFor([&] { return scene_.log.size() >= lines; });
  }

  void stop() {
    scene_.change([&] { scene_.stop = true; });
  }
  std::string stopped() {
    stop();
    serving_.join();
    return stopName_;
  }

  Scene scene_;
  std::atomic<Clock::duration> now_{Clock::duration::zero()};
  std::unique_ptr<ListeningServer> server_;
  std::thread serving_;
  std::string stopName_;
};

TEST_F(ListeningServerTest, OneAddressGetsItsShareAndTheOthersTheRest) {
  serve({.most = 5, .mostFromOneAddress = 2});
  // Apart by more than the time between refusal lines, so each is told.
  arrive({"192.0.2.1:1001", "192.0.2.1:1002", "192.0.2.1:1003"});
  ASSERT_TRUE(waitForLog(1));
  now_ = now_.load() + kRefusalsToldEvery;
  arrive({"[2001:db8::1]:1001", "[2001:db8::1]:1002", "[2001:db8::1]:1003",
          "192.0.2.2:1001", "192.0.2.3:1001"});
  ASSERT_TRUE(waitForServing(5));
  ASSERT_TRUE(waitForLog(3));
  EXPECT_EQ(scene_.serving,
            (std::multiset<std::string>{
                "192.0.2.1:1001", "192.0.2.1:1002", "[2001:db8::1]:1001",
                "[2001:db8::1]:1002", "192.0.2.2:1001"}));
  EXPECT_EQ(scene_.log,
            (std::vector<std::string>{
                "a connection from 192.0.2.1:1003 is closed: 2 connections "
                "from 192.0.2.1 are served already",
                "a connection from [2001:db8::1]:1003 is closed: 2 "
                "connections from [2001:db8::1] are served already",
                "a connection from 192.0.2.3:1001 is closed: 5 connections "
                "are served already"}));
  // Once one of an address's sessions ends, the address has room again.
  scene_.change([&] { scene_.ended.insert("192.0.2.1:1001"); });
  ASSERT_TRUE(scene_.waitFor([&] {
    return std::count(scene_.closed.begin(), scene_.closed.end(),
                      "192.0.2.1:1001") == 1;
  }));
  arrive({"192.0.2.1:1004"});
  ASSERT_TRUE(waitForServing(5));
  EXPECT_TRUE(scene_.serving.contains("192.0.2.1:1004"));
  EXPECT_EQ(stopped(), "SIGTERM");
  EXPECT_TRUE(scene_.serving.empty());
}

TEST_F(ListeningServerTest, WithoutALimitPerAddressOneAddressMayTakeAll) {
  serve({.most = 3});
  arrive({"127.0.0.1:1", "127.0.0.1:2", "127.0.0.1:3"});
  EXPECT_TRUE(waitForServing(3));
  EXPECT_TRUE(scene_.log.empty());
}

// The host has no thread to give for the second connection (a process
// limit, say): that one connection is closed and told, and the server goes
// on serving the others and those that come after.
TEST_F(ListeningServerTest, AConnectionWithoutAThreadIsClosedAndServingGoesOn) {
  auto starts = std::make_shared<int>(0);
  serve({.most = 8}, [starts](std::function<void()> work) {
    if (++*starts == 2) {
      throw std::system_error(
          std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    return std::thread(std::move(work));
  });
  arrive({"192.0.2.1:1", "192.0.2.1:2", "192.0.2.1:3"});
  ASSERT_TRUE(waitForServing(2));
  ASSERT_TRUE(waitForLog(1));
  ASSERT_TRUE(scene_.waitFor([&] { return !scene_.closed.empty(); }));
  EXPECT_EQ(scene_.serving,
            (std::multiset<std::string>{"192.0.2.1:1", "192.0.2.1:3"}));
  EXPECT_EQ(scene_.closed, std::vector<std::string>{"192.0.2.1:2"});
  ASSERT_EQ(scene_.log.size(), 1u);
  EXPECT_EQ(scene_.log[0].rfind("a connection from 192.0.2.1:2 is closed: no "
                                "thread to serve it (",
                                0),
            0u)
      << scene_.log[0];
  EXPECT_EQ(stopped(), "SIGTERM");
}

// A flood of connections while every slot is taken writes a line now and
// then, not a line each: the first at once, then the count of those since.
TEST_F(ListeningServerTest, RefusalsAreToldAtABoundedRateWithTheirCount) {
  serve({.most = 1});
  arrive({"192.0.2.9:9"});
  ASSERT_TRUE(waitForServing(1));
  auto flood = [](int from, int count) {
    std::vector<std::string> peers;
    for (int i = from; i < from + count; ++i) {
      peers.push_back("192.0.2.1:" + std::to_string(i));
    }
    return peers;
  };
  const std::string full = " is closed: 1 connections are served already";
  arrive(flood(1, 1000));
  ASSERT_TRUE(waitForLog(1));
  EXPECT_EQ(scene_.log,
            std::vector<std::string>{"a connection from 192.0.2.1:1" + full});
  now_ = now_.load() + kRefusalsToldEvery - 1ms;
  arrive(flood(1001, 1));
  now_ = now_.load() + 1ms;
  ASSERT_TRUE(waitForLog(2));
  EXPECT_EQ(scene_.log[1],
            "1000 more connections closed since, the last: a connection "
            "from 192.0.2.1:1001" +
                full);
  // A while later the next is told at once again; those after it wait for
  // the count, which the stop tells.
  now_ = now_.load() + kRefusalsToldEvery;
  arrive(flood(2001, 3));
  ASSERT_TRUE(waitForLog(3));
  EXPECT_EQ(scene_.log[2], "a connection from 192.0.2.1:2001" + full);
  EXPECT_EQ(stopped(), "SIGTERM");
  EXPECT_EQ(scene_.log,
            (std::vector<std::string>{
                scene_.log[0], scene_.log[1], scene_.log[2],
                "2 more connections closed since, the last: a connection "
                "from 192.0.2.1:2003" +
                    full}));
}

}  // namespace
}  // namespace korvan
