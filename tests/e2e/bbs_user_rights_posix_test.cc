// A BBS directory made by root (install -d ... && korvan --init ... as
// root) and served as the host's own user, here nobody: korvan --check
// --as nobody judges it with nobody's rights and names the chown, and an
// adapter's log line names the file its failed run could not make and the
// user it ran as. Root alone can make the scene; elsewhere the tests skip.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "adapters/answerer.h"
#include "support/log_lines.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;
using testing::builtProgram;
using testing::ProgramOptions;
using testing::ProgramResult;
using testing::runningAsRoot;
using testing::runProgram;

constexpr const char* kSetpriv = "/usr/bin/setpriv";
constexpr uid_t kNobody = 65534;
const std::string kNobodyDescribed = "nobody (uid 65534)";

class BbsUserRightsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!runningAsRoot()) GTEST_SKIP() << "making root's directory needs root";
    if (!fs::exists(kSetpriv)) GTEST_SKIP() << "no " << kSetpriv;
    // As /var/lib is: others may pass through.
    fs::permissions(scratch_.path(), fs::perms(0755));
    ProgramResult init = korvan({"--init", bbs()}, scratch_.path().string());
    ASSERT_EQ(init.exitCode, 0) << init.standardError;
  }

  std::string bbs() const { return (scratch_.path() / "bbs").string(); }

  ProgramResult korvan(const std::vector<std::string>& arguments,
                       const std::string& where) const {
    ProgramOptions options;
    options.directory = where;
    return runProgram(builtProgram("korvan"), arguments, options);
  }

  // program as nobody, as a host that runs as its own user starts it.
  ProgramResult asNobody(const std::string& program,
                         const std::vector<std::string>& arguments,
                         const std::string& input = "") const {
    std::vector<std::string> command = {"--reuid=65534", "--regid=65534",
                                        "--clear-groups"};
    for (const std::string& word :
         testing::commandLine(builtProgram(program), arguments)) {
      command.push_back(word);
    }
    ProgramOptions options;
    options.directory = scratch_.path().string();
    options.environment["KORVAN_BBS"] = bbs();
    options.standardInput = input;
    return runProgram(kSetpriv, command, options);
  }

  testing::TempDir scratch_;
};

TEST_F(BbsUserRightsTest,
       CheckAsTheHostsUserFindsRootsDirectoryAndNamesTheChown) {
  ProgramResult asRoot = korvan({"--check"}, bbs());
  EXPECT_EQ(asRoot.exitCode, 0) << asRoot.standardOutput;
  EXPECT_NE(asRoot.standardOutput.find("note     checked as root (uid 0): "
                                       "who may open every file: give --as "
                                       "USER"),
            std::string::npos)
      << asRoot.standardOutput;

  ProgramResult asNobody = korvan({"--check", "--as", "nobody"}, bbs());
  EXPECT_EQ(asNobody.exitCode, 1);
  EXPECT_NE(asNobody.standardOutput.find(
                "PROBLEM  BBS directory: " + bbs() + " cannot be written by " +
                kNobodyDescribed +
                ": no reply file and no ERROR.LOG entry can be made here, and "
                "every request is answered \"not available\"; as root: "
                "chown -R nobody " +
                bbs() + "\n"),
            std::string::npos)
      << asNobody.standardOutput;
  EXPECT_EQ(asNobody.standardOutput.find("by this user"), std::string::npos);

  // The chown it names, then a log root left behind.
  for (const auto& entry : fs::recursive_directory_iterator(bbs())) {
    ASSERT_EQ(chown(entry.path().c_str(), kNobody, kNobody), 0);
  }
  ASSERT_EQ(chown(bbs().c_str(), kNobody, kNobody), 0);
  ProgramResult owned = korvan({"--check", "--as", "nobody"}, bbs());
  EXPECT_EQ(owned.exitCode, 0) << owned.standardOutput;
  EXPECT_EQ(owned.standardOutput.find("PROBLEM"), std::string::npos);
  testing::writeFile(fs::path(bbs()) / "ERROR.LOG", "");
  ProgramResult log = korvan({"--check", "--as", "nobody"}, bbs());
  EXPECT_EQ(log.exitCode, 1);
  EXPECT_NE(log.standardOutput.find(
                "PROBLEM  ERROR.LOG: cannot be written by " + kNobodyDescribed +
                ": a failed run cannot log its failure; as root: chown nobody "
                "ERROR.LOG\n"),
            std::string::npos)
      << log.standardOutput;
}

TEST_F(BbsUserRightsTest, CheckAsRefusesWhatItCannotBe) {
  struct Case {
    const char* name;
    ProgramResult result;
    std::string told;
  } cases[] = {
      {"a user the host does not have",
       korvan({"--check", "--as", "nosuchuser-korvan"}, bbs()),
       "korvan --check: no user nosuchuser-korvan on this host\n"},
      {"another user, not as root",
       asNobody("korvan", {"--check", "--as", "root"}),
       "korvan --check: only root may check as another user (this is uid "
       "65534)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.result.exitCode, 1);
    EXPECT_EQ(c.result.standardOutput, "");
    EXPECT_EQ(c.result.standardError, c.told);
  }
}

// The user only reads that the service is not available; the host's log
// says which file the run could not make, as whom, and where.
TEST_F(BbsUserRightsTest, TheAdaptersLogNamesTheFileAndTheUserTheyRanAs) {
  const std::string told =
      "korvan left no reply for AT U: Execution Error # 75  Path/File access "
      "error (it failed creating its reply file as " +
      kNobodyDescribed + ", in " + bbs() + ")";
  ProgramResult pg =
      asNobody("korvan-pg", {"Q1ABC-0", "0", "0", "0", "AT", "U"});
  EXPECT_EQ(pg.standardOutput, std::string(kUnavailable) + "\r\n");
  EXPECT_EQ(testing::withoutTimeStamps(pg.standardError)
                .rfind("korvan-pg: Q1ABC: " + told, 0),
            0u)
      << pg.standardError;

  ProgramResult session =
      asNobody("korvan-session", {}, "Q1ABC\r\nAT U\r\nAT U\r\nB\r\n");
  EXPECT_EQ(session.exitCode, 0) << session.standardError;
  EXPECT_NE(session.standardOutput.find(kUnavailable), std::string::npos);
  // Told once as it came, then counted: the same file both times.
  EXPECT_EQ(testing::withoutTimeStamps(session.standardError),
            "korvan-session: Q1ABC: " + told +
                "; users are told the service is not available (korvan "
                "--check in the BBS directory tells what to mend)\n"
                "korvan-session: Q1ABC: 1 time more in this session: " +
                told +
                "; users are told the service is not available (korvan "
                "--check in the BBS directory tells what to mend)\n");
}

}  // namespace
}  // namespace korvan
