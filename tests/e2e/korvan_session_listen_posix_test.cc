// korvan-session --listen where only a POSIX host shows it: the process's
// umask and the modes of the files its sessions make, seen from outside
// while many users are served at once.
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "e2e/listening_sessions.h"

namespace korvan {
namespace {

using testing::AdapterBbs;
using testing::kListenWait;
using testing::TelnetSession;

// The umask of a running process, as /proc shows it: -1 when it does not.
int umaskOf(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Umask:", 0) == 0)
      return std::stoi(line.substr(6), nullptr, 8);
  }
  return -1;
}

// Every file made in a directory while it watches, with the mode it had
// when first seen (a file gone before it is seen is left out).
class NewFileModes {
 public:
  explicit NewFileModes(const std::string& directory)
      : directory_(directory),
        fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
        watch_(inotify_add_watch(fd_, directory.c_str(),
                                 IN_CREATE | IN_MOVED_TO)) {
    thread_ = std::thread([this] { watch(); });
  }
  ~NewFileModes() {
    stop();
    close(fd_);
  }
  bool watching() const { return fd_ >= 0 && watch_ >= 0; }

  // Stops watching; the files seen, each with its mode.
  std::map<std::string, mode_t> stop() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
    return seen_;
  }

 private:
  void watch() {
    alignas(inotify_event) char buffer[64 * 1024];
    while (!done_) {
      pollfd ready{fd_, POLLIN, 0};
      if (poll(&ready, 1, 50) <= 0) continue;
      ssize_t got = read(fd_, buffer, sizeof buffer);
      for (ssize_t at = 0; at < got;) {
        auto* event = reinterpret_cast<inotify_event*>(buffer + at);
        if (event->len > 0) see(event->name);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

  void see(const std::string& name) {
    struct stat info;
    if (lstat((directory_ + "/" + name).c_str(), &info) != 0) return;
    seen_.emplace(name, info.st_mode & 07777);
  }

  std::string directory_;
  int fd_;
  int watch_;
  std::atomic<bool> done_{false};
  std::map<std::string, mode_t> seen_;
  std::thread thread_;
};

class KorvanSessionListenPosixTest : public testing::ListeningSessionsTest {
 protected:
  void SetUp() override { before_ = umask(kSysopsUmask); }
  void TearDown() override {
    testing::ListeningSessionsTest::TearDown();
    umask(before_);
  }

  static constexpr mode_t kSysopsUmask = 027;
  mode_t before_ = 0;
};

// A working copy makes a temporary file beside WPCOPY.DAT on every request,
// and every request a reply file: with 32 users asking at once the process
// keeps the umask it was started with, and no file it makes is open to
// more than the sysop's umask allows, the working copy least of all.
TEST_F(KorvanSessionListenPosixTest, ManyUsersNeverWidenTheModeOfANewFile) {
  bbs_.directory().writeConfiguration(" ", "WP.DAT", "WPCOPY.DAT", "note");
  startServer({"--per-address", "0"});
  ASSERT_EQ(umaskOf(server_->pid()), static_cast<int>(kSysopsUmask));
  NewFileModes modes(bbs_.path());
  ASSERT_TRUE(modes.watching());
  const std::string reply = bbs_.korvanReply("<Q1ABC> *AT U");
  constexpr int kUsers = 32;
  constexpr int kRequests = 25;
  std::vector<std::unique_ptr<TelnetSession>> users;
  for (int i = 0; i < kUsers; ++i) users.push_back(connect("Q1ABC"));
  std::string requests;
  for (int i = 0; i < kRequests; ++i) requests += "AT U\r\n";
  for (auto& user : users) EXPECT_TRUE(user->sendBytes(requests));
  std::vector<int> umasks;
  for (auto& user : users) {
    for (int i = 0; i < kRequests; ++i) {
      ASSERT_EQ(user->readUntil(reply, kListenWait), reply);
    }
    umasks.push_back(umaskOf(server_->pid()));
  }
  std::map<std::string, mode_t> seen = modes.stop();
  EXPECT_EQ(umasks, std::vector<int>(kUsers, kSysopsUmask));
  EXPECT_GT(seen.size(), 1u);
  for (const auto& [name, mode] : seen) {
    EXPECT_EQ(mode & kSysopsUmask, 0u) << name << " " << std::oct << mode;
  }
  struct stat copy;
  ASSERT_EQ(stat(bbs_.directory().file("WPCOPY.DAT").c_str(), &copy), 0);
  EXPECT_EQ(copy.st_mode & 07777, 0666u & ~kSysopsUmask);
}

// The threads and open descriptors of a running process, as /proc shows
// them.
struct ProcessCounts {
  int threads = -1;
  long descriptors = -1;
  bool operator==(const ProcessCounts&) const = default;
};

ProcessCounts countsOf(int pid) {
  ProcessCounts counts;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Threads:", 0) == 0)
      counts.threads = std::stoi(line.substr(8));
  }
  std::error_code error;
  counts.descriptors =
      std::distance(std::filesystem::directory_iterator(
                        "/proc/" + std::to_string(pid) + "/fd", error),
                    std::filesystem::directory_iterator());
  return counts;
}

// Five letters of a call sign for user n: Q, a digit, then three letters.
std::string callOfUser(int n) {
  std::string call = "Q" + std::to_string(1 + n % 9) + "A";
  n /= 9;
  call += static_cast<char>('A' + n % 26);
  call += static_cast<char>('A' + n / 26 % 26);
  return call;
}

// Thousands of connections from 16 users at once, some of whom drop the
// connection without a word or in the middle of a reply: every reply that
// is read is the one korvan writes for its own user, and once they have
// all gone the process has the threads and descriptors it had before.
TEST_F(KorvanSessionListenPosixTest, ThousandsOfConnectionsLeaveNothingBehind) {
  startServer({"--per-address", "0"});
  const long descriptorsAtStart = countsOf(server_->pid()).descriptors;
  // No user's call sign, and none the white pages hold.
  const std::string model = "Q9ZZZ";
  const std::string modelReply = bbs_.korvanReply("<" + model + "> *AT U");
  // The counts once the process has served one session and closed its
  // connection (a sanitizer's runtime starts a thread of its own by then).
  std::unique_ptr<TelnetSession> first = connect(model);
  expectReply(*first, "AT U\r\n", modelReply);
  EXPECT_TRUE(first->sendBytes("B\r\n"));
  EXPECT_EQ(first->readUntilClosed(kListenWait), "");
  first.reset();
  // The listening thread joins a session's thread and closes its connection
  // when it looks around next: wait until it has, with a guard.
  auto settled = [&](auto done) {
    auto until = std::chrono::steady_clock::now() + kListenWait;
    ProcessCounts counts = countsOf(server_->pid());
    while (!done(counts) && std::chrono::steady_clock::now() < until) {
      std::this_thread::yield();
      counts = countsOf(server_->pid());
    }
    return counts;
  };
  const ProcessCounts before = settled([&](const ProcessCounts& counts) {
    return counts.descriptors == descriptorsAtStart;
  });
  ASSERT_GT(before.threads, 0);
  ASSERT_NE(modelReply.find(model + ", Korvan Found"), std::string::npos);
  auto replyFor = [&](const std::string& call) {
    std::string reply = modelReply;
    for (std::size_t at = 0; (at = reply.find(model, at)) != std::string::npos;
         at += call.size()) {
      reply.replace(at, model.size(), call);
    }
    return reply;
  };
  constexpr int kUsers = 16;
  constexpr int kConnectionsEach = 125;
  std::atomic<int> wrong{0};
  std::atomic<int> answered{0};
  std::vector<std::thread> users;
  for (int u = 0; u < kUsers; ++u) {
    users.emplace_back([&, u] {
      for (int c = 0; c < kConnectionsEach; ++c) {
        int n = u * kConnectionsEach + c;
        std::string call = callOfUser(n);
        TelnetSession user(port_, kListenWait);
        if (!user.connected()) {
          ++wrong;
          continue;
        }
        if (n % 20 == 0) continue;  // gone before the call line
        user.sendBytes(call + "\r\nAT U\r\n");
        if (n % 10 == 5) continue;  // gone while the reply is made
        std::string expected = hintLine() + replyFor(call);
        if (user.readUntil(expected, kListenWait) != expected) ++wrong;
        ++answered;
        user.sendBytes("B\r\n");
        if (user.readUntilClosed(kListenWait) != "" || !user.closed()) {
          ++wrong;
        }
      }
    });
  }
  for (std::thread& user : users) user.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(answered, kUsers * kConnectionsEach * 8 / 10);
  ProcessCounts after =
      settled([&](const ProcessCounts& counts) { return counts == before; });
  EXPECT_EQ(after.threads, before.threads);
  EXPECT_EQ(after.descriptors, before.descriptors);
  EXPECT_TRUE(server_->running());
  EXPECT_EQ(bbs_.files(), AdapterBbs::kFiles());
}

}  // namespace
}  // namespace korvan
