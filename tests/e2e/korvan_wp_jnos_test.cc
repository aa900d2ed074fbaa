// The real host: JNOS writes its own white pages from the messages BBSs
// forward to it (the sender and each R: line) and from a WP Update, first
// to spool/wp/wpages.new and at a merge into wpages; korvan-wp import
// --from jnos, given the spool/wp directory as docs/jnos.md says, turns
// what is there before and after the merge into white pages, and korvan's
// listings hold what JNOS took in. Skipped where JNOS cannot be run (root,
// /dev/net/tun, KORVAN_JNOS: see support/jnos_host.h).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/bbs_directory.h"
#include "e2e/bbs_files.h"
#include "support/jnos_host.h"

namespace korvan {
namespace {

using testing::BbsDirectory;
using testing::JnosGuide;
using testing::JnosHost;
using testing::JnosUser;
using testing::ProgramResult;
using testing::Tallies;

std::string listing(const Tallies& tallies, const std::string& word,
                    const std::string& argument = "") {
  return testing::listingReply(tallies, "Q9ZZZ", word, argument);
}

class KorvanWpJnosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto reason = JnosHost::unavailable()) GTEST_SKIP() << *reason;
    bbs_.writeConfiguration(" ", "WP.DAT", "WP.DAT", "");
    host_ = std::make_unique<JnosHost>(bbs_.path() / "jnos");
    ASSERT_TRUE(host_->start()) << host_->log();
  }

  // The guide's import: JNOS's spool/wp directory into WP.DAT.
  ProgramResult import() {
    return bbs_.run("korvan-wp",
                    JnosGuide::importArguments(bbs_.path().string(),
                                               host_->root().string()));
  }

  std::string ask(const std::string& request) {
    EXPECT_EQ(bbs_.korvan("@U7 <Q9ZZZ> " + request).exitCode, 0);
    return bbs_.reply("U7.OUT").value_or("(no reply file)");
  }

  std::string whitePagesFile(const std::string& name) const {
    return testing::readFileIfThere(host_->whitePagesDirectory() / name)
        .value_or("(none)");
  }

  BbsDirectory bbs_;
  std::unique_ptr<JnosHost> host_;
};

TEST_F(KorvanWpJnosTest, WhatJnosWritesIsImportedBeforeAndAfterItsMerge) {
  // A message forwarded from W1ABC at W3QQQ through K2XYZ, and a WP Update
  // from K2XYZ.
  ASSERT_TRUE(host_->forward(
      "SP N0USR @ " + std::string(JnosHost::kBbsAddress) + " < W1ABC $BID1001",
      "Hello",
      "R:270102/1200Z @:K2XYZ.#NNJ.NJ.USA.NOAM [Town] #1\r\n"
      "R:270102/1100Z @:W3QQQ.#EPA.PA.USA.NOAM #2\r\n\r\nbody line\r\n"))
      << host_->log();
  ASSERT_TRUE(host_->forward(
      "SB WP @ WW < K2XYZ $WPUPD1", "WP Update",
      "R:270102/1200Z @:K2XYZ.#NNJ.NJ.USA.NOAM\r\n\r\n"
      "On 270101 N5AAA/U @ N5BBB.#NTX.TX.USA.NOAM zip 75001 Alice Dallas\r\n"
      "On 270101 N6CCC/G @ N6DDD.#SCA.CA.USA.NOAM zip ? ? ?\r\n"))
      << host_->log();
  ASSERT_TRUE(host_->waitForWhitePages(
      "wpages.new", {"w1abc@w3qqq", "N5AAA@N5BBB", "N6CCC@N6DDD"}))
      << whitePagesFile("wpages.new");

  // Before any merge JNOS has written no wpages at all.
  EXPECT_FALSE(testing::fileExists(host_->whitePagesDirectory() / "wpages"));
  ProgramResult before = import();
  ASSERT_EQ(before.exitCode, 0) << before.standardError;
  EXPECT_EQ(ask("*AT U"),
            listing({{"N5BBB", 1}, {"N6DDD", 1}, {"W3QQQ", 1}}, "AT", "U"))
      << whitePagesFile("wpages.new");
  EXPECT_EQ(ask("*AT B"), listing({{"K2XYZ", 1}}, "AT", "B"));

  // A sysop's WP merges wpages.new into wpages.
  std::unique_ptr<JnosUser> sysop = host_->login(JnosHost::kSysop);
  ASSERT_NE(sysop, nullptr) << host_->log();
  EXPECT_NE(sysop->command("WP N7EEE @ N7FFF.#WWA.WA.USA.NOAM")
                .find("Updating database"),
            std::string::npos);
  ASSERT_TRUE(host_->waitForWhitePages("wpages.new", {}));
  ASSERT_TRUE(host_->waitForWhitePages("wpages", {"N5AAA@N5BBB"}));
  const std::string merged = whitePagesFile("wpages");
  ProgramResult after = import();
  ASSERT_EQ(after.exitCode, 0) << after.standardError;
  // JNOS 2.0o.2's merge keeps 4 of these 5 entries, every time: it drops
  // w1abc@w3qqq. The sysop's own entry has no home BBS and is left out.
  EXPECT_EQ(merged.find("w1abc@w3qqq"), std::string::npos) << merged;
  EXPECT_EQ(ask("*AT U"), listing({{"N5BBB", 1}, {"N6DDD", 1}}, "AT", "U"))
      << merged;
  EXPECT_NE(after.standardError.find("1 without a home BBS"), std::string::npos)
      << after.standardError << merged;

  // After the merge JNOS rewrites a known call's entry in wpages and puts a
  // new call in wpages.new again: the import reads both.
  const std::string from = "SP N0USR @ " + std::string(JnosHost::kBbsAddress);
  const std::string via = "R:270102/1300Z @:N8GGG.#SEO.OH.USA.NOAM #3\r\n\r\n";
  ASSERT_TRUE(
      host_->forward(from + " < N5AAA $BID1002", "Moved", via + "hi\r\n"))
      << host_->log();
  ASSERT_TRUE(host_->forward(from + " < N9HHH $BID1003", "New", via + "hi\r\n"))
      << host_->log();
  ASSERT_TRUE(host_->waitForWhitePages("wpages", {"n5aaa@n8ggg"}))
      << whitePagesFile("wpages");
  ASSERT_TRUE(host_->waitForWhitePages("wpages.new", {"n9hhh@n8ggg"}))
      << whitePagesFile("wpages.new");
  ProgramResult both = import();
  ASSERT_EQ(both.exitCode, 0) << both.standardError;
  EXPECT_EQ(ask("*AT U"), listing({{"N6DDD", 1}, {"N8GGG", 2}}, "AT", "U"))
      << whitePagesFile("wpages") << whitePagesFile("wpages.new");
}

}  // namespace
}  // namespace korvan
