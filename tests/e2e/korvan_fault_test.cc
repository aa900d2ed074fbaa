// Faults met by whole runs of the built korvan: a full disk, no file handle
// left, missing directories, an error log that cannot be written. Each one
// ends through the error trap with its number, one console report and one
// whole ERROR.LOG entry, exit code 0, and leaves every stored file as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "driver/signature.h"
#include "e2e/bbs_directory.h"
#include "e2e/bbs_files.h"
#include "e2e/cases_left_out.h"
#include "support/program_runner.h"
#include "support/scratch_directory.h"
#include "support/white_pages_fixture.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;
using testing::BbsDirectory;
using testing::CasesLeftOut;
using testing::errorLogEntry;
using testing::errorReport;
using testing::fileExists;
using testing::hostFacts;
using testing::makeFullDevice;
using testing::ProgramResult;
using testing::readFile;
using testing::ScratchDirectory;
using testing::whitePagesRecord;
using testing::workedExampleFile;
using testing::writeFile;

const std::string kEarlierEntry = errorLogEntry(53);
const std::string kHelpText = "Send WP AT to list the BBSs\r\n";

// A file's bytes and the time it was last written: a run that wrote to it,
// even the same bytes, changes the one or the other.
struct StoredFile {
  std::string bytes;
  fs::file_time_type written;

  static StoredFile of(const fs::path& path) {
    return {readFile(path), fs::last_write_time(path)};
  }
  bool operator==(const StoredFile&) const = default;
};

// The files a BBS directory keeps from run to run, taken before a run and
// compared after it.
struct StoredFiles {
  std::vector<std::string> names;
  std::vector<StoredFile> before;

  void take(const BbsDirectory& dir) {
    before.clear();
    for (const std::string& name : names) {
      before.push_back(StoredFile::of(dir.file(name)));
    }
  }
  void expectUnchanged(const BbsDirectory& dir) const {
    for (std::size_t i = 0; i < names.size(); ++i) {
      EXPECT_TRUE(StoredFile::of(dir.file(names[i])) == before[i])
          << names[i] << " was changed";
    }
  }
};

// A white-pages file whose record 1 and unread bytes hold data of the host
// BBS, and whose last record is cut short: a run that wrote anything back,
// or filled the part-record, would show.
std::string hostWhitePagesFile() {
  std::string file(272, '\xA5');
  for (int i = 0; i < 8; ++i) {
    std::string record = whitePagesRecord(
        {'U', static_cast<std::uint8_t>(i * 5),
         std::string("Q").append(std::to_string(i)) + "TO",
         std::string("Q").append(std::to_string(i % 3)) + "BBS"});
    record.replace(27, 245, std::string(245, static_cast<char>('a' + i)));
    file += record;
  }
  return file + std::string(200, '\x5A');
}

// A reply or log can be a device node of the full device (POSIX hosts, as
// root). A link to the device would not do: korvan writes no file it
// creates through a link.
bool hasFullDevice() {
  static const bool can = [] {
    ScratchDirectory probe("korvan-full-device");
    return makeFullDevice((probe.path() / "FULL").string());
  }();
  return can;
}

void plantFullDevice(const BbsDirectory& d, const char* name) {
  ASSERT_TRUE(makeFullDevice(d.file(name)));
}

TEST(KorvanFaultTest, EachFaultEndsThroughTheTrapWithItsNumber) {
  struct Case {
    const char* what;
    std::function<void(const BbsDirectory&)> arrange;
    const char* requestLine;
    int fileLimit;
    int number;
    const char* message;
    std::optional<std::string> replyAfter;  // nothing: no reply file left
    bool toFullDevice = false;              // a device node of the full device
  } cases[] = {
      {"listing to a reply name resolving to /dev/full",
       [](const BbsDirectory& d) { plantFullDevice(d, "U7.OUT"); },
       "@U7 <NOCALL> *AT", 0, 61, "Disk full", std::nullopt, true},
      {"help reply to /dev/full",
       [](const BbsDirectory& d) { plantFullDevice(d, "U7.OUT"); },
       "@U7 <NOCALL> *AT ?", 0, 61, "Disk full", std::nullopt, true},
      {"information reply to /dev/full",
       [](const BbsDirectory& d) { plantFullDevice(d, "U7.OUT"); },
       "@U7 <NOCALL> *AT I", 0, 61, "Disk full", std::nullopt, true},
      {"What reply to /dev/full",
       [](const BbsDirectory& d) { plantFullDevice(d, "U7.OUT"); },
       "@U7 <NOCALL> *", 0, 61, "Disk full", std::nullopt, true},
      {"no handle left for the help file", nullptr, "@U7 <NOCALL> *AT ?", 4, 67,
       "Too many files", ""},
      {"no handle left for the What reply, the setup file still open",
       [](const BbsDirectory& d) {
         d.writeConfiguration(" ", "WP.DAT", "WP.DAT", "");
       },
       "@U7 <NOCALL> *", 4, 67, "Too many files", std::nullopt},
      {"white-pages file in a missing directory",
       [](const BbsDirectory& d) {
         d.writeConfiguration(" ", "NODIR\\WP.DAT", "NODIR\\WP.DAT", "Note");
       },
       "@U7 <NOCALL> *AT", 0, 76, "Path not found", std::nullopt},
      {"white-pages path through a file",
       [](const BbsDirectory& d) {
         d.writeConfiguration(" ", "WP.DAT\\WP.DAT", "WP.DAT\\WP.DAT", "");
       },
       "@U7 <NOCALL> *TO", 0, 76, "Path not found", std::nullopt},
  };
  CasesLeftOut leftOut;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (leftOut.leftOut(!c.toFullDevice || hasFullDevice(), c.what,
                        "no full device can be made here") ||
        leftOut.leftOut(c.fileLimit == 0 || hostFacts().openFileLimit, c.what,
                        "no limit of open files")) {
      continue;
    }
    BbsDirectory dir;
    dir.writeConfiguration(" ", "WP.DAT", "WP.DAT", "Net at 8");
    writeFile(dir.file("WP.DAT"), hostWhitePagesFile());
    writeFile(dir.file("KORVAN.REP"), kHelpText);
    if (c.arrange) c.arrange(dir);
    writeFile(dir.file("ERROR.LOG"), kEarlierEntry);
    StoredFiles stored{{"KORVAN.CFG", "WP.DAT", "KORVAN.REP"}, {}};
    stored.take(dir);

    ProgramResult result = dir.korvan(c.requestLine, c.fileLimit);

    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.standardError, errorReport(c.number, c.message));
    EXPECT_EQ(readFile(dir.file("ERROR.LOG")),
              kEarlierEntry + errorLogEntry(c.number));
    stored.expectUnchanged(dir);
    if (c.toFullDevice) {
      EXPECT_TRUE(fs::is_character_file(dir.file("U7.OUT")));
    } else if (c.replyAfter) {
      EXPECT_EQ(readFile(dir.file("U7.OUT")), *c.replyAfter);
    } else {
      EXPECT_FALSE(fileExists(dir.file("U7.OUT")));
    }
    EXPECT_FALSE(fileExists(dir.file("NODIR")));
  }
  leftOut.report();
}

TEST(KorvanFaultTest, ErrorLogThatCannotBeWrittenEndsTheRunOnce) {
  struct Case {
    const char* what;
    std::function<void(const BbsDirectory&)> arrange;
    bool fullDevice = false;
    bool symbolicLink = false;
  } cases[] = {
      {"ERROR.LOG is a directory",
       [](const BbsDirectory& d) {
         fs::create_directory(d.file("ERROR.LOG"));
         writeFile(d.file("ERROR.LOG/inside"), "kept");
       }},
      {"ERROR.LOG is the full device",
       [](const BbsDirectory& d) { plantFullDevice(d, "ERROR.LOG"); }, true,
       false},
      {"ERROR.LOG resolves into a missing directory",
       [](const BbsDirectory& d) {
         fs::create_symlink("NODIR/ERROR.LOG", d.file("ERROR.LOG"));
       },
       false, true},
  };
  CasesLeftOut leftOut;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (leftOut.leftOut(!c.fullDevice || hasFullDevice(), c.what,
                        "no full device can be made here") ||
        leftOut.leftOut(!c.symbolicLink || hostFacts().symbolicLinks, c.what,
                        "no symbolic links")) {
      continue;
    }
    BbsDirectory dir;
    dir.writeConfiguration(" ", "WP.DAT", "WP.DAT", "Net at 8");
    writeFile(dir.file("WP.DAT"), workedExampleFile());
    c.arrange(dir);
    StoredFiles stored{{"KORVAN.CFG", "WP.DAT"}, {}};
    stored.take(dir);

    ProgramResult result = dir.korvan("@NODIR\\U7 <NOCALL> *AT");

    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.signal, 0);
    // The report is shown once: the failed log write does not trap again.
    EXPECT_EQ(result.standardError, errorReport(76, "Path not found"));
    stored.expectUnchanged(dir);
    EXPECT_FALSE(fileExists(dir.file("NODIR")));
    if (fs::is_directory(dir.file("ERROR.LOG"))) {
      EXPECT_EQ(readFile(dir.file("ERROR.LOG/inside")), "kept");
      EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("ERROR.LOG")),
                              fs::directory_iterator()),
                1);
    }
  }
  leftOut.report();
}

TEST(KorvanFaultTest,
     WorkingCopyIntoAMissingDirectoryFailsSilentlyThenTheListingTraps) {
  struct Case {
    const char* what;
    const char* workingCopy;
  } cases[] = {
      {"missing directory", "NODIR\\WC.DAT"},
      {"a file in place of the directory", "WP.DAT\\WC.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BbsDirectory dir;
    dir.writeConfiguration(" ", "WP.DAT", c.workingCopy, "Net at 8");
    writeFile(dir.file("WP.DAT"), hostWhitePagesFile());
    StoredFiles stored{{"KORVAN.CFG", "WP.DAT"}, {}};
    stored.take(dir);

    ProgramResult result = dir.korvan("@U7 <NOCALL> *AT");

    EXPECT_EQ(result.exitCode, 0);
    // The copy's own failure is only in KORVAN.TMP; the listing then opens
    // the working-copy path, whose directory is not there.
    EXPECT_FALSE(readFile(dir.file("KORVAN.TMP")).empty());
    EXPECT_EQ(result.standardError, errorReport(76, "Path not found"));
    EXPECT_EQ(readFile(dir.file("ERROR.LOG")), errorLogEntry(76));
    EXPECT_FALSE(fileExists(dir.file("U7.OUT")));
    EXPECT_FALSE(fileExists(dir.file("NODIR")));
    stored.expectUnchanged(dir);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"ERROR.LOG", "KORVAN.CFG",
                                              "KORVAN.TMP", "WP.DAT"}));
  }
}

TEST(KorvanFaultTest, WhitePagesBytesAreUnchangedByEveryRun) {
  struct Case {
    const char* requestLine;
    bool replyToDevFull = false;
  } cases[] = {
      {"@U7 <NOCALL> *AT"},        {"@U7 <NOCALL> *TO"},
      {"@U7 <NOCALL> *AT U"},      {"@U7 <NOCALL> *AT UX"},
      {"@U7 <NOCALL> *XY"},        {"@U7 <NOCALL> *AT ?"},
      {"@U7 <NOCALL> *AT I"},      {"@U7 <NOCALL> *"},
      {"@NODIR\\U7 <NOCALL> *TO"}, {"@U7 <NOCALL> *AT", true},
  };
  struct Setup {
    const char* what;
    const char* workingCopy;  // the same path: no copy
    fs::perms permissions;
  } setups[] = {
      {"read-write, no copy", "WP.DAT",
       fs::perms::owner_read | fs::perms::owner_write},
      {"read-only, no copy", "WP.DAT", fs::perms::owner_read},
      {"read-write, through a working copy", "WC.DAT",
       fs::perms::owner_read | fs::perms::owner_write},
  };
  const std::string original = hostWhitePagesFile();
  CasesLeftOut leftOut;
  for (const Setup& setup : setups) {
    BbsDirectory dir;
    dir.writeConfiguration(" ", "WP.DAT", setup.workingCopy, "Net at 8");
    writeFile(dir.file("WP.DAT"), original);
    fs::permissions(dir.file("WP.DAT"), setup.permissions);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(setup.what) + ": " + c.requestLine);
      if (leftOut.leftOut(!c.replyToDevFull || hasFullDevice(),
                          std::string(setup.what) + ": reply to /dev/full",
                          "no /dev/full or no symbolic links")) {
        continue;
      }
      fs::remove(dir.file("U7.OUT"));
      if (c.replyToDevFull) fs::create_symlink("/dev/full", dir.file("U7.OUT"));
      StoredFiles stored{{"WP.DAT"}, {}};
      stored.take(dir);

      ProgramResult result = dir.korvan(c.requestLine);

      EXPECT_EQ(result.exitCode, 0);
      EXPECT_EQ(result.signal, 0);
      stored.expectUnchanged(dir);
      EXPECT_EQ(readFile(dir.file("WP.DAT")), original);
      if (fileExists(dir.file("WC.DAT"))) {
        EXPECT_EQ(readFile(dir.file("WC.DAT")), original);
      }
    }
  }
  leftOut.report();
}

}  // namespace
}  // namespace korvan
