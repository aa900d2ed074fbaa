// The built korvan-callbook, run as a sysop runs it, answering through the
// real socket: lookups, its start and stop, its refusals, reloads, callers
// that misbehave, and korvan naming the user from it.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "callbook/callbook.h"
#include "common/version.h"
#include "e2e/bbs_directory.h"
#include "platform/multiplex_format.h"
#include "platform/posix/multiplex_posix.h"
#include "support/background_program.h"
#include "support/fake_process.h"
#include "support/program_runner.h"
#include "support/white_pages_fixture.h"

namespace korvan {
namespace {

using namespace std::chrono_literals;
using testing::BackgroundProgram;
using testing::BbsDirectory;
using testing::builtProgram;
using testing::FakeProcess;
using testing::fileExists;
using testing::ProgramResult;
using testing::readFile;
using testing::writeFile;

using Clock = std::chrono::steady_clock;

// The file that SetUp serves, holding four entries and a comment line. Several tests count on that
// 4: the "loaded" message, the refusals that keep "the 4 entries", and the warning for fewer than
// half. The mixed case, the tab, the two-word names and the all-capitals ZORA are there for the
// lookups to normalise.
const std::string kCallbook =
    "# fictional users\n"
    "Q1ABC   Alma\n"
    "q2abc\tJorun Quist\n"
    "Q3ABC   Bartholomew Quill\n"
    "Q9ZZZ   ZORA\n";
// The part of the program's log that startServing takes as the sign that the socket can be called.
const std::string kServing = "serving multiplex id";
// The tests expect six good entries and three malformed lines, numbered 6, 8 and 10, from this
// dump, so a change to the fixture must keep those figures or change the tests with it.
const std::string kEnDat =
    std::string(KORVAN_SOURCE_DIR) + "/tests/resident/data/EN.dat";

// Each test gets its own runtime directory, so the socket it talks to belongs to the program it
// started and not to a callbook that the host may be running. The programs find that directory
// through XDG_RUNTIME_DIR, while lookUp, which runs inside the test process, is given the path
// directly.
class KorvanCallbookTest : public ::testing::Test {
 protected:
  // The environment has to be set here, before a test starts a program, because start() takes
  // dir_.options() at the moment of the launch.
  void SetUp() override {
    runtime_ = dir_.file("run");
    std::filesystem::create_directory(runtime_);
    std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
    writeFile(dir_.file("callbook.txt"), kCallbook);
    dir_.environment["XDG_RUNTIME_DIR"] = runtime_;
  }

  // SetUp leaves this directory out on purpose of the program creating it. A test that needs
  // something odd or left over in its place makes it before the start.
  std::string socketDirectory() const { return runtime_ + "/korvan"; }
  // 99h is the id served when no valid --mux is given, and the id that lookUp asks when SAMAPI is
  // unset.
  std::string socketPath(std::uint8_t id = 0x99) const {
    return multiplexSocketPath(socketDirectory(), id);
  }

  // Returns as soon as the program is launched, without waiting for it to be ready. Runs that are
  // expected to be refused use this one and then wait() for the exit status.
  std::unique_ptr<BackgroundProgram> start(
      const std::vector<std::string>& arguments) {
    return std::make_unique<BackgroundProgram>(builtProgram("korvan-callbook"),
                                               arguments, dir_.options());
  }

  // Waits for the serving message, so that a lookup straight afterwards cannot come before the
  // socket exists. A miss is recorded with EXPECT, since a gtest ASSERT cannot be used in a
  // function that returns a value, and the test goes on with the program as it is.
  std::unique_ptr<BackgroundProgram> startServing(
      const std::vector<std::string>& arguments = {"--db", "callbook.txt"}) {
    std::unique_ptr<BackgroundProgram> program = start(arguments);
    EXPECT_TRUE(program->waitForError(kServing)) << program->standardError();
    return program;
  }

  // Asks as a client in this process. The text starts out as the call sign and the lookup
  // overwrites it, which gives three outcomes to tell apart: a name when the user is known, an
  // empty text when the callbook answers but does not know the user, and the call sign unchanged
  // when nobody answers.
  Text lookUp(const std::string& callSign, const std::string& samapi = "",
              std::chrono::milliseconds limit = kConversationLimit) {
    FakeProcess process;
    // An empty samapi leaves the variable unset rather than set to nothing, so the lookup falls
    // back to the default id.
    if (!samapi.empty()) process.environment["SAMAPI"] = samapi;
    MultiplexPosix multiplex(socketDirectory(), limit);
    Text name = callSign;
    lookUpCallbookName(process, multiplex, name);
    return name;
  }

  BbsDirectory dir_;
  std::string runtime_;
};

// A caller of its own: a blocking socket connected to path.
UniqueFd connectTo(const std::string& path) {
  // Close-on-exec keeps this end out of programs started later. A copy held there would keep the
  // connection open after the test has dropped its own.
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address = *unixSocketAddress(path);
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address),
                sizeof address) != 0) {
    ADD_FAILURE() << "cannot connect to " << path;
  }
  return fd;
}

// Whether the other end closes the connection within the wait, reading and
// dropping whatever comes before.
bool closedWithin(int fd, std::chrono::milliseconds wait) {
  // The wait is cut into polls of 20 ms so that the deadline is looked at regularly. A poll that
  // times out and one that fails both just go round again.
  auto until = Clock::now() + wait;
  char chunk[4096];
  while (Clock::now() < until) {
    pollfd entry{fd, POLLIN, 0};
    if (poll(&entry, 1, 20) <= 0) continue;
    ssize_t got = recv(fd, chunk, sizeof chunk, 0);
    // Zero is an orderly close and a negative result an error such as a reset, which a Unix socket
    // gives when the peer closes with unread bytes. Both mean that the peer has let go of the
    // caller.
    if (got <= 0) return true;
  }
  return false;
}

TEST_F(KorvanCallbookTest, NamesComeThroughTheSocketUntilSigterm) {
  std::unique_ptr<BackgroundProgram> callbook = startServing();
  struct stat info;
  // lstat does not follow links, so a symbolic link in place of the directory would show up here
  // as a link.
  ASSERT_EQ(lstat(socketDirectory().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u) << "the socket directory";
  // When lstat fails, info still holds the mode of the directory from the call above, so 0 is
  // tested instead, which is no socket.
  EXPECT_TRUE(
      S_ISSOCK(lstat(socketPath().c_str(), &info) == 0 ? info.st_mode : 0));
  // Call signs match in either case. A name keeps its first capital only, so "Jorun Quist" gives
  // "Jorun quist", and "Bartholomew Quill" comes back as its first 11 characters, "Bartholomew".
  // An unlisted or empty call sign gives an empty name.
  struct Case {
    const char* callSign;
    const char* name;
  } cases[] = {
      {"Q1ABC", "Alma"},        {"q1abc", "Alma"}, {"Q2ABC", "Jorun quist"},
      {"Q3ABC", "Bartholomew"}, {"Q4ABC", ""},     {"", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.callSign);
    EXPECT_EQ(lookUp(c.callSign), c.name);
  }
  EXPECT_NE(callbook->standardError().find("loaded 4 entries"),
            std::string::npos)
      << callbook->standardError();

  callbook->signal(SIGTERM);
  ProgramResult result = callbook->wait();
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.standardError.find("stopping on SIGTERM"),
            std::string::npos);
  EXPECT_NE(result.standardError.find("stopped"), std::string::npos);
  EXPECT_FALSE(fileExists(socketPath())) << "the socket is removed";
  // The unchanged call sign, as opposed to an empty name, shows that no program answered at all.
  EXPECT_EQ(lookUp("Q1ABC"), "Q1ABC") << "nobody resident any more";
}

TEST_F(KorvanCallbookTest, SigintStopsItToo) {
  std::unique_ptr<BackgroundProgram> callbook = startServing();
  callbook->signal(SIGINT);
  EXPECT_EQ(callbook->wait().exitCode, 0);
  EXPECT_FALSE(fileExists(socketPath()));
}

TEST_F(KorvanCallbookTest, UlsDumpIsServed) {
  std::unique_ptr<BackgroundProgram> callbook =
      startServing({"--format", "uls", "--db", kEnDat});
  EXPECT_EQ(lookUp("Q1AAA"), "Asta");
  EXPECT_EQ(lookUp("Q2CLB"), "Quarry hill");
  EXPECT_EQ(lookUp("q3ccc"), "Cora");
  const std::string& log = callbook->standardError();
  // Each malformed line is reported with the file's name and its line number, and the summary
  // below must count the same three.
  for (const char* line : {"EN.dat:6: ", "EN.dat:8: ", "EN.dat:10: "}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << " in\n" << log;
  }
  EXPECT_NE(log.find("loaded 6 entries"), std::string::npos) << log;
  EXPECT_NE(log.find("3 malformed lines skipped"), std::string::npos) << log;
}

// The server's --mux and the client's SAMAPI are given the same id in different notations: &HC8 is
// 12 * 16 + 8 = 200. 300 does not fit in a byte and "abc" is no number, so both fall back to 99h,
// where a client without SAMAPI finds the program.
TEST_F(KorvanCallbookTest, MuxIdIsReadAsSamapiIsRead) {
  struct Case {
    const char* mux;
    std::uint8_t id;
    const char* samapi;
  } cases[] = {{"&HC8", 0xC8, "200"},
               {"200", 0xC8, "&hc8"},
               {"1", 0x01, "1"},
               {"300", 0x99, ""},
               {"abc", 0x99, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("--mux ") + c.mux);
    std::unique_ptr<BackgroundProgram> callbook =
        startServing({"--mux", c.mux, "--db", "callbook.txt"});
    EXPECT_TRUE(fileExists(socketPath(c.id)));
    EXPECT_EQ(lookUp("Q1ABC", c.samapi), "Alma");
    // The program must be gone before the next round. The first two cases share id C8h, and a
    // second program on an id already served is refused.
    callbook->signal(SIGTERM);
    EXPECT_EQ(callbook->wait().exitCode, 0);
  }
  // The same options once more, written with "=" instead of as separate arguments.
  std::unique_ptr<BackgroundProgram> callbook =
      startServing({"--mux=&HC8", "--db=callbook.txt"});
  EXPECT_EQ(lookUp("Q1ABC", "&HC8"), "Alma");
  EXPECT_EQ(lookUp("Q1ABC"), "Q1ABC") << "nobody under 99h";
}

TEST_F(KorvanCallbookTest, StaleSocketIsReplaced) {
  std::filesystem::create_directory(socketDirectory());
  // Owner-only, since a directory that others can write to would be refused before the socket in
  // it is looked at.
  std::filesystem::permissions(socketDirectory(),
                               std::filesystem::perms::owner_all);
  {
    // Binding creates the socket file and closing the descriptor does not remove it. The end of
    // this block therefore leaves a file that nobody listens on, as a killed program would.
    UniqueFd dead(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un address = *unixSocketAddress(socketPath());
    ASSERT_EQ(::bind(dead.get(), reinterpret_cast<sockaddr*>(&address),
                     sizeof address),
              0);
  }
  std::unique_ptr<BackgroundProgram> callbook = startServing();
  EXPECT_NE(callbook->standardError().find("removed the stale socket"),
            std::string::npos);
  EXPECT_EQ(lookUp("Q1ABC"), "Alma");
}

// In the first four cases the socket directory itself is refused, and in the last one the file
// inside an acceptable directory. That last case has to stay last, because the check after the
// loop reads the file it leaves behind.
TEST_F(KorvanCallbookTest, UntrustedPlacesRefuseTheStart) {
  std::string elsewhere = dir_.file("elsewhere");
  std::filesystem::create_directory(elsewhere);
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* message;
  } cases[] = {
      {"directory writable by others",
       [&] {
         std::filesystem::create_directory(socketDirectory());
         // chmod sets the mode exactly, whereas the mode from create_directory is narrowed by the
         // umask.
         chmod(socketDirectory().c_str(), 0777);
       },
       "is not trusted"},
      {"directory writable by the group",
       [&] {
         std::filesystem::create_directory(socketDirectory());
         chmod(socketDirectory().c_str(), 0770);
       },
       "is not trusted"},
      {"link to a directory",
       [&] {
         std::filesystem::create_directory_symlink(elsewhere,
                                                   socketDirectory());
       },
       "is not trusted"},
      {"a file where the directory goes",
       [&] { writeFile(socketDirectory(), "x"); }, "is not trusted"},
      {"a file where the socket goes",
       [&] {
         std::filesystem::create_directory(socketDirectory());
         // With mode 0700 the directory passes, so the refusal can only be about the file in it.
         chmod(socketDirectory().c_str(), 0700);
         writeFile(socketPath(), "keep me");
       },
       "is no socket"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the case before left. For the symbolic link this removes the link and not the
    // directory it points to.
    std::filesystem::remove_all(socketDirectory());
    c.make();
    ProgramResult result = start({"--db", "callbook.txt"})->wait();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.standardError.find(c.message), std::string::npos)
        << result.standardError;
  }
  // A file that is no socket is neither removed nor overwritten, unlike the stale socket in the
  // test above.
  EXPECT_EQ(readFile(socketPath()), "keep me");
}

// The program makes its own directory below the runtime directory, but not the runtime directory
// itself.
TEST_F(KorvanCallbookTest, MissingRuntimeDirectoryRefusesTheStart) {
  std::filesystem::remove_all(runtime_);
  ProgramResult result = start({"--db", "callbook.txt"})->wait();
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.standardError.find("cannot create the socket directory"),
            std::string::npos)
      << result.standardError;
}

TEST_F(KorvanCallbookTest, SighupLoadsTheDatabaseAgain) {
  std::unique_ptr<BackgroundProgram> callbook = startServing();
  writeFile(dir_.file("callbook.txt"), "Q1ABC Almina\nQ5ABC Ulf\n");
  callbook->signal(SIGHUP);
  // The count differs from the 4 of the start, so this text can only come from the reload. Without
  // the wait the lookups could still be answered from the old list.
  ASSERT_TRUE(callbook->waitForError("loaded 2 entries"))
      << callbook->standardError();
  EXPECT_EQ(lookUp("Q1ABC"), "Almina");
  EXPECT_EQ(lookUp("Q5ABC"), "Ulf");
  // A reload replaces the list instead of adding to it: Q2ABC is no longer in the file, so its
  // name is empty.
  EXPECT_EQ(lookUp("Q2ABC"), "");

  std::filesystem::remove(dir_.file("callbook.txt"));
  callbook->signal(SIGHUP);
  ASSERT_TRUE(callbook->waitForError("reload failed"))
      << callbook->standardError();
  EXPECT_EQ(lookUp("Q1ABC"), "Almina") << "the old database stays";
  EXPECT_TRUE(callbook->running());
}

TEST_F(KorvanCallbookTest, ReloadOfAnUnfitDatabaseKeepsTheOldNames) {
  std::unique_ptr<BackgroundProgram> callbook = startServing();
  struct Case {
    const char* what;
    std::string text;
    const char* said;
  } cases[] = {
      {"empty", "", "the database callbook.txt gives no entry"},
      {"mostly malformed", "Q1ABC Almina\nQ5ABC\nQ6ABC\n",
       "the database callbook.txt has more malformed lines (2) than good "
       "ones (1)"},
  };
  // The log keeps growing over the loop, so the wait asks for the nth "reload refused". Waiting
  // for the first one again would succeed at once on the message of the case before.
  int refusals = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(dir_.file("callbook.txt"), c.text);
    callbook->signal(SIGHUP);
    ASSERT_TRUE(callbook->waitForError("reload refused", ++refusals))
        << callbook->standardError();
    EXPECT_NE(callbook->standardError().find(
                  std::string("reload refused: ") + c.said +
                  "; still serving the 4 entries loaded before"),
              std::string::npos)
        << callbook->standardError();
    // The malformed file names Q1ABC "Almina", so "Alma" shows that not even its good line was
    // taken over.
    EXPECT_EQ(lookUp("Q1ABC"), "Alma");
    EXPECT_EQ(lookUp("Q9ZZZ"), "Zora");
  }
  EXPECT_TRUE(callbook->running());
}

// Each reload is measured against the list served just before it, so the order of the cases
// matters: 2 of 4 is exactly half and passes, 3 after 2 is growth, and 1 of 3 is fewer than half
// and warns. Had the count at the start been the measure, the message would say 4 and not 3.
TEST_F(KorvanCallbookTest, ReloadOfFewerThanHalfTheEntriesWarnsAndServes) {
  std::unique_ptr<BackgroundProgram> callbook = startServing();
  struct Case {
    const char* what;
    std::string text;
    const char* loaded;
    bool warned;
  } cases[] = {
      {"half of the 4 is no warning", "Q1ABC Almina\nQ5ABC Ulf\n",
       "loaded 2 entries", false},
      {"back to 3", "Q1ABC Almina\nQ5ABC Ulf\nQ6ABC Tove\n", "loaded 3 entries",
       false},
      {"one of the 3, pruned", "Q5ABC Ulf\n", "loaded 1 entries", true},
  };
  int warnings = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(dir_.file("callbook.txt"), c.text);
    callbook->signal(SIGHUP);
    ASSERT_TRUE(callbook->waitForError(c.loaded)) << callbook->standardError();
    if (c.warned) {
      // Waited for separately, as "loaded" may be in the log before the warning is.
      ASSERT_TRUE(callbook->waitForError("warning: the reload", ++warnings))
          << callbook->standardError();
    }
    EXPECT_EQ(lookUp("Q5ABC"), "Ulf") << "the new list is served";
  }
  EXPECT_NE(callbook->standardError().find(
                "warning: the reload serves 1 entries, fewer than half of the "
                "3 served before; is callbook.txt whole?"),
            std::string::npos)
      << callbook->standardError();
  EXPECT_EQ(lookUp("Q1ABC"), "");
  // Looked for only after the last reload's messages have arrived, so a warning from the first
  // reload would be in the log by now.
  EXPECT_EQ(callbook->standardError().find("warning: the reload serves 2"),
            std::string::npos)
      << "exactly half is no warning";
}

TEST_F(KorvanCallbookTest, AFileOfEveryByteValueServesNoName) {
  std::string everyByte;
  for (int i = 0; i < 256; ++i) everyByte += static_cast<char>(i);
  // Doubled so that the bytes 11 to 255 are also followed by 0 to 9, a run that a single copy does
  // not have.
  everyByte += everyByte;
  std::unique_ptr<BackgroundProgram> callbook = startServing();
  writeFile(dir_.file("callbook.txt"), everyByte);
  callbook->signal(SIGHUP);
  ASSERT_TRUE(callbook->waitForError("reload refused"))
      << callbook->standardError();
  EXPECT_NE(callbook->standardError().find(
                "reload refused: the database callbook.txt gives no entry; "
                "still serving the 4 entries loaded before"),
            std::string::npos)
      << callbook->standardError();
  EXPECT_EQ(lookUp("Q1ABC"), "Alma");
  ProgramResult started = start({"--db", "callbook.txt"})->wait();
  EXPECT_EQ(started.exitCode, 1) << started.standardError;
}

TEST_F(KorvanCallbookTest, UlsDumpWithCommentLinesHasNoMalformedLine) {
  writeFile(dir_.file("EN.dat"), "# weekly dump, fetched by cron\n" +
                                     readFile(kEnDat) + "#\n# end\n");
  std::unique_ptr<BackgroundProgram> callbook =
      startServing({"--format", "uls", "--db", "EN.dat"});
  const std::string& log = callbook->standardError();
  EXPECT_EQ(log.find("EN.dat:1:"), std::string::npos) << log;
  EXPECT_NE(log.find("3 malformed lines skipped"), std::string::npos)
      << "only the fixture's own three: " << log;
  EXPECT_EQ(lookUp("Q1BBB"), "Bartholomew");
}

TEST_F(KorvanCallbookTest, ForceServesAnUnfitDatabase) {
  writeFile(dir_.file("callbook.txt"), "");
  std::unique_ptr<BackgroundProgram> callbook =
      startServing({"--force", "--db", "callbook.txt"});
  EXPECT_NE(callbook->standardError().find(
                "the database callbook.txt gives no entry; served (--force)"),
            std::string::npos)
      << callbook->standardError();
  EXPECT_EQ(lookUp("Q1ABC"), "") << "resident, knowing nobody";
  writeFile(dir_.file("callbook.txt"), "Q1ABC Almina\nQ5ABC\nQ6ABC\n");
  callbook->signal(SIGHUP);
  // The start has already logged "served (--force)" once for the empty file, so the reload's own
  // message is the second. Its file has two malformed lines to one good one and would be refused
  // without the option.
  ASSERT_TRUE(callbook->waitForError("served (--force)", 2))
      << callbook->standardError();
  EXPECT_EQ(lookUp("Q1ABC"), "Almina");
}

TEST_F(KorvanCallbookTest,
       UnfitOrMistakenDatabasesAreRefusedOrWarnedAtTheStart) {
  // The counts are the smallest that tip the balance: "Q1 A" is one good line against the two
  // nameless ones. In the last case callbook.txt is written but not read, since --db names the ULS
  // dump.
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string text;  // written to callbook.txt
    int exitCode;      // 0: it serves
    const char* said;
  } cases[] = {
      {"empty",
       {"--db", "callbook.txt"},
       "",
       1,
       "not serving: the database callbook.txt gives no entry (--force "
       "serves it anyway)"},
      {"mostly malformed",
       {"--db", "callbook.txt"},
       "Q1 A\nQ2\nQ3\n",
       1,
       "not serving: the database callbook.txt has more malformed lines (2) "
       "than good ones (1)"},
      {"a text list read as ULS",
       {"--format", "uls", "--db", "callbook.txt"},
       kCallbook,
       1,
       "warning: no line of callbook.txt is an EN record; is it the ULS "
       "EN.dat, or a text list (--format text)?"},
      {"the ULS dump read as text: its records are no call signs",
       {"--db", kEnDat},
       kCallbook,
       1,
       "hold a \"|\" as ULS records do; is it a ULS dump (--format uls)?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(dir_.file("callbook.txt"), c.text);
    std::unique_ptr<BackgroundProgram> callbook = start(c.arguments);
    if (c.exitCode == 0) {
      EXPECT_TRUE(callbook->waitForError(kServing))
          << callbook->standardError();
      callbook->signal(SIGTERM);
    }
    ProgramResult result = callbook->wait();
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_NE(result.standardError.find(c.said), std::string::npos)
        << result.standardError;
    // No refused start may leave a socket, or the next case would begin with one in its way.
    EXPECT_FALSE(fileExists(socketPath()));
  }
}

TEST_F(KorvanCallbookTest, SecondProgramIsRefusedBeforeReadingItsDatabase) {
  std::unique_ptr<BackgroundProgram> first = startServing();
  // A database that is never written: reading it would wait forever.
  std::string fifo = dir_.file("never.txt");
  // Opening a FIFO for reading blocks until a writer comes. An exit within the 10 seconds
  // therefore shows that the id was checked before the database was opened.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ProgramResult result = start({"--db", "never.txt"})->wait(10s);
  EXPECT_EQ(result.exitCode, 1) << result.standardError;
  EXPECT_NE(result.standardError.find(
                "not serving: another korvan-callbook is already serving id "
                "99h on " +
                socketPath()),
            std::string::npos)
      << result.standardError;
  EXPECT_EQ(result.standardError.find("loaded"), std::string::npos);
  EXPECT_EQ(lookUp("Q1ABC"), "Alma") << "the first one goes on serving";
}

TEST_F(KorvanCallbookTest, MalformedLinesAreReportedAndLoadingGoesOn) {
  // Two good lines outnumber the malformed one, so the file is still fit to serve and the entry
  // after the bad line can be looked up.
  writeFile(dir_.file("callbook.txt"), "Q1ABC Alma\nQ2ABC\n\nQ3ABC Ola\n");
  std::unique_ptr<BackgroundProgram> callbook = startServing();
  EXPECT_NE(callbook->standardError().find("callbook.txt:2: "),
            std::string::npos)
      << callbook->standardError();
  EXPECT_EQ(lookUp("Q3ABC"), "Ola");
}

TEST_F(KorvanCallbookTest, ManyMalformedLinesAreCountedNotAllShown) {
  std::string text;
  // As many good lines as bad ones, so that the file is served.
  for (int i = 0; i < 150; ++i) text += "NONAME\nQ1ABC Alma\n";
  writeFile(dir_.file("callbook.txt"), text);
  std::unique_ptr<BackgroundProgram> callbook = startServing();
  const std::string& log = callbook->standardError();
  EXPECT_NE(log.find("callbook.txt:199: "), std::string::npos);
  EXPECT_EQ(log.find("callbook.txt:201: "), std::string::npos);
  EXPECT_NE(log.find("150 malformed lines skipped (50 not shown)"),
            std::string::npos)
      << log;
}

// A start refused for its database or its arguments (korvan_and_callbook_
// test has their messages) leaves no socket behind.
TEST_F(KorvanCallbookTest, RefusedStartsLeaveNoSocket) {
  std::filesystem::create_directory(dir_.file("adir"));
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{
           {"--db", "missing.txt"}, {"--db", "adir"}, {"--bogus"}}) {
    SCOPED_TRACE(arguments.back());
    EXPECT_NE(dir_.run("korvan-callbook", arguments).exitCode, 0);
    EXPECT_FALSE(fileExists(socketPath()));
  }
}

TEST_F(KorvanCallbookTest, HelpAndVersion) {
  ProgramResult help = dir_.run("korvan-callbook", {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  for (const char* part :
       {"--mux ID", "--format", "--db FILE", "--force", "--version", "EN.dat",
        "XDG_RUNTIME_DIR", "/tmp/korvan-<uid>/mux-HH", "SIGHUP", "SIGTERM",
        "Exit status"}) {
    EXPECT_NE(help.standardOutput.find(part), std::string::npos) << part;
  }
  ProgramResult version = dir_.run("korvan-callbook", {"--version"});
  EXPECT_EQ(version.exitCode, 0);
  // The two texts are joined by the compiler, so KORVAN_VERSION has to be a string literal.
  EXPECT_EQ(version.standardOutput, "korvan-callbook " KORVAN_VERSION "\n");
}

TEST_F(KorvanCallbookTest, StallingCallersHoldUpNobodyElse) {
  std::unique_ptr<BackgroundProgram> callbook = startServing();
  // The descriptors are held to the end of the test, as dropping one would close its connection
  // and end the stall.
  std::vector<UniqueFd> stalled;
  for (int i = 0; i < 20; ++i) stalled.push_back(connectTo(socketPath()));
  std::vector<std::uint8_t> header = *encodeFrame(
      FrameKind::kCall, InterruptForm::kShort, RegisterSet{0x9900}, {}, {});
  // The first caller stops halfway through a header and the other 19 say nothing, so both kinds of
  // stall are present. MSG_NOSIGNAL turns a write to a closed peer into an error instead of a
  // SIGPIPE that would end the test program.
  send(stalled[0].get(), header.data(), header.size() / 2, MSG_NOSIGNAL);
  // Well within the one second the stalled callers are given.
  EXPECT_EQ(lookUp("Q1ABC", "", 300ms), "Alma");
  // The wait is well over the one second allowed, to leave room for a slow host.
  EXPECT_TRUE(closedWithin(stalled[0].get(), 2500ms))
      << "a stalled caller is dropped after its second";
}

TEST_F(KorvanCallbookTest, MisbehavingCallersAreDroppedAndServiceGoesOn) {
  std::unique_ptr<BackgroundProgram> callbook = startServing();
  std::vector<std::uint8_t> huge = *encodeFrame(
      FrameKind::kCall, InterruptForm::kFull, RegisterSet{0x9901}, {}, {});
  // The length is patched into a finished frame, so what the server sees is a well-formed call
  // whose announced reply length alone is out of range.
  writeUint32(huge, kReplyLengthOffset, 0xFFFFFFF0u);
  std::vector<std::uint8_t> oneTooMany = huge;
  // The smallest length that must be refused: kBufferLimit itself is answered, as
  // LargestFrameIsAnswered shows.
  writeUint32(oneTooMany, kReplyLengthOffset, kBufferLimit + 1);
  std::vector<std::uint8_t> answerKind = *encodeFrame(
      FrameKind::kAnswer, InterruptForm::kShort, RegisterSet{0x9900}, {}, {});
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {{"a huge announced length", huge},
               {"a buffer one byte past the limit", oneTooMany},
               {"garbage", std::vector<std::uint8_t>(64, 'G')},
               {"an answer frame instead of a call", answerKind}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UniqueFd caller = connectTo(socketPath());
    send(caller.get(), c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL);
    // Half the second that a stalled caller is given, so the drop must come from the bytes sent
    // and not from the time limit.
    EXPECT_TRUE(closedWithin(caller.get(), 500ms)) << "dropped at once";
    EXPECT_EQ(lookUp("Q1ABC"), "Alma");
  }
  EXPECT_TRUE(callbook->running());
}

TEST_F(KorvanCallbookTest, LargestFrameIsAnswered) {
  std::unique_ptr<BackgroundProgram> callbook = startServing();
  // The call-sign request with its blanks stretched to fill a segment.
  std::string request = callSignRequest("Q1ABC");
  // Takes off the closing NUL so that the blanks go in before it. With the text filled to
  // kBufferLimit - 1 and the NUL put back, the request is exactly kBufferLimit bytes long.
  request.pop_back();
  request.resize(kBufferLimit - 1, ' ');
  request += '\0';
  // The reply buffer is at the limit too. It starts out blank, so the texts checked below can only
  // have come from the server.
  std::string reply(kBufferLimit, ' ');
  MultiplexPosix multiplex(socketDirectory());
  RegisterSet in;
  // The high byte, 99h, is the multiplex id being called.
  in.ax = 0x9901;
  RegisterSet out;
  multiplex.callInterrupt(in, out, request, reply);
  EXPECT_EQ(reply.substr(0, 5), "Q1ABC");
  // The name stands at offset 70 and ends with a NUL. The explicit length 5 keeps that NUL in the
  // expected text, which a plain literal would lose.
  EXPECT_EQ(reply.substr(70, 5), std::string("Alma\0", 5));
}

// korvan itself, with SAMAPI unset, finds the callbook of its user.
class KorvanWithCallbookTest : public KorvanCallbookTest {
 protected:
  // The base class goes first, since it makes the runtime directory and the callbook file. korvan
  // then gets its own configuration and white pages in the same directory.
  void SetUp() override {
    KorvanCallbookTest::SetUp();
    dir_.writeConfiguration(" ", "WP.DAT", "WP.DAT", "");
    writeFile(dir_.file("WP.DAT"), testing::workedExampleFile());
  }

  // Reads U7.OUT whatever the request says, so requestLine has to begin with "@U7". The run is
  // over when dir_.korvan returns, so the reply is complete by then.
  std::string korvanReply(const std::string& requestLine) {
    ProgramResult result = dir_.korvan(requestLine);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError, "");
    return readFile(dir_.file("U7.OUT"));
  }
};

// Covers the whole path: korvan as a separate process asks the running callbook and puts the name
// into its reply. The file is empty by then, so "Zora" can only come from the list loaded at the
// start.
TEST_F(KorvanWithCallbookTest, NameStaysWhenAReloadFindsABrokenDatabase) {
  std::unique_ptr<BackgroundProgram> callbook = startServing();
  writeFile(dir_.file("callbook.txt"), "");
  callbook->signal(SIGHUP);
  ASSERT_TRUE(callbook->waitForError("reload refused"))
      << callbook->standardError();
  EXPECT_NE(
      korvanReply("@U7 <Q9ZZZ> *AT I").find("\r\nenjoyment and use, Zora\r\n"),
      std::string::npos);
}

}  // namespace
}  // namespace korvan
