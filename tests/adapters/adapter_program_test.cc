/*
 * Checks what the adapter programs share around their real work: usage and help texts made from a
 * table of options, settings read through the same table, and the exit codes for help, faults and
 * failed memory. Arguments go through readProgramOptions first; the settings of the session or the
 * output form of the pg program are then taken from the options it gives. commandLineDone decides
 * whether the program ends there, and runGuarded wraps the work that follows.
 */
#include "adapters/adapter_program.h"

#include <gtest/gtest.h>

#include <new>
#include <sstream>
#include <stdexcept>

#include "adapters/request_words.h"
#include "support/log_lines.h"

namespace korvan {
namespace {

TEST(AdapterProgramTest, TheUsageLinesComeFromTheOptionsTable) {
  EXPECT_EQ(usageOf(sessionProgram()),
            "Usage: korvan-session [--bbs DIR] [--idle SECONDS] [--no-call] "
            "[--cr] [--no-ff]\n"
            "                      [--log FILE] [--listen ADDR:PORT] [--max "
            "N]\n"
            "                      [--per-address N] [--longest SECONDS]\n"
            "       korvan-session --help | --version\n");
  EXPECT_EQ(usageOf(mailProgram()),
            "Usage: korvan-mail [--bbs DIR] [--mail-in FILE] SERVER-FILE\n"
            "       korvan-mail --help | --version\n");
  // A table made to need wrapping: the second option ends at column 75, and the third, 21
  // characters long, would pass column 80. It starts a new line, indented by the 19 characters of
  // "Usage: korvan-wide " so that it stands below the first option.
  AdapterProgram wide{"korvan-wide",
                      {{"first-long-option", "VALUE"},
                       {"second-long-option", "VALUE"},
                       {"third-long-option", ""}},
                      "OPERAND...",
                      {},
                      2};
  EXPECT_EQ(usageOf(wide),
            "Usage: korvan-wide [--first-long-option VALUE] "
            "[--second-long-option VALUE]\n"
            "                   [--third-long-option] OPERAND...\n"
            "       korvan-wide --help | --version\n");
}

// The help's text as one line: words wrapped apart come together again.
Text unwrapped(Text text) {
  // Each line end becomes exactly one blank, so a list of words broken over two lines is found
  // only if the second line starts without an indent.
  for (char& c : text) {
    if (c == '\n') c = ' ';
  }
  return text;
}

TEST(AdapterProgramTest, EveryHelpLineFitsEightyColumnsAndNamesTheWords) {
  for (const AdapterProgram* program :
       {&mailProgram(), &pgProgram(), &sessionProgram()}) {
    SCOPED_TRACE(program->name);
    Text help = helpOf(*program);
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LE(line.size(), 80u) << line;
    }
    // The help must hold the same list that requestWordsList gives, so a word added there cannot
    // be missing from the help unnoticed.
    EXPECT_NE(unwrapped(help).find(requestWordsList()), std::string::npos);
  }
  EXPECT_NE(unwrapped(helpOf(pgProgram())).find(leaveWordsList()),
            std::string::npos);
  EXPECT_NE(unwrapped(helpOf(sessionProgram())).find(leaveWordsList()),
            std::string::npos);
}

TEST(AdapterProgramTest, OptionsAreReadFromTheProgramsTable) {
  AdapterOptions options = readProgramOptions(
      sessionProgram(),
      {"--bbs", "/b", "--idle=5", "--no-call", "--no-ff", "--log", "/l"});
  EXPECT_EQ(options.problem, "");
  EXPECT_EQ(optionValue(options, "bbs"), "/b");
  EXPECT_EQ(optionValue(options, "log"), "/l");
  SessionSettings settings = sessionSettingsOf(options);
  EXPECT_EQ(settings.idle, std::chrono::seconds(5));
  EXPECT_FALSE(settings.callSignLine);
  EXPECT_FALSE(settings.hostPassesFf);
  // The assignment hands over options itself, not a temporary, as sessionSettingsOf may write a
  // problem into the options it is given. Without --no-ff the host is taken to pass form feeds.
  EXPECT_TRUE(sessionSettingsOf(
                  options = readProgramOptions(sessionProgram(), {"--no-call"}))
                  .hostPassesFf);

  // The last case has --cr after the operands, where it is no longer an option: the line ends stay
  // CR LF, while --double-ff before them counts.
  struct PgCase {
    std::vector<std::string_view> arguments;
    LineEnds lineEnds;
    bool ffDoubled;
  } pgCases[] = {
      {{"Q1ABC-0", "0", "0", "0"}, LineEnds::kCrLf, false},
      {{"--cr", "Q1ABC-0"}, LineEnds::kCr, false},
      {{"--double-ff", "--cr", "Q1ABC-0"}, LineEnds::kCr, true},
      {{"--double-ff", "Q1ABC-0", "0", "0", "0", "--cr"},
       LineEnds::kCrLf,
       true},
  };
  for (const PgCase& c : pgCases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    AdapterOptions read = readProgramOptions(pgProgram(), c.arguments);
    EXPECT_EQ(read.problem, "");
    PgOutput output = pgOutputOf(read);
    EXPECT_EQ(output.lineEnds, c.lineEnds);
    EXPECT_EQ(output.ffDoubled, c.ffDoubled);
  }

  struct Case {
    const AdapterProgram& program;
    std::vector<std::string_view> arguments;
    const char* problem;
  } cases[] = {
      {sessionProgram(),
       {"--idle", "0"},
       "--idle takes whole seconds from 1 to 86400"},
      {sessionProgram(),
       {"--idle=x"},
       "--idle takes whole seconds from 1 to 86400"},
      {sessionProgram(), {"Q1ABC"}, "no operands are taken"},
      {sessionProgram(), {"--mail-in", "/x"}, "unknown option --mail-in"},
      {pgProgram(), {"--no-call"}, "unknown option --no-call"},
      {mailProgram(), {"--mail-in"}, "--mail-in needs a value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    AdapterOptions read = readProgramOptions(c.program, c.arguments);
    // Called for what it leaves in read.problem, not for its result: a value such as --idle 0 is
    // well formed as an option, and its range is a matter of the settings.
    if (&c.program == &sessionProgram()) sessionSettingsOf(read);
    EXPECT_EQ(read.problem, c.problem);
  }
}

// A result with a value is the exit code to end with; no value means that the program goes on to
// its work. The same fault gives 0 for the pg program and 2 for the session program, so the code
// depends on the program. Faults go to the errors stream and help to the out stream.
TEST(AdapterProgramTest, TheCommandLineAnswersHelpVersionAndUsageFaults) {
  std::ostringstream out, errors;
  AdapterOptions faulty;
  faulty.problem = "unknown option --x";
  EXPECT_EQ(commandLineDone(pgProgram(), faulty, out, errors), 0)
      << "back to the host's prompt";
  EXPECT_EQ(commandLineDone(sessionProgram(), faulty, out, errors), 2);
  // rfind with position 0 matches at the start only. The stream holds the messages of both calls
  // above, the pg program's first.
  EXPECT_EQ(errors.str().rfind("korvan-pg: unknown option --x\nUsage: ", 0),
            0u);
  AdapterOptions help;
  help.help = true;
  EXPECT_EQ(commandLineDone(mailProgram(), help, out, errors), 0);
  EXPECT_EQ(out.str(), helpOf(mailProgram()));
  // Options with no problem and no request for help or version give no exit code.
  EXPECT_FALSE(commandLineDone(mailProgram(), AdapterOptions(), out, errors));
}

// The 7 is the code that runGuarded is told to give when the work throws; a result of the work
// itself, such as 3, passes through with nothing written. bad_alloc gets fixed words, while
// length_error, which a string throws when it would grow past its limit, is told in its own.
TEST(AdapterProgramTest, AFailureToGetMemoryIsAMessageAndAnExitCode) {
  struct Case {
    std::function<int()> work;
    int exitCode;
    const char* told;
  } cases[] = {
      {[]() -> int { throw std::bad_alloc(); }, 7,
       "korvan-test: not enough memory\n"},
      {[]() -> int { throw std::length_error("basic_string::append"); }, 7,
       "korvan-test: basic_string::append\n"},
      {[] { return 3; }, 3, ""},
  };
  for (const Case& c : cases) {
    std::ostringstream errors;
    EXPECT_EQ(runGuarded("korvan-test", 7, c.work, errors), c.exitCode);
    // The message is a log line, so its time stamp is taken off before comparing.
    EXPECT_EQ(testing::withoutTimeStamps(errors.str()), c.told);
  }
}

}  // namespace
}  // namespace korvan
