// The FBB test host itself, against Debian's real xfbbd: mail queued
// through its import file comes back from its files, a WP Update bulletin
// becomes white-pages records, a private message to a server runs the
// server, which answers through the import file, and a telnet user gets a
// prompt and a PG program. Skipped where fbb is not installed.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "support/fbb_host.h"
#include "support/temp_dir.h"

namespace korvan::testing {
namespace {

// Runs a real FBB host in a temporary directory and checks what its files and its telnet port give
// back. Most tests begin with startHost, then queue mail or log in, and wait for the outcome,
// because the host is a process of its own and works at its own pace. The port test builds the
// host itself, so that it can act between construction and start. The last test reads the kernel's
// socket tables instead of asking the host. The fixture holds the directory and the host for the
// length of one test.
class FbbHostTest : public ::testing::Test {
 protected:
  // A skip raised here keeps the test body from running, so no test reaches startHost without fbb.
  void SetUp() override {
    if (!FbbHost::installed()) {
      GTEST_SKIP() << "Debian's fbb is not installed (" << FbbHost::kProgram
                   << ")";
    }
  }

  // A host with the given options, started; the test fails when it does
  // not start.
  FbbHost& startHost(FbbOptions options = {}) {
    host_ = std::make_unique<FbbHost>(temp_.path() / "fbb", std::move(options));
    // A fatal ASSERT cannot be used in a function that returns a value, so after a failed start
    // the test goes on, with both logs in the failure message.
    EXPECT_TRUE(host_->start()) << host_->initialisationLog() << host_->log();
    return *host_;
  }

  // Declared before host_ and so destroyed after it: the host goes while its directory still
  // exists.
  TempDir temp_;
  std::unique_ptr<FbbHost> host_;
};

// Gives the first entry with exactly this call sign, or null. The pointer leads into the caller's
// vector, so that vector must outlive it unchanged.
const FbbWhitePagesEntry* entryFor(
    const std::vector<FbbWhitePagesEntry>& entries, const std::string& call) {
  auto found = std::find_if(
      entries.begin(), entries.end(),
      [&](const FbbWhitePagesEntry& entry) { return entry.callSign == call; });
  return found == entries.end() ? nullptr : &*found;
}

TEST_F(FbbHostTest, WhitePagesUpdateBulletinBecomesRecords) {
  FbbHost& host = startHost();
  ASSERT_TRUE(host.queueMail(
      "SB WP @ WW < Q8BBS\n"
      "WP Update\n"
      "R:231224/1005Z 1235@Q9BBS.#23.GBR.EU\n"
      "On 231224 Q1AAA/U @ Q2BBS.#23.GBR.EU zip 11111 Alice Alicetown\n"
      "On 231220 Q1BBB/G @ Q3BBS.#23.GBR.EU zip ? Bob ?\n"
      "/EX\n"));
  ASSERT_TRUE(host.importNow()) << host.log();
  // Q9BBS stands only in the R: line, so this also waits for a record made from the routing
  // header.
  ASSERT_TRUE(host.waitForWhitePages({"Q1AAA", "Q1BBB", "Q9BBS"}))
      << host.log();

  std::uintmax_t size = std::filesystem::file_size(host.whitePagesFile());
  // The size must be a multiple of 202: 606 bytes pass, 700 leave 94. An empty file would pass
  // too; the lookups below rule that out.
  EXPECT_EQ(size % 202, 0u) << size;
  std::vector<FbbWhitePagesEntry> entries = host.whitePages();
  const FbbWhitePagesEntry* alice = entryFor(entries, "Q1AAA");
  ASSERT_NE(alice, nullptr);
  EXPECT_EQ(alice->name, "Alice");
  EXPECT_EQ(alice->homeBbs, "Q2BBS.#23.GBR.EU");
  EXPECT_EQ(alice->zip, "11111");
  EXPECT_EQ(alice->qth, "Alicetown");
  EXPECT_EQ(alice->date, 1703376000);  // 2023-12-24 00:00 UTC
  const FbbWhitePagesEntry* bob = entryFor(entries, "Q1BBB");
  ASSERT_NE(bob, nullptr);
  EXPECT_EQ(bob->name, "Bob");
  EXPECT_EQ(bob->homeBbs, "Q3BBS.#23.GBR.EU");
  EXPECT_EQ(bob->zip, "");  // "?" is stored empty
  EXPECT_EQ(bob->qth, "");
  // 345600 seconds, four days, before Alice's date: each record takes the day of its own "On"
  // line, not the 231224 of the R: line they share.
  EXPECT_EQ(bob->date, 1703030400);  // 2023-12-20

  std::vector<FbbMessage> bulletins = host.messagesTo("WP");
  ASSERT_EQ(bulletins.size(), 1u);
  EXPECT_EQ(bulletins[0].type, 'B');
  EXPECT_EQ(bulletins[0].from, "Q8BBS");
  EXPECT_EQ(bulletins[0].route, "WW");
  EXPECT_EQ(bulletins[0].title, "WP Update");
  // FBB keeps the R: line in the text; the other lines follow it.
  const std::string stored =
      "R:231224/1005Z 1235@Q9BBS.#23.GBR.EU\r\n"
      "On 231224 Q1AAA/U @ Q2BBS.#23.GBR.EU zip 11111 Alice Alicetown\r\n";
  // Only the beginning is compared. The lines were queued with LF and are expected back with CR
  // LF.
  EXPECT_EQ(bulletins[0].body.substr(0, stored.size()), stored);
}

TEST_F(FbbHostTest, ServerAnswersPrivateMessageThroughImportFile) {
  FbbHost& host =
      startHost({{"server = KORVAN korvan-mail Korvan white pages"},
                 {{"KORVAN_BBS", (temp_.path() / "bbs").string()}}});
  const std::string importFile = host.importFile().string();
  // The script takes the lock by creating this file. Under set -C a ">" fails if the file exists,
  // so the loop tries again every 0.01 seconds; the parentheses keep that failure from ending the
  // whole script. The lock is removed only after the answer is appended.
  const std::string lock = host.importLock().string();
  // The server keeps what FBB gave it and answers under FBB's lock.
  host.writeServer("korvan-mail",
                   "#!/bin/sh\n"
                   "cp \"$1\" request.copy\n"
                   "printf '%s' \"$KORVAN_BBS\" > bbs.copy\n"
                   "until (set -C; : > '" +
                       lock +
                       "') 2>/dev/null; do\n"
                       "  sleep 0.01\n"
                       "done\n"
                       "printf 'SP Q1ABC < KORVAN\\r\\nKorvan: AT U\\r\\n"
                       "first line\\r\\nsecond line\\r\\n/EX\\r\\n' >> '" +
                       importFile +
                       "'\n"
                       "rm -f '" +
                       lock +
                       "'\n"
                       "exit 0\n");
  ASSERT_TRUE(host.queueMail("SP KORVAN < Q1ABC\nAT U\nplease\n/EX\n"));
  ASSERT_TRUE(host.importNow()) << host.log();

  // The answer makes a second trip through the import file, so it is waited for.
  std::vector<FbbMessage> replies = host.waitForMessagesTo("Q1ABC");
  ASSERT_EQ(replies.size(), 1u) << host.log();
  EXPECT_EQ(replies[0].type, 'P');
  EXPECT_EQ(replies[0].from, "KORVAN");
  EXPECT_EQ(replies[0].title, "Korvan: AT U");
  EXPECT_EQ(replies[0].body, "first line\r\nsecond line\r\n");

  // The script writes its copies under relative names, so finding them here also shows which
  // directory the server runs in.
  const std::filesystem::path server = host.serverDirectory();
  EXPECT_EQ(readFile(server / "request.copy"),
            "SP KORVAN < Q1ABC\nAT U\nplease\r\n\n/EX\n");
  EXPECT_EQ(readFile(server / "bbs.copy"), (temp_.path() / "bbs").string());
  // Exit 0 killed the request.
  EXPECT_TRUE(host.messagesTo("KORVAN").empty());
  EXPECT_EQ(host.log().find("SERVER ERROR"), std::string::npos);
}

TEST_F(FbbHostTest, TelnetUserGetsPromptAndPgProgram) {
  FbbHost& host = startHost();
  host.writePg("echoargs",
               "#!/bin/sh\n"
               "echo \"args: $*\"\n"
               "echo second\n"
               "exit 0\n");
  std::string greeting;
  std::unique_ptr<FbbUser> user = host.login("Q1ABC", &greeting);
  ASSERT_NE(user, nullptr) << host.log();
  EXPECT_NE(greeting.find("MYBBS BBS"), std::string::npos) << greeting;

  std::string answer = user->command("PG echoargs AT U");
  // The arguments between these and the user's own words are left open, hence two searches instead
  // of one comparison.
  EXPECT_NE(answer.find("args: Q1ABC-0 0 "), std::string::npos) << answer;
  EXPECT_NE(answer.find(" AT U\r\nsecond\r\n"), std::string::npos) << answer;
  user->bye();
  EXPECT_TRUE(user->session().closed());
  // The user's record is written when the user has gone.
  EXPECT_TRUE(host.waitForWhitePages({"Q1ABC"}));

  ProgramResult stopped = host.stop();
  EXPECT_EQ(stopped.exitCode, 1) << stopped.signal;
  EXPECT_FALSE(host.running());
}

// A listening socket on 127.0.0.1:port, closed when the object goes.
class PortTaker {
 public:
  explicit PortTaker(int port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A failed socket() leaves fd_ at -1, bind then fails and taken() is false. listen is reached
    // only after a successful bind.
    taken_ =
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        listen(fd_, 1) == 0;
  }
  ~PortTaker() { close(fd_); }
  bool taken() const { return taken_; }

 private:
  int fd_;
  bool taken_ = false;
};

TEST_F(FbbHostTest, TelnetPortTakenMeanwhileIsReplaced) {
  host_ = std::make_unique<FbbHost>(temp_.path() / "fbb");
  const int first = host_->telnetPort();
  // The host has chosen its port but not yet bound it. This object holds the port until the test
  // ends, so start() has to settle on another.
  PortTaker other(first);
  ASSERT_TRUE(other.taken());
  ASSERT_TRUE(host_->start()) << host_->log();
  EXPECT_NE(host_->telnetPort(), first);
  std::unique_ptr<FbbUser> user = host_->login("Q1ABC");
  ASSERT_NE(user, nullptr) << host_->log();
  user->bye();
}

// The local addresses (hexadecimal, as /proc/net/tcp writes them) of every
// socket the process listens or binds on.
std::set<std::string> socketAddressesOf(pid_t pid) {
  std::set<std::string> inodes;
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& entry : std::filesystem::directory_iterator(fds)) {
    // A descriptor can close between the listing and this read; the error then gives an empty
    // target, which the prefix test drops.
    std::error_code ignored;
    std::string target = std::filesystem::read_symlink(entry, ignored);
    if (target.rfind("socket:[", 0) == 0) {
      // "socket:[12345]" has 14 characters: 8 are skipped and 14 - 9 = 5 kept, which gives
      // "12345".
      inodes.insert(target.substr(8, target.size() - 9));
    }
  }
  std::set<std::string> addresses;
  for (const char* table :
       {"/proc/net/tcp", "/proc/net/tcp6", "/proc/net/udp", "/proc/net/udp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues, timer, retransmits, uid,
          timeout, inode;
      // The inode is the tenth column; the paired queue and timer values are joined by colons and
      // count as one field each.
      fields >> slot >> local >> remote >> state >> queues >> timer >>
          retransmits >> uid >> timeout >> inode;
      // The state is not looked at, so connected sockets count as well; equal addresses merge in
      // the set.
      if (inodes.contains(inode)) addresses.insert(local);
    }
  }
  return addresses;
}

TEST_F(FbbHostTest, ListensOnlyOnItsLoopbackTelnetPort) {
  FbbHost& host = startHost();
  ASSERT_TRUE(host.running());
  char port[8];
  std::snprintf(port, sizeof port, "%04X", host.telnetPort());
  std::set<std::string> expected = {std::string("0100007F:") + port};
  EXPECT_EQ(socketAddressesOf(host.pid()), expected);
}

}  // namespace
}  // namespace korvan::testing
