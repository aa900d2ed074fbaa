/*
 * Judges whether a run in the present BBS directory would work, and gathers the findings as lines
 * with a verdict each. The checks go from the user's rights and the directory through KORVAN.CFG
 * to the files it names, then to the callbook and ERROR.LOG. Facts about paths and rights come
 * from HostInspection, contents are read through FileSystem, and a RunError caught on the way
 * becomes a line of the report. The configuration steers the later steps: without it the checks of
 * the files it names are left out, and log entries are explained less exactly.
 */
#include "check/self_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>

#include "callbook/callbook.h"
#include "check/error_log_entries.h"
#include "check/failure_words.h"
#include "check/white_pages_form.h"
#include "check/whole_file_reading.h"
#include "common/run_error.h"
#include "driver/configuration.h"
#include "driver/dispatcher.h"
#include "driver/help_reply.h"
#include "errors/error_log.h"
#include "errors/error_messages.h"
#include "importers/import_sources.h"
#include "platform/file_system.h"
#include "platform/host_inspection.h"
#include "platform/host_words.h"
#include "platform/process.h"
#include "whitepages/whitepages_format.h"

namespace korvan {
namespace {

std::string quoted(std::string_view text) {
  return std::string("\"").append(escapedForDisplay(text)) + "\"";
}

struct LineEnds {
  std::uint64_t crLf = 0;
  std::uint64_t crAlone = 0;
  std::uint64_t lfAlone = 0;
};

// Reads the whole file, counting its kinds of line end.
LineEnds countLineEnds(FileSystem& fileSystem, std::string_view name) {
  LineEnds ends;
  // Kept outside the block function, so that a CR at the end of one block still pairs with an LF
  // at the start of the next.
  bool afterCr = false;
  readWholeFile(fileSystem, name, [&](std::string_view block) {
    for (char c : block) {
      if (c == kLineFeed) {
        // A CR is counted as alone when it is met and taken back when an LF follows. For CR LF,
        // crAlone goes to 1, then crLf becomes 1 and crAlone returns to 0. CR CR LF leaves one of
        // each, and LF LF counts two lone LF.
        ++(afterCr ? ends.crLf : ends.lfAlone);
        if (afterCr) --ends.crAlone;
      }
      if (c == kCarriageReturn) ++ends.crAlone;
      afterCr = c == kCarriageReturn;
    }
  });
  return ends;
}

// Made for a single run: the steps add to report_ in the order they are called, and run moves it
// out at the end. The platform and the call sign are held by reference and must outlive the
// object.
class BbsDirectoryCheck {
 public:
  BbsDirectoryCheck(Platform& platform, const std::optional<Text>& callSign)
      : platform_(platform),
        fileSystem_(*platform.fileSystem),
        inspection_(*platform.hostInspection),
        callSign_(callSign),
        user_(inspection_.user()) {}

  CheckReport run() {
    checkUser();
    checkDirectory();
    // An empty result has already been reported by readTheConfiguration. The callbook and the log
    // don't depend on it, so they are checked in either case.
    std::optional<Configuration> configuration = readTheConfiguration();
    if (configuration) {
      checkHelpFile(configuration->homeDirectory);
      // Whether a run makes a copy decides which file the search reads. With WP.DAT on both lines
      // copied is false, so the white-pages file is checked as the one searched; this matters for
      // what is said when it is missing.
      bool copied = checkWorkingCopy(*configuration);
      checkWhitePagesFile(configuration->whitePagesFilePath, !copied);
    }
    checkCallbook();
    reportErrorLog(configuration);
    return std::move(report_);
  }

 private:
  void say(Verdict verdict, std::string subject, std::string finding) {
    report_.lines.push_back({verdict, std::move(subject), std::move(finding)});
  }

  // Whose rights the check judges with: root's open every file, so a
  // directory root made can pass here and fail every request of the host's
  // user.
  void checkUser() {
    if (user_.opensEveryFile) {
      say(Verdict::kNote, "checked as " + user_.described,
          "who may open every file: give --as USER (the user the host runs "
          "korvan as) to judge with that user's rights");
    } else {
      say(Verdict::kFine, "checked as " + user_.described,
          "every file is judged with this user's rights");
    }
  }

  // What root runs to give the file (or the directory and all in it) to
  // the user checked as.
  std::string chownAdvice(const std::string& hostPath, bool all = false) {
    // Starts with "; " because it is put at the end of a finding that already names the trouble.
    return "; as root: chown " + std::string(all ? "-R " : "") + user_.name +
           " " + hostPath;
  }

  void checkDirectory() {
    // The name is relative, so its parent is the BBS directory. The parent's facts are all that is
    // used here; the file itself is looked for later.
    PathFacts here = inspection_.inspect(kConfigurationFileName);
    std::string directory = inspection_.workingDirectory();
    if (here.parentWritable) {
      say(Verdict::kFine, "BBS directory",
          directory + " (KORVAN.CFG, reply files and ERROR.LOG live here)");
    } else {
      say(Verdict::kProblem, "BBS directory",
          directory + " cannot be written by " + user_.described +
              ": no reply file and no ERROR.LOG entry can be made here, and "
              "every request is answered \"not available\"" +
              chownAdvice(directory, true));
    }
  }

  // Reports the file's line ends; false when the file cannot be read (and
  // that is reported).
  bool checkLineEnds(std::string_view name, std::string_view misreading) {
    // Counting reads the file to its end, so this doubles as the test that it can be read at all.
    // misreading tells what a run makes of a file with LF only, which differs between KORVAN.CFG
    // and the help file.
    LineEnds ends;
    try {
      ends = countLineEnds(fileSystem_, name);
    } catch (const RunError& error) {
      // A change of owner is advised just when the file is there and this user may not read it;
      // for a disk error, say, it would be no cure.
      PathFacts facts = inspection_.inspect(name);
      say(Verdict::kProblem, std::string(name),
          "cannot be read: " + failureWords(error.number()) +
              (facts.exists && !facts.readable ? chownAdvice(facts.hostPath)
                                               : ""));
      return false;
    }
    std::string subject = std::string(name) + " line ends";
    // The order of the cases matters. Four LF and no CR are a problem, since no line would end;
    // three CR LF and one lone LF are a note of one line run into the next; no line end of any
    // kind comes third.
    if (ends.lfAlone > 0 && ends.crLf == 0 && ends.crAlone == 0) {
      say(Verdict::kProblem, subject,
          "LF only: korvan reads lines ended by CR, so " +
              std::string(misreading) + "; " +
              std::string(hostWords().lineEndsAdvice));
    } else if (ends.lfAlone > 0) {
      say(Verdict::kNote, subject,
          "mixed: " + std::to_string(ends.lfAlone) +
              " lone LF stay inside the line before them; " +
              std::string(hostWords().lineEndsAdvice));
    } else if (ends.crLf == 0 && ends.crAlone == 0) {
      say(Verdict::kNote, subject, "none: the file is one line");
    } else {
      // No lone LF is left at this point. A single CR without LF is enough to say "CR", even among
      // CR LF pairs, as the CR ends the line in both.
      say(Verdict::kFine, subject, ends.crAlone > 0 ? "CR" : "CR LF");
    }
    // True means that the file could be read, not that its line ends are right: after an LF-only
    // KORVAN.CFG the caller still goes on to parse it.
    return true;
  }

  std::optional<Configuration> readTheConfiguration() {
    // The steps go from the plainest cause to the finest: the file is missing, can't be read,
    // raises an error when parsed, or has too few lines. The line ends are reported before parsing
    // because LF-only ends explain why a file with four visible lines is found too short.
    if (fileSystem_.findNormalFile(kConfigurationFileName).empty()) {
      say(Verdict::kProblem, "KORVAN.CFG",
          "not found here: a run only beeps and prints " +
              quoted(setupFileMessage(kConfigurationFileName)) +
              " on the console, and writes no ERROR.LOG entry");
      return std::nullopt;
    }
    if (!checkLineEnds(kConfigurationFileName,
                       "the whole file reads as its line 1 and every run ends "
                       "with the setup-file message")) {
      return std::nullopt;
    }
    std::optional<Configuration> configuration;
    try {
      FileTable files(fileSystem_);
      configuration = readConfiguration(fileSystem_, files);
    } catch (const RunError& error) {
      say(Verdict::kProblem, "KORVAN.CFG",
          "cannot be read: " + failureWords(error.number()));
      return std::nullopt;
    }
    if (!configuration) {
      say(Verdict::kProblem, "KORVAN.CFG",
          "ends before its fourth line: a run only beeps and prints the "
          "setup-file message, and writes no ERROR.LOG entry");
      return std::nullopt;
    }
    reportValues(*configuration);
    return configuration;
  }

  void reportValues(const Configuration& configuration) {
    say(Verdict::kFine, "line 1, home directory",
        quoted(configuration.homeDirectory));
    say(Verdict::kFine, "line 2, white-pages file",
        quoted(configuration.whitePagesFilePath));
    say(Verdict::kFine, "line 3, working copy",
        quoted(configuration.workingCopyPath));
    if (configuration.sysopNote.empty()) {
      say(Verdict::kNote, "line 4, sysop note",
          "empty: replies carry no sysop note");
    } else {
      say(Verdict::kFine, "line 4, sysop note",
          quoted(configuration.sysopNote));
    }
  }

  void checkHelpFile(const Text& homeDirectory) {
    const Text& home = homeDirectory;
    // The two texts are joined as they stand, so "C:\BBS" leads to "C:\BBSKORVAN.REP". An empty
    // home directory is no problem: it gives the bare name. The check goes on with the joined
    // name, since that is the one looked for.
    if (!home.empty() && home.back() != '\\' && home.back() != '/') {
      say(Verdict::kProblem, "home directory",
          quoted(home) +
              " does not end with \\ or /, so the help file is "
              "looked for as " +
              quoted(home + Text(kHelpFileName)));
    }
    Text helpFile = home + Text(kHelpFileName);
    PathFacts facts = inspection_.inspect(helpFile);
    std::string subject = "help file " + quoted(helpFile);
    if (!facts.problem.empty()) {
      say(Verdict::kProblem, subject,
          facts.problem +
              ": help requests get the notice that no help "
              "file is provided");
      return;
    }
    subject += " (here " + facts.hostPath + ")";
    // This comes before the test for reading rights because a missing file or a directory still
    // gets the user a notice, hence a note. A file that is there but can't be read makes the
    // request fail, hence a problem.
    if (fileSystem_.findNormalFile(helpFile).empty()) {
      say(Verdict::kNote, subject,
          std::string(facts.directory ? "is a directory" : "not there") +
              ": help requests get the notice that no help file is "
              "provided, followed by the sysop note");
      return;
    }
    if (!facts.readable) {
      say(Verdict::kProblem, subject,
          "cannot be read by " + user_.described +
              ": every help request ends in " +
              failureWords(kErrorPathFileAccess) + chownAdvice(facts.hostPath));
      return;
    }
    say(Verdict::kFine, subject, "found and readable");
    // The result is not needed: a failure to read has been reported inside, and nothing more is
    // checked about the help file.
    checkLineEnds(helpFile,
                  "the help reply is one long line, and error 14 once the "
                  "file passes 32767 bytes");
  }

  // Reports the working copy; true when a run makes one.
  bool checkWorkingCopy(const Configuration& configuration) {
    const Text& from = configuration.whitePagesFilePath;
    const Text& to = configuration.workingCopyPath;
    // The texts are compared, not the files they lead to: "WP.DAT" and ".\WP.DAT" count as two
    // files, and a copy is expected. stepFile compares in the same way, so both must change
    // together.
    if (from == to) {
      say(Verdict::kFine, "working copy",
          "none: line 3 names the white-pages file itself, so the search "
          "reads it directly");
      return false;
    }
    checkCopyCommand(from, to);
    std::string program = inspection_.copyProgram();
    if (program.empty()) {
      say(Verdict::kProblem, "copy program",
          "not found: every request that needs the working copy ends in " +
              failureWords(kErrorFileNotFound));
    } else {
      say(Verdict::kFine, "copy program", program);
    }
    PathFacts facts = inspection_.inspect(to);
    std::string subject = "working copy " + quoted(to);
    if (!facts.problem.empty()) {
      // Each case relies on the ones before it: a path with a problem has no place to judge, and
      // rights on a directory mean something just when it exists.
      say(Verdict::kProblem, subject, facts.problem);
    } else if (!facts.parentIsDirectory) {
      say(Verdict::kProblem, subject + " (here " + facts.hostPath + ")",
          "its directory " + facts.parent +
              " does not exist: the copy fails without a word and every "
              "listing request ends in " +
              failureWords(kErrorPathNotFound));
    } else if (!facts.parentWritable || (facts.exists && !facts.writable)) {
      // A copy that does not exist yet needs a writable directory; one that exists must be
      // writable itself as well. The advice names the file when it is there and its directory when
      // it is not.
      say(Verdict::kProblem, subject + " (here " + facts.hostPath + ")",
          "cannot be written by " + user_.described +
              ": the copy fails without a word and the search reads what "
              "the working copy held before" +
              chownAdvice(facts.exists ? facts.hostPath : facts.parent));
    } else {
      say(Verdict::kFine, subject + " (here " + facts.hostPath + ")",
          "can be written; each request copies the white-pages file to it");
      // The empty host path marks this as the working copy, so few records give a note instead of
      // a warning and odd bytes are not reported a second time.
      if (facts.exists) describeRecords(to, "working copy records", "");
    }
    // True also after a problem above: it says that the configuration asks for a copy, not that
    // the copy would succeed.
    return true;
  }

  void checkCopyCommand(const Text& from, const Text& to) {
    Text command;
    try {
      // Building the command can itself raise an error when the two paths are very long; that is
      // reported here and the length test is skipped.
      command = copyCommandText(from, to);
    } catch (const RunError& error) {
      say(Verdict::kProblem, "copy command",
          "too long to build: every request ends in " +
              failureWords(error.number()));
      return;
    }
    std::string length = std::to_string(command.size()) + " characters";
    // A command of exactly kLongestCommandText characters still passes.
    if (command.size() > kLongestCommandText) {
      say(Verdict::kProblem, "copy command",
          quoted(command) + " is " + length + ", more than " +
              std::to_string(kLongestCommandText) + ": every request ends in " +
              failureWords(kErrorIllegalFunctionCall));
    } else {
      say(Verdict::kFine, "copy command",
          length + " (at most " + std::to_string(kLongestCommandText) + ")");
    }
  }

  // searched: whether the search reads this file itself (no working copy).
  void checkWhitePagesFile(const Text& name, bool searched) {
    PathFacts facts = inspection_.inspect(name);
    std::string subject = "white-pages file " + quoted(name);
    if (!facts.problem.empty()) {
      say(Verdict::kProblem, subject,
          facts.problem + ": every listing request fails");
      return;
    }
    subject += " (here " + facts.hostPath + ")";
    if (!facts.exists) {
      // The tests run from missing to wrong kind to no rights, so that the first one that fits
      // gives the true cause. The contents are read last, once there is a regular file this user
      // may read.
      say(Verdict::kProblem, subject, missingWhitePages(facts, searched));
    } else if (facts.directory) {
      say(Verdict::kProblem, subject,
          "is a directory, not a file: every listing request ends in " +
              failureWords(kErrorPathFileAccess));
    } else if (!facts.regularFile) {
      say(Verdict::kProblem, subject, "is not a regular file");
    } else if (!facts.readable) {
      say(Verdict::kProblem, subject,
          "cannot be read by " + user_.described +
              ": every listing request ends in " +
              failureWords(kErrorPathFileAccess) + chownAdvice(facts.hostPath));
    } else if (!reportForeignForm(name, facts.hostPath, subject)) {
      // Reached when the form is not a foreign one and the sample could be read. A file without
      // write permission is still fine.
      say(Verdict::kFine, subject,
          facts.writable ? "readable" : "readable (read-only is enough)");
      describeRecords(name, "white-pages records", facts.hostPath);
    }
  }

  // Reads the named file through read; false, once it is said to be a
  // problem of subject, when that fails.
  bool readOrReport(
      const Text& name, const std::string& subject,
      const std::function<void(int handle, std::uint64_t length)>& read) {
    // Errors from opening the file and from within read are both caught here, so the functions
    // passed in can call readAt without a try of their own. What they store may be used just when
    // the result is true.
    try {
      readOpenFile(fileSystem_, name, read);
      return true;
    } catch (const RunError& error) {
      say(Verdict::kProblem, subject,
          "cannot be read: " + failureWords(error.number()));
      return false;
    }
  }

  // A host's own file named as the white pages; true when it is one (and
  // that is reported).
  bool reportForeignForm(const Text& name, const std::string& hostPath,
                         const std::string& subject) {
    std::string head;
    std::uint64_t length = 0;
    bool read =
        readOrReport(name, subject, [&](int handle, std::uint64_t fileLength) {
          length = fileLength;
          // The sample is the start of the file, or the whole of it when it is shorter than
          // kFormSampleSize. The second resize cuts the buffer to the bytes that were really read,
          // so that no filler is taken for contents.
          head.resize(std::min<std::uint64_t>(length, kFormSampleSize));
          head.resize(fileSystem_.readAt(handle, 0, head.data(), head.size()));
        });
    // A file that can't be read counts as reported, so that the caller adds neither "readable" nor
    // a count of records.
    if (!read) return true;
    std::optional<ForeignForm> form = recogniseForeignForm(head, length);
    if (!form) return false;
    say(Verdict::kProblem, subject,
        "is " + form->what +
            ", not Korvan's white pages of 272-byte records: users would "
            "get NUL bytes and garbage; " +
            howToMake(form->importFrom, hostPath));
    return true;
  }

  // The command that makes Korvan's white pages from the host's file.
  static std::string howToMake(const std::string& importFrom,
                               const std::string& hostPath) {
    std::string output = importedFileName(hostPath);
    // A form can be recognised without an import that fits it. Then both general ways are named,
    // with the list of import sources in place of one.
    if (importFrom.empty()) {
      return "korvan-wp make writes records from their text form, and "
             "korvan-wp import --from " +
             importSourceNames(", ", " or ") + " -o " + output +
             " FILE from a host's own file; then name " + output + " on line 2";
    }
    return "make Korvan's with korvan-wp import --from " + importFrom + " -o " +
           output + " " + hostPath + " and name " + output + " on line 2";
  }

  // WP.DAT in the BBS directory, unless that is the host's file itself.
  static std::string importedFileName(const std::string& hostPath) {
    // Both kinds of slash are looked for, as the host path may be of either style. The base name
    // is compared in upper case, so "/home/bbs/wp.dat" also gives KORVANWP.DAT, and the advised
    // command does not write over its own input, even where file names ignore case.
    std::size_t slash = hostPath.find_last_of("/\\");
    std::string base = upperCase(
        slash == std::string::npos ? hostPath : hostPath.substr(slash + 1));
    return base == "WP.DAT" ? "KORVANWP.DAT" : "WP.DAT";
  }

  static std::string missingWhitePages(const PathFacts& facts, bool searched) {
    if (!facts.parentIsDirectory) {
      return "its directory " + facts.parent +
             " does not exist: every listing request ends in " +
             failureWords(kErrorPathNotFound);
    }
    // Both cases end in empty listings, but by different ways: when the search opens the file
    // itself the run creates it, and when it is to be copied the copy fails.
    if (searched) {
      return "not there: a run creates it empty, and every listing says "
             "Found 0 (a typing mistake in line 2?)";
    }
    return "not there: the copy fails without a word and every listing says "
           "Found 0 (a typing mistake in line 2?)";
  }

  // hostPath: where the white-pages file is, to judge its records' bytes;
  // empty for the working copy, a copy of a file judged already.
  void describeRecords(const Text& name, std::string subject,
                       const std::string& hostPath) {
    std::uint64_t length = 0;
    std::uint64_t current = 0;
    RecordOddities oddities;
    bool read =
        readOrReport(name, subject, [&](int handle, std::uint64_t fileLength) {
          length = fileLength;
          // The one pass over the file gives the number of current records and fills oddities, so
          // the file is not read again for reportOddities.
          current = countCurrentRecords(handle, length, oddities);
        });
    if (!read) return;
    // The division drops a part record: with records of 272 bytes, a file of 600 bytes has 2 whole
    // ones and 56 bytes left over.
    std::uint64_t whole = length / kRecordSize;
    std::string finding =
        std::to_string(whole) + " records of " + std::to_string(kRecordSize) +
        " bytes (record 1 is never listed), " + std::to_string(current) +
        " of records 2 on current (status " +
        std::to_string(kHighestCurrentStatus) + " or below)";
    bool partRecord = length % kRecordSize != 0;
    if (partRecord) {
      finding += ", and " + std::to_string(length % kRecordSize) +
                 " bytes of a part record at the end";
    }
    // Record 1 is not listed, so a file with no record or just that one has nothing to show. It is
    // a warning for the white-pages file; an empty working copy gets the milder note below.
    if (whole < 2 && !hostPath.empty()) {
      say(Verdict::kWarning, subject, finding + emptyWhitePages(hostPath));
      return;
    }
    // A part record lowers the verdict to a note for the white-pages file but not for the working
    // copy, where the finding still mentions it.
    say(whole < 2 || (partRecord && !hostPath.empty()) ? Verdict::kNote
                                                       : Verdict::kFine,
        subject, finding);
    if (!hostPath.empty()) reportOddities(oddities, partRecord, hostPath);
  }

  // White pages without a record to list: not imported yet, or lost and
  // made again empty by a run (a listing request creates a missing file).
  static std::string emptyWhitePages(const std::string& hostPath) {
    return ": every listing says Found 0 (never imported, or removed and "
           "made again empty by a request); fill it from the host's own "
           "white pages with korvan-wp import --from " +
           importSourceNames(", ", " or ") + " -o " + hostPath +
           " FILE, as the host's guide shows, and run it regularly";
  }

  // Bytes no host writes: in most records, the file is no white pages of
  // Korvan's form (a run answers with garbage); in a few, worth a look.
  void reportOddities(const RecordOddities& oddities, bool partRecord,
                      const std::string& hostPath) {
    if (oddities.oddRecords() == 0) return;
    std::string finding = std::to_string(oddities.oddRecords()) + " of " +
                          std::to_string(oddities.records()) +
                          " records 2 on hold bytes no host writes (" +
                          oddities.described() + ")";
    // Doubling the count tests for more than half without fractions: 6 odd records of 10 are a
    // problem (12 > 10), 5 of 10 are a note (10 > 10 fails). With a part record at the end, one
    // odd record is enough for a problem.
    if (2 * oddities.oddRecords() > oddities.records() || partRecord) {
      say(Verdict::kProblem, "white-pages bytes",
          finding +
              (partRecord ? " and the length is no whole number of 272-byte "
                            "records"
                          : "") +
              ": this is no white-pages file of Korvan's form, and users "
              "would get garbage; if it is a host's own file, " +
              howToMake(importSourceNames(", ", " or "), hostPath));
    } else {
      say(Verdict::kNote, "white-pages bytes",
          finding + ": those records list oddly");
    }
  }

  std::uint64_t countCurrentRecords(int handle, std::uint64_t length,
                                    RecordOddities& oddities) {
    constexpr std::size_t kRecordsPerRead = 4096;
    // One buffer serves all the reads, so memory stays at 4096 records however long the file is.
    std::vector<char> block(kRecordsPerRead * kRecordSize);
    std::uint64_t current = 0;
    std::uint64_t whole = length / kRecordSize;
    // Records are numbered from 1 and the first is skipped. With 5000 records the first read takes
    // 2 to 4097 and the second the 903 from 4098 to 5000. The loop condition keeps first at or
    // below whole, so the unsigned subtraction for count can't wrap, and a file with fewer than
    // two records is not read at all.
    for (std::uint64_t first = 2; first <= whole; first += kRecordsPerRead) {
      std::uint64_t count =
          std::min<std::uint64_t>(kRecordsPerRead, whole - first + 1);
      // Record n starts at (n - 1) * kRecordSize, so record 2 is at one record's length.
      fileSystem_.readAt(handle, (first - 1) * kRecordSize, block.data(),
                         count * kRecordSize);
      for (std::uint64_t i = 0; i < count; ++i) {
        RecordBytes record(block.data() + i * kRecordSize, kRecordSize);
        oddities.add(record);
        // The status byte alone decides whether a record is current; odd bytes elsewhere in it
        // don't take it out of the count.
        if (recordByte(record, kStatusOffset) <= kHighestCurrentStatus)
          ++current;
      }
    }
    return current;
  }

  void checkCallbook() {
    Text samapi = platform_.process->environmentValue("SAMAPI");
    std::uint8_t id = callbookMultiplexId(*platform_.process);
    std::string idText = hexByte(id) + "h";
    // Both the text and the id are shown because they can differ: an unset SAMAPI, or one without
    // a number from 1 to 255, leads to the default id 99h.
    say(Verdict::kFine, "SAMAPI",
        (samapi.empty() ? std::string("not set") : quoted(samapi)) +
            ": the callbook is asked under multiplex id " + idText);
    CallbookEndpointFacts facts = inspection_.callbookEndpoint(id);
    std::string subject = "callbook " + facts.endpoint;
    // The guard is looked at before anything is asked over the multiplex, and each early return
    // leaves the later questions out. None of these findings but a refused guard is a problem,
    // because replies can do without a callbook.
    if (!facts.guardExists) {
      say(Verdict::kNote, subject,
          "no resident callbook has run here (" + facts.guard +
              "): replies use the call sign");
      return;
    }
    if (!facts.trusted) {
      say(Verdict::kProblem, subject,
          "korvan will not use " + facts.guard + ": " + facts.whyNotTrusted +
              "; replies use the call sign");
      return;
    }
    // The pointer has to be tested first, as the call after it dereferences it. Past this return
    // it is known not to be null, which askForName relies on.
    if (platform_.multiplex == nullptr ||
        !callbookIsResident(*platform_.multiplex, id)) {
      say(Verdict::kNote, subject,
          "none answers (" + facts.guard + "): replies use the call sign");
      return;
    }
    say(Verdict::kFine, subject,
        "a resident callbook answers (" + facts.guard + ")");
    if (callSign_) askForName(*callSign_);
  }

  void askForName(const Text& callSign) {
    // A copy, because the look-up replaces the call sign with its answer while the report line
    // still has to show what was asked.
    Text name = upperCase(callSign);
    lookUpCallbookName(*platform_.process, *platform_.multiplex, name);
    std::string subject = "callbook name for " + quoted(upperCase(callSign));
    if (name.empty()) {
      say(Verdict::kNote, subject, "none given: replies use the call sign");
    } else {
      say(Verdict::kFine, subject, quoted(name));
    }
  }

  // The newest entries of ERROR.LOG, each with what its number means and
  // the file a run would open at that step as configured now.
  void reportErrorLog(const std::optional<Configuration>& configuration) {
    constexpr std::size_t kNewestShown = 5;
    if (fileSystem_.findNormalFile(kErrorLogName).empty()) {
      // Something has the log's name without being a normal file, a directory for example. That is
      // a problem, whereas no log at all is a good sign.
      if (inspection_.inspect(kErrorLogName).exists) {
        say(Verdict::kProblem, "ERROR.LOG",
            "is there but is no file: a failed run cannot log its failure");
      } else {
        say(Verdict::kFine, "ERROR.LOG",
            "not there: no run here has logged a failure");
      }
      return;
    }
    PathFacts log = inspection_.inspect(kErrorLogName);
    // There is no return after this: a log that can't be written may still be readable, and its
    // old entries are worth showing.
    if (!log.writable) {
      say(Verdict::kProblem, "ERROR.LOG",
          "cannot be written by " + user_.described +
              ": a failed run cannot log its failure" +
              chownAdvice(log.hostPath));
    }
    ErrorLogTail tail;
    try {
      tail = readErrorLogTail(fileSystem_, kErrorLogName, kNewestShown);
    } catch (const RunError& error) {
      say(Verdict::kProblem, "ERROR.LOG",
          "cannot be read: " + failureWords(error.number()));
      return;
    }
    if (tail.entries == 0) {
      say(Verdict::kFine, "ERROR.LOG", "holds no entry");
      return;
    }
    say(Verdict::kNote, "ERROR.LOG",
        std::to_string(tail.entries) +
            (tail.entries == 1 ? " entry" : " entries") +
            (tail.entries > tail.newest.size()
                 ? "; the newest " + std::to_string(tail.newest.size()) +
                       " follow, newest first"
                 : ", newest first"));
    // Entries are numbered from the oldest, as they stand in the file, while newest begins with
    // the last one. So the number counts down: of 12 entries, the five shown are 12 to 8.
    std::uint64_t number = tail.entries;
    for (const LoggedFailure& failure : tail.newest) {
      FailureMeaning meaning = failureMeaning(failure);
      std::string finding =
          failureWords(failure.number) + ": " + std::string(meaning.meaning);
      // No steps means that no file is to blame, as when memory ran out, or that the number is
      // unknown; the finding then ends with the meaning.
      if (!meaning.steps.empty()) {
        finding += "; at that step a run now";
        for (std::size_t i = 0; i < meaning.steps.size(); ++i) {
          finding += (i == 0 ? " " : ", or ") +
                     stepFile(meaning.steps[i], configuration);
        }
      }
      say(Verdict::kNote,
          "ERROR.LOG entry " + std::to_string(number--) + " of " +
              std::to_string(tail.entries),
          finding);
    }
  }

  // What a run does at the step, and with which file as configured now.
  std::string stepFile(RunStep step,
                       const std::optional<Configuration>& configuration) {
    std::string here = inspection_.workingDirectory();
    // The steps in this first switch can be told without a configuration. They have to be dealt
    // with before the test below, or a broken KORVAN.CFG would hide them too.
    switch (step) {
      case RunStep::kStaleReply:
        return "deletes the stale reply file the request names (NAME.OUT "
               "in " +
               here + "), before it reads KORVAN.CFG";
      case RunStep::kConfiguration:
        return "reads KORVAN.CFG in " + here;
      case RunStep::kReplyFile:
        return "writes the reply file NAME.OUT in " + here;
      default:
        break;
    }
    if (!configuration) {
      return "opens a file KORVAN.CFG names, and KORVAN.CFG cannot be read "
             "now";
    }
    const Text& from = configuration->whitePagesFilePath;
    const Text& to = configuration->workingCopyPath;
    // From here on the configuration is present. It is today's, so the file named can differ from
    // the one that failed if KORVAN.CFG has been changed since the entry was written.
    switch (step) {
      case RunStep::kWorkingCopy:
        if (from == to) return "makes no working copy (line 3 is line 2)";
        return "copies " + namedHere(from) + " to " + namedHere(to);
      case RunStep::kHelpFile:
        return "reads the help file " +
               namedHere(configuration->homeDirectory + Text(kHelpFileName));
      default:
        return "reads the white pages " + namedHere(to);
    }
  }

  // "\"WP.DAT\" (here /var/bbs/WP.DAT)".
  std::string namedHere(const Text& name) {
    PathFacts facts = inspection_.inspect(name);
    // A path with a problem has no host path to show, so the problem takes its place.
    if (!facts.problem.empty())
      return quoted(name) + " (" + facts.problem + ")";
    return quoted(name) + " (here " + facts.hostPath + ")";
  }

  Platform& platform_;
  FileSystem& fileSystem_;
  HostInspection& inspection_;
  const std::optional<Text>& callSign_;
  // Set from inspection_ in the constructor, so it must stay declared after it: members are
  // initialised in the order of their declaration.
  const UserFacts user_;
  CheckReport report_;
};

}  // namespace

bool CheckReport::runWouldWork() const {
  // Notes and warnings don't count against the directory; a single problem does. A report without
  // lines gives true.
  return std::none_of(lines.begin(), lines.end(), [](const CheckLine& line) {
    return line.verdict == Verdict::kProblem;
  });
}

CheckReport checkBbsDirectory(Platform& platform,
                              const std::optional<Text>& callSign) {
  return BbsDirectoryCheck(platform, callSign).run();
}

std::string formatCheckLine(const CheckLine& line) {
  // Indexed by the verdict's numeric value, so the words must stand in the order of Verdict's
  // values, and a new verdict needs a word here. Each is padded to nine characters to line up the
  // subjects.
  static constexpr std::string_view kWords[] = {"ok       ", "note     ",
                                                "WARNING  ", "PROBLEM  "};
  return std::string(kWords[static_cast<int>(line.verdict)]) + line.subject +
         ": " + line.finding;
}

}  // namespace korvan
