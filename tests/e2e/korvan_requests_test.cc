// Requests answered by the built korvan, as the host BBS makes them: the
// reply file it leaves is what the user receives.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "driver/signature.h"
#include "e2e/bbs_directory.h"
#include "e2e/bbs_files.h"
#include "support/white_pages_fixture.h"

namespace korvan {
namespace {

using testing::fileExists;
using testing::helpNoticeBody;
using testing::helpNoticeReply;
using testing::kCrLf;
using testing::ProgramResult;
using testing::readFile;
using testing::summaryLine;
using testing::workedExampleFile;
using testing::writeFile;

// The What reply as the user receives it, written out independently.
const std::string kWhatReply = "*** What ?\r\nWP ? for help\r\n";

using KorvanRequestTest = testing::BbsDirectoryTest;

// The cases share one directory and pin down how a request line is taken apart. Where a part is
// missing or out of place the run still ends normally, with a default name, an empty field, the
// What reply or no reply at all.
TEST_F(KorvanRequestTest, EveryRequestLineShapeGetsItsReply) {
  // kQuiet stands for a run that deletes the stale reply and leaves no new one, which happens when
  // the line has no * before its command or no @ before its name.
  enum Answer { kSearch, kHelp, kInformation, kWhat, kQuiet };
  struct Case {
    const char* line;
    // The name comes from the text after the @, with .OUT added. A second @ is dropped, so @U7@B
    // gives U7B.OUT. A line with no name after the @, with no @, or with the call sign ahead of it
    // falls back to LO.OUT.
    const char* replyName;
    Answer answer;
    // Extra brackets are dropped, so <<NOCALL>> gives NOCALL, while a blank inside stays, as in NO
    // CALL. A > ahead of the < leaves the call sign empty. The help and What cases leave this
    // field out because their replies are compared without it.
    const char* callSign = "";
    // The word runs from the * to the next blank, and further asterisks are dropped: *AT*X gives
    // ATX. One blank directly after the * becomes part of the word, so "* AT ABC" gives " AT", but
    // two blanks before the ? get the What reply.
    const char* commandWord = "";
    const char* argument = "";
  } cases[] = {
      {"@U7 <NOCALL> *AT ABC", "U7.OUT", kSearch, "NOCALL", "AT", "ABC"},
      {"  @u7 <nocall> *at abc  ", "U7.OUT", kSearch, "NOCALL", "AT", "ABC"},
      {"@U7 <NOCALL> *AT ?", "U7.OUT", kHelp},
      {"@U7 <NOCALL> *TO I", "U7.OUT", kInformation, "NOCALL"},
      {"@U7 <NOCALL> *AT", "U7.OUT", kSearch, "NOCALL", "AT", ""},
      {"@U7 <NOCALL> *", "U7.OUT", kWhat},
      {"@U7 *AT ABC", "U7.OUT", kSearch, "", "AT", "ABC"},
      {"@ <NOCALL> *AT ABC", "LO.OUT", kSearch, "NOCALL", "AT", "ABC"},
      {"X@U7 <NOCALL> *AT ABC", "U7.OUT", kSearch, "NOCALL", "AT", "ABC"},
      {"@U7@B <NOCALL> *AT ABC", "U7B.OUT", kSearch, "NOCALL", "AT", "ABC"},
      {"@U7 X <NOCALL> *AT ABC", "U7.OUT", kSearch, "NOCALL", "AT", "ABC"},
      {"@U7 <NO CALL> *AT ABC", "U7.OUT", kSearch, "NO CALL", "AT", "ABC"},
      {"@U7 <<NOCALL>> *AT ABC", "U7.OUT", kSearch, "NOCALL", "AT", "ABC"},
      {"@U7 <> *AT ABC", "U7.OUT", kSearch, "", "AT", "ABC"},
      {"@U7 >X <NOCALL> *AT ABC", "U7.OUT", kSearch, "", "AT", "ABC"},
      {"@U7 <NOCALL> * AT ABC", "U7.OUT", kSearch, "NOCALL", " AT", "ABC"},
      {"@U7 <NOCALL> * ?", "U7.OUT", kSearch, "NOCALL", " ?", ""},
      {"@U7 <NOCALL> *  ?", "U7.OUT", kWhat},
      {"@U7 <NOCALL> *AT*X ABC", "U7.OUT", kSearch, "NOCALL", "ATX", "ABC"},
      {"@U7 <NOCALL> **AT ABC", "U7.OUT", kSearch, "NOCALL", "AT", "ABC"},
      {"@U7 <NOCALL>*AT ABC", "U7.OUT", kSearch, "NOCALL", "AT", "ABC"},
      {"@U7 <NOCALL> *AT ABC DEF", "U7.OUT", kSearch, "NOCALL", "AT", "ABC"},
      {"@U7 <NOCALL *AT ABC", "U7.OUT", kWhat},
      {"<NOCALL> @U7 *AT ABC", "LO.OUT", kWhat},
      {"@U7 <NOCALL> AT ABC", "U7.OUT", kQuiet},
      {"U7 <NOCALL> *AT ABC", "LO.OUT", kQuiet},
      {"@U7 <NOCALL> *AT A\tBC", "U7.OUT", kSearch, "NOCALL", "AT", "ABC"},
      {"@U7 <NOCALL> *AT ABC\r*TO XYZ", "U7.OUT", kSearch, "NOCALL", "AT",
       "ABC"},
      {"@U7 <NOCALL> *AT h", "U7.OUT", kHelp},
      {"@U7 <NOCALL> *AT HELP", "U7.OUT", kSearch, "NOCALL", "AT", "HELP"},
      {"@U7 <NOCALL> *AT ??", "U7.OUT", kSearch, "NOCALL", "AT", "??"},
      {"@U7 <NOCALL> *AT I?", "U7.OUT", kSearch, "NOCALL", "AT", "I?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The old text makes the checks below prove something: a reply must have replaced it, and in a
    // kQuiet case the file must be gone, not merely never written.
    writeFile(dir_.file(c.replyName), "stale reply");
    ProgramResult result = korvan(c.line);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError, "");
    std::optional<std::string> text = reply(c.replyName);
    switch (c.answer) {
      case kSearch:
        // A search that finds nothing still writes a reply: an empty line in place of the listing,
        // then the summary with a count of 0.
        EXPECT_EQ(text, kCrLf + summaryLine(c.callSign, 0, c.commandWord,
                                            c.argument));
        break;
      case kHelp:
        EXPECT_EQ(text, helpNoticeReply());
        break;
      case kInformation:
        // Stops the test here when there is no reply, since the next check dereferences the
        // optional. The full text has its own test, so one line with the call sign is enough to
        // tell the reply apart.
        ASSERT_TRUE(text.has_value());
        EXPECT_NE(text->find(kCrLf + "enjoyment and use, " +
                             std::string(c.callSign) + kCrLf),
                  std::string::npos);
        break;
      case kWhat:
        EXPECT_EQ(text, kWhatReply);
        break;
      case kQuiet:
        EXPECT_EQ(text, std::nullopt);
        break;
    }
    // Reply names differ between cases, so a file left here could lie beside the next case's
    // reply. After a kQuiet case there is nothing to remove, which is not an error.
    std::filesystem::remove(dir_.file(c.replyName));
    EXPECT_FALSE(fileExists(dir_.file("ERROR.LOG")));
  }
}

TEST_F(KorvanRequestTest, WorkedExampleListings) {
  writeFile(dir_.file("WP.DAT"), workedExampleFile());
  struct Case {
    const char* line;
    // The number in the summary counts the stations listed, not their entries: Q1BBS with 1 and
    // Q2BBS with 3 give 2, not 4. The replies are not removed between cases, so the last one,
    // expecting none, also shows that the reply to the UX request was deleted.
    std::optional<std::string> reply;
  } cases[] = {
      {"@U7 <Q9ZZZ> *AT",
       "Q1BBS  1     Q2BBS  3     \r\n" + summaryLine("Q9ZZZ", 2, "AT", "")},
      {"@U7 <Q9ZZZ> *AT U",
       "Q1BBS  1     Q2BBS  2     \r\n" + summaryLine("Q9ZZZ", 2, "AT", "U")},
      {"@U7 <Q9ZZZ> *TO",
       "Q1AAA  1     Q2BBS  1     Q3CCC  1     Q5EEE  1     \r\n" +
           summaryLine("Q9ZZZ", 4, "TO", "")},
      {"@U7 <Q9ZZZ> *AT UX", kCrLf + summaryLine("Q9ZZZ", 0, "AT", "UX")},
      {"@U7 <Q9ZZZ> *XY", std::nullopt},
  };
  // Kept to show that answering leaves the white-pages file unchanged, byte for byte.
  std::string before = readFile(dir_.file("WP.DAT"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ProgramResult result = korvan(c.line);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError, "");
    EXPECT_EQ(reply(), c.reply);
    EXPECT_EQ(readFile(dir_.file("WP.DAT")), before);
  }
}

TEST_F(KorvanRequestTest, WhatReplyIsTwoLinesWhateverTheFileHeld) {
  // A note is set so that the exact comparison also shows it is not added to this reply. The 10000
  // bytes written next would show through if the old file were overwritten in place without being
  // cut short.
  dir_.writeConfiguration(" ", "WP.DAT", "WP.DAT", "A note");
  writeFile(dir_.file("U7.OUT"), std::string(10000, 'x'));
  korvan("@U7 <NOCALL> *");
  EXPECT_EQ(reply(), kWhatReply);
}

TEST_F(KorvanRequestTest, InformationReplyHasTwelveLinesOrThirteenWithANote) {
  for (const std::string note : {"", "Welcome to the service  "}) {
    SCOPED_TRACE("note \"" + note + "\"");
    // The blanks put before the note must not reach the reply, while the two at the end of the
    // longer note must. For the empty note the line holds blanks alone and has to count as no
    // note.
    dir_.writeConfiguration(" ", "WP.DAT", "WP.DAT", "  " + note);
    korvan("@U7 <NOCALL> *AT I");
    std::optional<std::string> text = reply();
    ASSERT_TRUE(text.has_value());
    std::vector<std::string> got;
    // Cuts the reply at each CR LF and steps over both bytes. Text after the last CR LF fails the
    // assertion, so the loop ends only when the reply closes with a line end.
    for (std::size_t at = 0; at < text->size();) {
      std::size_t end = text->find(kCrLf, at);
      ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
      got.push_back(text->substr(at, end - at));
      at = end + 2;
    }
    // Has to stop the test on a wrong count, because the checks below index up to got[11].
    ASSERT_EQ(got.size(), note.empty() ? 12u : 13u);
    EXPECT_EQ(got[0],
              "Your sysop  has provided this Real Time address listing "
              "server for your");
    EXPECT_EQ(got[1], "enjoyment and use, NOCALL");
    EXPECT_EQ(got[2],
              "Please direct any suggestions to him or her in a message to "
              "SP SYSOP ");
    EXPECT_EQ(got[3], "Or contact:");
    EXPECT_EQ(got[7], "Provided at no cost to the Amateur Radio Community");
    EXPECT_EQ(got[10], "For operating instructions use the command WP ?");
    if (!note.empty()) {
      EXPECT_EQ(got[11], note);
    }
    // The signature closes the reply in both cases: it is got[11] without a note and got[12] with
    // one, where the note takes the place before it.
    EXPECT_EQ(got.back(), signatureLine());
  }
}

TEST_F(KorvanRequestTest, InformationReplyWithoutCallSignEndsLineTwoInABlank) {
  korvan("@U7 *AT I");
  std::optional<std::string> text = reply();
  ASSERT_TRUE(text.has_value());
  // Searching with the line ends on both sides shows that the blank after the comma stays and
  // nothing else follows it.
  EXPECT_NE(text->find("\r\nenjoyment and use, \r\n"), std::string::npos);
}

TEST_F(KorvanRequestTest, HelpReplyCopiesTheHelpFileLineByLine) {
  const std::string longLine(1000, 'L');
  struct Case {
    const char* what;
    // An empty string is a file of no bytes, whose reply is the signature alone, while nothing
    // means no file and brings the built-in notice. The NUL case gives its length, 5, because a
    // plain literal would end at the NUL.
    std::optional<std::string> helpFile;  // nothing: no KORVAN.REP
    // The note appears in the built-in notice only; a help file that is found replaces both.
    std::string note;
    std::string body;  // the reply before its signature line
    std::string home = "HOME\\";
  } cases[] = {
      {"missing, no note", std::nullopt, "", helpNoticeBody()},
      {"missing, with note", std::nullopt, "Net at 8",
       helpNoticeBody("Net at 8")},
      {"two lines, the note not written", "One\r\nTwo\r\n", "Net at 8",
       "One\r\nTwo\r\n"},
      {"empty file", "", "", ""},
      {"Ctrl-Z first", "\x1aText", "", ""},
      {"last line without its end", "A\r\nB", "", "A\r\nB\r\n"},
      {"lone CR ends a line", "A\rB\r\n", "", "A\r\nB\r\n"},
      {"LF only stays in the line", "A\nB\n", "", "A\nB\n\r\n"},
      {"empty lines copied", "\r\n\r\n", "", "\r\n\r\n"},
      {"text after Ctrl-Z dropped",
       "A\r\nB\x1a"
       "C\r\n",
       "", "A\r\nB\r\n"},
      {"NUL dropped", std::string("A\0B\r\n", 5), "", "AB\r\n"},
      {"1000-byte line", longLine + "\r\n", "", longLine + kCrLf},
      {"home without its separator", "One\r\n", "", helpNoticeBody(), "HOME"},
  };
  std::filesystem::create_directory(dir_.file("HOME"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir_.writeConfiguration(c.home, "WP.DAT", "WP.DAT", c.note);
    // Clears the help file of the case before, so that a case without one does not depend on its
    // place in the table.
    std::filesystem::remove(dir_.file("HOME/KORVAN.REP"));
    if (c.helpFile) writeFile(dir_.file("HOME/KORVAN.REP"), *c.helpFile);
    ProgramResult result = korvan("@U7 <NOCALL> *AT ?");
    EXPECT_EQ(result.standardError, "");
    EXPECT_EQ(reply(), c.body + signatureLine() + kCrLf);
  }
}

TEST_F(KorvanRequestTest, HelpFileInTheCurrentDirectoryWithAnEmptyHome) {
  // The name is in small letters here and in capitals in the test above; the lookup finds either.
  writeFile(dir_.file("korvan.rep"), "Send WP AT to list\r\n");
  korvan("@U7 <NOCALL> *AT H");
  EXPECT_EQ(reply(), "Send WP AT to list\r\n" + signatureLine() + kCrLf);
}

TEST_F(KorvanRequestTest, SysopNoteFollowsTheListingAndTheEarlyEnd) {
  writeFile(dir_.file("WP.DAT"), workedExampleFile());
  dir_.writeConfiguration(" ", "WP.DAT", "WP.DAT", " Net on 145.5  ");
  korvan("@U7 <Q9ZZZ> *AT UX");
  EXPECT_EQ(reply(),
            kCrLf + summaryLine("Q9ZZZ", 0, "AT", "UX") + "Net on 145.5  \r\n");
  // A command word other than AT and TO writes no listing: the reply holds
  // only the note, appended while the white-pages file is still open.
  korvan("@U7 <Q9ZZZ> *XY");
  // The same request without a note leaves no file at all. The listing from the request before is
  // gone too, so the note went into a fresh reply and not onto the old one.
  EXPECT_EQ(reply(), "Net on 145.5  \r\n");
  EXPECT_FALSE(fileExists(dir_.file("ERROR.LOG")));
}

TEST_F(KorvanRequestTest, WorkingCopyIsMadeOnlyWhenThePathsDiffer) {
  writeFile(dir_.file("WP.DAT"), workedExampleFile());
  // These two count as the same path, since the blanks around a path and the case of its letters
  // are ignored. KORVAN.TMP, which takes the copy command's output, then shows by its absence that
  // no copy was run.
  dir_.writeConfiguration(" ", "  wp.dat ", "WP.DAT", "");
  korvan("@U7 <Q9ZZZ> *AT");
  EXPECT_FALSE(fileExists(dir_.file("KORVAN.TMP")));
  EXPECT_EQ(reply(), "Q1BBS  1     Q2BBS  3     \r\n" +
                         summaryLine("Q9ZZZ", 2, "AT", ""));

  std::filesystem::create_directory(dir_.file("COPY"));
  // The path in small letters with a backslash must lead into the existing COPY directory, and the
  // new file gets its name in capitals.
  dir_.writeConfiguration(" ", "WP.DAT", "copy\\wc.dat", "");
  korvan("@U7 <Q9ZZZ> *TO");
  EXPECT_TRUE(fileExists(dir_.file("KORVAN.TMP")));
  EXPECT_EQ(readFile(dir_.file("COPY/WC.DAT")), workedExampleFile());
  EXPECT_EQ(reply(),
            "Q1AAA  1     Q2BBS  1     Q3CCC  1     Q5EEE  1     \r\n" +
                summaryLine("Q9ZZZ", 4, "TO", ""));
}

TEST_F(KorvanRequestTest, ListingReadsTheWorkingCopyWhateverTheCopyLeft) {
  // The white-pages file is missing: the copy fails silently, its message
  // goes to KORVAN.TMP, and the listing reads the stale working copy.
  writeFile(dir_.file("WC.DAT"), workedExampleFile());
  dir_.writeConfiguration(" ", "MISSING.DAT", "WC.DAT", "");
  ProgramResult result = korvan("@U7 <Q9ZZZ> *AT");
  EXPECT_EQ(result.standardError, "");
  EXPECT_FALSE(readFile(dir_.file("KORVAN.TMP")).empty());
  EXPECT_EQ(reply(), "Q1BBS  1     Q2BBS  3     \r\n" +
                         summaryLine("Q9ZZZ", 2, "AT", ""));
  // A failed copy is not an error of the run, so nothing is logged.
  EXPECT_FALSE(fileExists(dir_.file("ERROR.LOG")));
}

TEST_F(KorvanRequestTest, CopyCommandOver124CharactersIsError5) {
  // "COPY " + 60 + " " + 60 + " > KORVAN.TMP " is 139 characters.
  dir_.writeConfiguration(" ", std::string(60, 'A'), std::string(60, 'B'), "");
  ProgramResult result = korvan("@U7 <NOCALL> *AT");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.standardError.find("Execution Error # 5  Illegal function "
                                      "call\n"),
            std::string::npos);
  // The setup file is still the last one opened, so the run stopped before it got to the white
  // pages or the reply. The two checks after this agree: the command never started, and no reply
  // was left.
  EXPECT_EQ(readFile(dir_.file("ERROR.LOG")),
            "*** Korvan *** Execution error # 5\r\n\r\n\r\n"
            "Last file opened KORVAN.CFG\r\n" +
                std::string(66, '-') + kCrLf);
  EXPECT_FALSE(fileExists(dir_.file("KORVAN.TMP")));
  EXPECT_EQ(reply(), std::nullopt);
}

TEST_F(KorvanRequestTest, ReplyInAMissingDirectoryIsError76) {
  // The text after the @ may carry a directory, which must already exist; it is not created for
  // the reply.
  ProgramResult result = korvan("@NODIR\\U7 <NOCALL> *AT");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.standardError.find("Execution Error # 76  Path not found\n"),
            std::string::npos);
  // The log still names the setup file, because the reply that could not be opened does not count
  // as the last file opened.
  EXPECT_EQ(readFile(dir_.file("ERROR.LOG")),
            "*** Korvan *** Execution error # 76\r\n\r\n\r\n"
            "Last file opened KORVAN.CFG\r\n" +
                std::string(66, '-') + kCrLf);
}

}  // namespace
}  // namespace korvan
