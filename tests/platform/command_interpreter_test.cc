// The copy command's contract, run over whichever host's interpreter the
// build has (cp on POSIX, cmd's COPY on Windows; their own test files keep
// what only their host does): the copy takes the target's place whole, a
// failed one leaves the target as it was, what the command says goes to
// the console output file, and no temporary file stays behind.
#include "platform/command_interpreter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "support/temp_dir.h"

namespace korvan {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::writeFile;

class CommandInterpreterTest : public ::testing::Test {
 protected:
  CommandInterpreterTest() {
    writeFile(dir_.file("COPY.DAT"), "old");
    writeFile(dir_.file("KORVAN.TMP"), "older output");
  }

  CommandInterpreter& interpreter() {
    return *host_.platform().commandInterpreter;
  }
  int entries() const {
    int count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(dir_.path())) {
      ++count;
    }
    return count;
  }

  TempDir dir_;

 private:
  HostPlatform host_;
};

TEST_F(CommandInterpreterTest, CopyTakesTheTargetsPlaceWhole) {
  writeFile(dir_.file("WP.DAT"), std::string(5000, 'r'));
  interpreter().copyFile("WP.DAT", "copy.dat", "KORVAN.TMP");
  EXPECT_EQ(readFile(dir_.file("COPY.DAT")), std::string(5000, 'r'));
  EXPECT_NE(readFile(dir_.file("KORVAN.TMP")), "older output");
  EXPECT_EQ(entries(), 3) << "the temporary name is gone";
}

TEST_F(CommandInterpreterTest, FailedCopyLeavesTheTargetAndSaysWhy) {
  interpreter().copyFile("MISSING.DAT", "COPY.DAT", "KORVAN.TMP");
  EXPECT_EQ(readFile(dir_.file("COPY.DAT")), "old");
  std::string said = readFile(dir_.file("KORVAN.TMP"));
  EXPECT_NE(said, "");
  EXPECT_NE(said, "older output");
  EXPECT_EQ(entries(), 2) << "no temporary file stays";
}

}  // namespace
}  // namespace korvan
