// korvan-wp on a POSIX host with its standard output on a pseudo-terminal:
// make and gen refuse to write a binary file there, dump writes its text;
// import and find of a file this user may not read; and under a low
// limit of address space, an import of a huge sparse file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/bbs_directory.h"
#include "e2e/wp_sample_text.h"
#include "support/program_runner.h"
#include "support/program_start_posix.h"

namespace korvan {
namespace {

using testing::BbsDirectory;
using testing::builtProgram;
using testing::fileExists;
using testing::kRecord;
using testing::kSampleText;
using testing::readFile;
using testing::writeFile;

class KorvanWpPosixTest : public ::testing::Test {
 protected:
  BbsDirectory dir_;
};

// Runs korvan-wp with its standard output on a pseudo-terminal.
struct TerminalRun {
  int exitCode = -1;
  std::string terminalOutput;
  std::string standardError;
};

TerminalRun runOnTerminal(const std::vector<std::string>& arguments,
                          const BbsDirectory& dir) {
  TerminalRun run;
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    return run;
  }
  std::string errorFile = dir.file("stderr.txt");
  int terminal = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  int error =
      open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int devnull = testing::openNullDevice();
  if (terminal >= 0 && error >= 0) {
    pid_t child =
        testing::startProgram(builtProgram("korvan-wp"), arguments,
                              dir.options(), {devnull, terminal, error});
    int status = testing::waitForProgram(child, std::chrono::seconds(20));
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  }
  for (int fd : {terminal, error, devnull}) {
    if (fd >= 0) close(fd);
  }
  fcntl(master, F_SETFL, O_NONBLOCK);
  char chunk[4096];
  for (ssize_t got; (got = read(master, chunk, sizeof chunk)) > 0;) {
    run.terminalOutput.append(chunk, static_cast<std::size_t>(got));
  }
  close(master);
  if (fileExists(errorFile)) run.standardError = readFile(errorFile);
  return run;
}

TEST_F(KorvanWpPosixTest, MakeAndGenRefuseATerminal) {
  writeFile(dir_.file("wp.txt"), kSampleText);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"make", "wp.txt"},
        std::vector<std::string>{"gen", "--records", "10"}}) {
    SCOPED_TRACE(arguments[0]);
    TerminalRun run = runOnTerminal(arguments, dir_);
    if (run.exitCode == -1 && run.standardError.empty()) {
      GTEST_SKIP() << "no pseudo-terminal could be opened";
    }
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(run.terminalOutput, "");
    EXPECT_NE(run.standardError.find("refusing to write a binary file to a "
                                     "terminal"),
              std::string::npos)
        << run.standardError;
  }
  // dump prints text, so a terminal is where it belongs.
  writeFile(dir_.file("WP.DAT"), std::string(kRecord, '\0'));
  TerminalRun dump = runOnTerminal({"dump", "WP.DAT"}, dir_);
  EXPECT_EQ(dump.exitCode, 0) << dump.standardError;
  EXPECT_NE(dump.terminalOutput.find("# WP.DAT: 272 bytes"), std::string::npos);
}

// As a BBS user who may not read the host's file: as root, nobody runs it.
TEST_F(KorvanWpPosixTest, AFileThisUserMayNotReadIsRefusedWithTheReason) {
  writeFile(dir_.file("wpages"), "q1aaa@q2bbs 1766000000\n");
  writeFile(dir_.file("WP.DAT"), std::string(2 * kRecord, '\0'));
  chmod(dir_.file("wpages").c_str(), 0600);
  chmod(dir_.file("WP.DAT").c_str(), 0600);
  std::string program = builtProgram("korvan-wp");
  std::vector<std::string> prefix;
  if (testing::runningAsRoot()) {
    if (!std::filesystem::exists("/usr/bin/setpriv")) {
      GTEST_SKIP() << "no setpriv to run as another user";
    }
    chmod(dir_.path().c_str(), 0777);
    prefix = {"--reuid=65534", "--regid=65534", "--clear-groups"};
    for (const std::string& word : testing::commandLine(program, {})) {
      prefix.push_back(word);
    }
    program = "/usr/bin/setpriv";
  } else {
    chmod(dir_.file("wpages").c_str(), 0);
    chmod(dir_.file("WP.DAT").c_str(), 0);
  }
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"import", "--from", "jnos", "-o", "NEW.DAT", "wpages"},
       "korvan-wp: wpages: cannot be opened: Permission denied; nothing was "
       "written\n"},
      {{"find", "WP.DAT", "Q1AAA"},
       "korvan-wp: find: cannot open WP.DAT: Permission denied\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    std::vector<std::string> arguments = prefix;
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    testing::ProgramResult result =
        testing::runProgram(program, arguments, dir_.options());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.standardError, c.message);
    EXPECT_EQ(result.standardOutput, "");
  }
  EXPECT_FALSE(fileExists(dir_.file("NEW.DAT")));
}

// A FIFO where a regular file is meant would hold korvan-wp in open (the
// dry run reads -o) or be replaced by a file: each is refused, and nothing
// opens it.
TEST_F(KorvanWpPosixTest, AFifoWhereAFileIsMeantIsRefused) {
  ASSERT_EQ(mkfifo(dir_.file("FIFO").c_str(), 0600), 0);
  writeFile(dir_.file("wpages"), "q1aaa@q2bbs 1766000000\n");
  writeFile(dir_.file("wp.txt"), kSampleText);
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"import", "--from", "jnos", "--dry-run", "-o", "FIFO", "wpages"},
       "korvan-wp: import: --dry-run: FIFO is not a regular file; nothing was "
       "read\n"},
      {{"import", "--from", "jnos", "-o", "FIFO", "wpages"},
       "korvan-wp: cannot write FIFO: it is not a regular file\n"},
      {{"make", "-o", "FIFO", "wp.txt"},
       "korvan-wp: cannot write FIFO: it is not a regular file\n"},
      {{"gen", "--records", "3", "-o", "FIFO"},
       "korvan-wp: cannot write FIFO: it is not a regular file\n"},
      {{"import", "--from", "jnos", "-o", "WP.DAT", "FIFO"},
       "korvan-wp: FIFO: it is not a regular file; nothing was written\n"},
      {{"find", "FIFO", "Q1AAA"},
       "korvan-wp: find: FIFO is not a regular file\n"},
  };
  for (const Case& c : cases) {
    std::string command;
    for (const std::string& word : c.arguments) command += word + " ";
    SCOPED_TRACE(command);
    testing::ProgramOptions options = dir_.options();
    options.timeoutSeconds = 20;  // a guard: an open of the FIFO never ends
    testing::ProgramResult result =
        testing::runProgram(builtProgram("korvan-wp"), c.arguments, options);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.standardError, c.message);
    struct stat info {};
    ASSERT_EQ(lstat(dir_.file("FIFO").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "still the FIFO";
  }
  EXPECT_FALSE(fileExists(dir_.file("WP.DAT")));
}

// Whether AddressSanitizer instruments this build.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Why a limit of address space cannot be tried here; empty where it can.
// AddressSanitizer and qemu-user both reserve far more than any such limit.
std::string addressSpaceLimitLeftOut() {
  if (kAddressSanitizer) {
    return "AddressSanitizer reserves more address space than the limit";
  }
  if (!testing::targetEmulator().empty()) {
    return "qemu-user reserves more address space than the limit";
  }
  return "";
}

// korvan-wp with the arguments, its address space limited to this many KiB
// by the shell's ulimit (the words reach it as arguments, never as script).
testing::ProgramResult runWithAddressSpace(
    const std::string& kib, const std::vector<std::string>& arguments,
    const BbsDirectory& dir) {
  std::vector<std::string> words = {"-c",
                                    "ulimit -v \"$1\" && shift && exec \"$@\"",
                                    "sh", kib, builtProgram("korvan-wp")};
  words.insert(words.end(), arguments.begin(), arguments.end());
  return testing::runProgram("/bin/sh", words, dir.options());
}

// A sparse WP.SYS of 3 million zero records (606 MB, all killed): the
// table grows with what is kept, not with the file's length (which would
// take 64 MiB for its slots alone), so the import runs within 32 MiB of
// address space and keeps nothing.
TEST_F(KorvanWpPosixTest, HugeSparseFbbFileImportsInLittleMemory) {
  if (std::string reason = addressSpaceLimitLeftOut(); !reason.empty()) {
    GTEST_SKIP() << reason;
  }
  constexpr std::uintmax_t kRecords = 3000000;
  writeFile(dir_.file("WP.SYS"), "");
  std::filesystem::resize_file(dir_.file("WP.SYS"), kRecords * 202);
  testing::ProgramResult result = runWithAddressSpace(
      "32768",
      {"import", "--from", "fbb", "--allow-empty", "-o", "WP.DAT", "WP.SYS"},
      dir_);
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(result.standardError,
            "korvan-wp: import: read 3000000, kept 0 (0 stale), left out "
            "3000000: 3000000 without a call sign\n");
  EXPECT_EQ(std::filesystem::file_size(dir_.file("WP.DAT")), 272u);
}

// find writes each record it finds as it reads: a sparse file of 400 000
// zero records, every one of which holds the empty call, is told within
// 32 MiB of address space (kept, the records would take 115 MB).
TEST_F(KorvanWpPosixTest, FindWritesWhatItFindsAsItReads) {
  if (std::string reason = addressSpaceLimitLeftOut(); !reason.empty()) {
    GTEST_SKIP() << reason;
  }
  constexpr std::uintmax_t kRecords = 400000;
  writeFile(dir_.file("WP.DAT"), "");
  std::filesystem::resize_file(dir_.file("WP.DAT"), kRecords * kRecord);
  std::vector<std::string> words = {
      "-c",   "ulimit -v 32768 && exec \"$@\" > found.txt",
      "sh",   builtProgram("korvan-wp"),
      "find", "WP.DAT",
      ""};
  testing::ProgramResult result =
      testing::runProgram("/bin/sh", words, dir_.options());
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(result.standardError, "");
  std::string found = readFile(dir_.file("found.txt"));
  EXPECT_EQ(testing::countOf(found, "\n"), kRecords);
  EXPECT_TRUE(
      found.ends_with(": record 400000: TO (none), AT (none), type "
                      "\\x00, status 0: current\n"))
      << found.substr(found.size() > 200 ? found.size() - 200 : 0);
}

// A sparse WP.cfg of 1 GB is read whole before libconfig sees it: within
// 64 MiB of address space the allocation fails, which ends the run with a
// message and exit status 1, the old WP.DAT kept and no temporary file left.
TEST_F(KorvanWpPosixTest, AnAllocationFailureIsAMessageNotAnAbort) {
  if (std::string reason = addressSpaceLimitLeftOut(); !reason.empty()) {
    GTEST_SKIP() << reason;
  }
  writeFile(dir_.file("WP.DAT"), "the old file");
  writeFile(dir_.file("WP.cfg"), "");
  std::filesystem::resize_file(dir_.file("WP.cfg"), std::uintmax_t{1} << 30);
  testing::ProgramResult result = runWithAddressSpace(
      "65536", {"import", "--from", "bpq", "-o", "WP.DAT", "WP.cfg"}, dir_);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.standardError,
            "korvan-wp: not enough memory; nothing was written\n");
  EXPECT_EQ(readFile(dir_.file("WP.DAT")), "the old file");
  std::size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_.path())) {
    files += e.path().filename().string().starts_with(".") ? 100 : 1;
  }
  EXPECT_EQ(files, 2u) << "WP.DAT and WP.cfg, no temporary file";
}

}  // namespace
}  // namespace korvan
