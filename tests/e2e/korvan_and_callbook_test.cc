// korvan with the built korvan-callbook, on every host (a Unix socket on
// POSIX, a named pipe of the user's on Windows): names go into korvan's
// replies while it serves, the call sign stays once it is stopped, and a
// start that cannot serve is refused. Each test asks and serves multiplex
// ids (SAMAPI) of its own, so that no other run on this machine meets its
// callbook (a Windows pipe is the user's, machine-wide).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/bbs_directory.h"
#include "e2e/running_callbook.h"
#include "support/program_runner.h"
#include "support/white_pages_fixture.h"

namespace korvan {
namespace {

using testing::BbsDirectory;
using testing::korvanGetsTheName;
using testing::ProgramResult;
using testing::readFile;
using testing::RunningCallbook;
using testing::writeFile;

// Runs korvan beside a korvan-callbook process and checks whether replies carry the user's name or
// the call sign. The two meet only when the id given to the callbook equals the one in korvan's
// SAMAPI variable, so each test sets both. The fixture writes the configuration, the white pages
// and this small database into a directory that both programs use. The last test starts no lasting
// callbook and looks only at refused starts.
const std::string kCallbook =
    "# fictional users\n"
    "Q1ABC   Alma\n"
    "Q9ZZZ   ZORA\n";

class KorvanAndCallbookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.writeConfiguration(" ", "WP.DAT", "WP.DAT", "");
    writeFile(dir_.file("WP.DAT"), testing::workedExampleFile());
    writeFile(dir_.file("callbook.txt"), kCallbook);
  }

  // Always reads U7.OUT, so the request line must name @U7. The file is not removed between calls,
  // so an exact comparison also needs korvan to replace the earlier reply.
  std::string korvanReply(const std::string& requestLine) {
    ProgramResult result = dir_.korvan(requestLine);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError, "");
    return readFile(dir_.file("U7.OUT"));
  }

  BbsDirectory dir_;
};

TEST_F(KorvanAndCallbookTest, NameGoesIntoTheListingAndInformationReply) {
  RunningCallbook callbook(dir_, "&HA7");
  dir_.environment["SAMAPI"] = "&HA7";
  ASSERT_TRUE(callbook.serving()) << callbook.standardError();
  ASSERT_TRUE(korvanGetsTheName(dir_, "Q9ZZZ", "Zora"))
      << callbook.standardError();
  // The lower-case call sign still finds Q9ZZZ, and ZORA in the database comes out as Zora. Found
  // 2 counts the addresses listed, not their tallies, 1 + 3 = 4.
  EXPECT_EQ(korvanReply("@U7 <q9zzz> *AT"),
            "Q1BBS  1     Q2BBS  3     \r\n"
            "Zora, Korvan Found  2  current AT addresses as listed \r\n");
  EXPECT_NE(
      korvanReply("@U7 <Q9ZZZ> *AT I").find("\r\nenjoyment and use, Zora\r\n"),
      std::string::npos);
  EXPECT_EQ(korvanReply("@U7 <Q7OTH> *AT"),
            "Q1BBS  1     Q2BBS  3     \r\n"
            "Q7OTH, Korvan Found  2  current AT addresses as listed \r\n")
      << "a call sign the callbook does not know stays";

  // SAMAPI stays set, so korvan now asks an id that nobody serves; korvanReply still expects exit
  // code 0 and no error output.
  callbook.stop();
  EXPECT_NE(
      korvanReply("@U7 <Q9ZZZ> *AT I").find("\r\nenjoyment and use, Q9ZZZ\r\n"),
      std::string::npos)
      << "without the callbook the call sign stays";
}

TEST_F(KorvanAndCallbookTest, ACallbookUnderAnotherIdIsNotAsked) {
  RunningCallbook callbook(dir_, "&HA8");
  dir_.environment["SAMAPI"] = "&HA9";
  // Without this check a callbook that never started would let the test pass, since the call sign
  // stays in that case too.
  ASSERT_TRUE(callbook.serving()) << callbook.standardError();
  EXPECT_NE(
      korvanReply("@U7 <Q9ZZZ> *AT I").find("\r\nenjoyment and use, Q9ZZZ\r\n"),
      std::string::npos);
}

TEST_F(KorvanAndCallbookTest, SecondProgramOnTheSameIdRefusesToStart) {
  RunningCallbook first(dir_, "&HAA");
  ASSERT_TRUE(first.serving()) << first.standardError();
  // Runs while the first callbook holds the id; &HAA on the command line is AAh in the message.
  ProgramResult second =
      dir_.run("korvan-callbook", {"--mux", "&HAA", "--db", "callbook.txt"});
  EXPECT_EQ(second.exitCode, 1);
  EXPECT_NE(second.standardError.find(
                "another korvan-callbook is already serving id AAh"),
            std::string::npos)
      << second.standardError;
  EXPECT_TRUE(first.running());
  dir_.environment["SAMAPI"] = "&HAA";
  EXPECT_TRUE(korvanGetsTheName(dir_, "Q9ZZZ", "Zora"))
      << "the first one goes on serving";
}

TEST_F(KorvanAndCallbookTest, UnreadableDatabaseOrBadArgumentsDoNotStart) {
  std::filesystem::create_directory(dir_.file("adir"));
  // Exit code 1 goes with a database that cannot be read, 2 with arguments that are wrong or
  // lacking. Each message is a fragment searched for in the error output.
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    const char* message;
  } cases[] = {
      {{"--mux", "&HAB", "--db", "missing.txt"},
       1,
       "cannot read the database missing.txt"},
      {{"--mux", "&HAB", "--db", "adir"}, 1, "it is a directory"},
      {{"--mux", "&HAB"}, 2, "--db FILE is required"},
      {{}, 2, "--db FILE is required"},
      {{"--db"}, 2, "--db needs a value"},
      {{"--format", "xml", "--db", "callbook.txt"}, 2, "text or uls"},
      {{"--bogus", "--db", "callbook.txt"}, 2, "unknown argument --bogus"},
      {{"callbook.txt"}, 2, "unknown argument callbook.txt"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.arguments) line += a + " ";
    SCOPED_TRACE("korvan-callbook " + line);
    ProgramResult result = dir_.run("korvan-callbook", c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_NE(result.standardError.find(c.message), std::string::npos)
        << result.standardError;
  }
}

}  // namespace
}  // namespace korvan
