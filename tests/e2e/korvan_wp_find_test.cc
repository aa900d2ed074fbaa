// korvan-wp find as the sysop uses it to learn why a call is not listed:
// each record that holds the call, and whether korvan's listing counts it,
// checked against what korvan then lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/bbs_directory.h"
#include "e2e/bbs_files.h"
#include "support/program_runner.h"

namespace korvan {
namespace {

using testing::BbsDirectoryTest;
using testing::ProgramResult;
using testing::writeFile;

// Each test builds a WP.DAT in its own BBS directory with korvan-wp make, questions it with
// korvan-wp find, and where it matters asks korvan for *TO from the same file, so that what find
// says is held against what a user would get.
class KorvanWpFindTest : public BbsDirectoryTest {
 protected:
  // Makes WP.DAT from the text form.
  void makeWhitePages(const std::string& text) {
    writeFile(dir_.file("wp.txt"), text);
    ProgramResult made =
        dir_.run("korvan-wp", {"make", "-o", "WP.DAT", "wp.txt"});
    // A fatal assertion in a helper returns from the helper alone: the calling test runs on and
    // its later checks fail too.
    ASSERT_EQ(made.exitCode, 0) << made.standardError;
  }
  ProgramResult find(const std::vector<std::string>& calls) {
    std::vector<std::string> arguments = {"find", "WP.DAT"};
    arguments.insert(arguments.end(), calls.begin(), calls.end());
    return dir_.run("korvan-wp", arguments);
  }
  std::string toListing() {
    // The caller Q9ZZZ has to be the one handed to listingReply() in the tests, or the replies
    // cannot match.
    EXPECT_EQ(korvan("@U7 <Q9ZZZ> *TO").exitCode, 0);
    return reply().value_or("(no reply file)");
  }
};

TEST_F(KorvanWpFindTest, EachRecordOfACallSaysWhetherItIsListed) {
  // Status 33 and 34 stand on either side of the limit for being listed. Q1LOW is stored in lower
  // case and the TO address of record 6 ends in a space, so both are found only if case and
  // trailing spaces do not count in the match.
  makeWhitePages(
      "type=X to=Q1HDR at=Q2BBS\n"            // 1: the host's own
      "type=U to=Q1ABC at=Q2BBS\n"            // 2
      "type=U status=34 to=Q1ABC at=Q3BBS\n"  // 3
      "type=U status=200 to=Q1OLD at=Q3BBS\n"
      "type=u status=33 to=q1low at=Q2BBS\n"
      "type=B to=\"Q2BBS \" at=Q2BBS\n");
  // The answers follow the order of the arguments, not of the file: Q1HDR comes last though it is
  // record 1. The exit code is 0 because each call is in some record, even where that record is
  // not listed.
  ProgramResult found = find({"Q1ABC", "Q1OLD", "Q1LOW", "Q2BBS", "Q1HDR"});
  EXPECT_EQ(found.exitCode, 0) << found.standardError;
  EXPECT_EQ(found.standardError, "");
  EXPECT_EQ(
      found.standardOutput,
      testing::hostText(
          "Q1ABC: record 2: TO Q1ABC, AT Q2BBS, type U, status 0: current\n"
          "Q1ABC: record 3: TO Q1ABC, AT Q3BBS, type U, status 34: not "
          "current (status 34 and above are not listed)\n"
          "Q1OLD: record 4: TO Q1OLD, AT Q3BBS, type U, status 200: not "
          "current (status 34 and above are not listed)\n"
          "Q1LOW: record 5: TO q1low, AT Q2BBS, type u, status 33: current\n"
          "Q2BBS: record 6: TO Q2BBS , AT Q2BBS, type B, status 0: current\n"
          "Q1HDR: record 1: TO Q1HDR, AT Q2BBS, type X, status 0: never "
          "listed (record 1 is the host's own)\n"));
  // What find calls current is what the listing holds, and only that.
  EXPECT_EQ(toListing(),
            testing::listingReply({{"Q1ABC", 1}, {"Q2BBS", 1}, {"q1low", 1}},
                                  "Q9ZZZ", "TO"));
}

TEST_F(KorvanWpFindTest, ACallInNoRecordIsSaidAndFailsTheRun) {
  makeWhitePages("type=X\ntype=U to=Q1ABC at=Q2BBS\ntype=U to=Q1AB at=Q2BBS\n");
  // Q1A is the beginning of two stored calls and Q1ABCDE continues one; neither may match, as a
  // call is compared whole. One call not found is enough for exit code 1, though Q1ABC is still
  // answered.
  ProgramResult result = find({"Q1A", "Q1ABC", "Q1ABCDE"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.standardOutput,
            testing::hostText(
                "Q1A: in no record as TO address\n"
                "Q1ABC: record 2: TO Q1ABC, AT Q2BBS, type U, status 0: "
                "current\n"
                "Q1ABCDE: in no record as TO address\n"));
}

TEST_F(KorvanWpFindTest, ARecordTheListingSkipsForTheFilesLengthIsNamed) {
  // Six records and half a seventh: korvan's listing reads records 6, 6,
  // 4, 4 and 2, never 3 or 5.
  makeWhitePages(
      "type=X\n"
      "type=U to=Q1TWO at=Q2BBS\n"
      "type=U to=Q1THR at=Q2BBS\n"
      "type=U to=Q1FOU at=Q2BBS\n"
      "type=U to=Q1FIV at=Q2BBS\n"
      "type=U to=Q1SIX at=Q2BBS\n"
      "type=U to=Q1SEV at=Q2BBS size=136\n");
  ProgramResult result = find({"Q1THR", "Q1SIX", "Q1SEV"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardOutput,
            testing::hostText(
                "Q1THR: record 3: TO Q1THR, AT Q2BBS, type U, status 0: never "
                "listed (a listing does not read this record of a file of "
                "this length)\n"
                "Q1SIX: record 6: TO Q1SIX, AT Q2BBS, type U, status 0: "
                "current\n"
                "Q1SEV: record 7: TO Q1SEV, AT Q2BBS, type U, status 0: never "
                "listed (a listing does not read this record of a file of "
                "this length)\n"));
  // Reading records 6, 6, 4, 4 and 2 counts Q1SIX and Q1FOU twice and Q1TWO once; Q1THR and Q1SEV,
  // which find calls never listed, do not appear.
  EXPECT_EQ(toListing(),
            testing::listingReply({{"Q1FOU", 2}, {"Q1SIX", 2}, {"Q1TWO", 1}},
                                  "Q9ZZZ", "TO"));
}

TEST_F(KorvanWpFindTest, AFileThatCannotBeReadIsNamed) {
  std::filesystem::create_directory(dir_.file("SUB"));
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    const char* message;
  } cases[] = {
      {{"find", "NONE.DAT", "Q1ABC"},
       1,
       "korvan-wp: find: cannot open NONE.DAT: No such file or directory\n"},
      {{"find", "SUB", "Q1ABC"},
       1,
       "korvan-wp: find: SUB is not a regular file\n"},
      {{"find", "NONE.DAT"},
       2,
       "korvan-wp: find takes a FILE and at least one CALL\n"},
  };
  for (const Case& c : cases) {
    // The trace is the file name. NONE.DAT comes twice: with a call the failed open gives exit
    // code 1, without one the usage message gives 2 and the file is not mentioned.
    SCOPED_TRACE(c.arguments[1]);
    ProgramResult result = dir_.run("korvan-wp", c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(result.standardError, testing::hostText(c.message));
  }
}

}  // namespace
}  // namespace korvan
