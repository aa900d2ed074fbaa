/*
 * Describes the three adapter programs as data (name, options, operands, help, exit code for a
 * usage fault) and handles their command lines by those descriptions. readProgramOptions parses
 * the arguments, pgOutputOf and sessionSettingsOf turn the result into settings, and
 * commandLineDone answers faults, --help and --version. withOptionsFile can put a file's options
 * before the arguments ahead of all this. Parser and usage text draw on the same option list, so
 * an option added there is accepted and shown at once, but its effect has to be written
 * separately.
 */
#include "adapters/adapter_program.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "adapters/adapter_log.h"
#include "adapters/fbb_mail.h"
#include "adapters/pg_program.h"
#include "adapters/request_words.h"
#include "adapters/session_listener.h"
#include "common/number_text.h"
#include "common/version.h"

namespace korvan {
namespace {

constexpr std::size_t kUsageWidth = 79;
constexpr std::size_t kHelpWidth = 76;
constexpr int kUsageError = 2;

// The upper limit of --idle in seconds, which is 24 hours.
constexpr std::uint64_t kLongestIdle = 86400;
// Between an option and its value in a usage line, which is not wrapped
// there, so that [--listen ADDR:PORT] stays on one line.
constexpr char kOptionBlank = '\x1f';

constexpr AdapterOption kBbsOption = {"bbs", "DIR"};

// Put together at run time, because the sources named depend on the host's default directory.
Text bbsDirectoryText() {
  return "the BBS directory (" + bbsDirectorySources() + ")";
}

Text wordsText() {
  return requestWordsList() + ", with or without " + Text(bbsCommandPrefix()) +
         " before them";
}

// The words of text, in lines of at most width columns, each indented.
Text wrapped(std::string_view text, std::size_t width,
             std::string_view indent = "") {
  // Fills each line with as many words as fit. A word longer than width is not broken but stands
  // on a line of its own that runs over, and a text without words still gives one line holding the
  // indent.
  Text lines;
  Text line(indent);
  for (std::string_view word : splitWords(text)) {
    // A line no longer than the indent has no word yet, so it is never closed empty. The 1 is the
    // blank before the word: at width 10, a line of 4 takes a word of 5, but not one of 6.
    if (line.size() > indent.size() && line.size() + 1 + word.size() > width) {
      lines.append(line).append("\n");
      line = Text(indent);
    }
    if (line.size() > indent.size()) line += kBlank;
    line.append(word);
  }
  return lines.append(line).append("\n");
}

// The fields stand in the order name, options, operands, help paragraphs, usage exit code. The
// help takes names and paths from the constants, so a change to those shows up here by itself.
AdapterProgram makeMailProgram() {
  return {
      "korvan-mail",
      {kBbsOption, {"mail-in", "FILE"}},
      "SERVER-FILE",
      {"An FBB server: FBB runs it with the file of a private message to " +
           Text(kServerName) + ". The request is the title (" + wordsText() +
           "), or the first body line that holds one. The reply korvan "
           "writes for it, from " +
           bbsDirectoryText() +
           ", goes back to the sender as a message appended to FBB's import "
           "file under FBB's lock (the import file's name with the extension "
           ".lck, mail.lck for mail.in): --mail-in FILE, else the import "
           "line of fbb.conf (FBBCONF, or fbb.conf in the directory it "
           "names, else " +
           Text(kDefaultFbbConf) +
           "). A reply line FBB would not keep as text goes with a blank "
           "before /EX and Ctrl-Z as ^Z. When korvan cannot answer, the "
           "sender is told that the service is not available. The server "
           "file is then removed.",
       "Exit code 0: the reply is queued; 1: trouble, told on standard error "
       "(FBB tells the sysop); 2: usage."},
      kUsageError};
}

// The options with an empty value are flags. The exit code for a usage fault is kPgDone, not
// kUsageError, because this host reads the code as what to do with the user next: a fault must
// lead back to its prompt.
AdapterProgram makePgProgram() {
  return {
      "korvan-pg",
      {kBbsOption, {"cr", ""}, {"double-ff", ""}},
      "CALL-SSID LEVEL FLAGS RECORD [WORD...]",
      {"A PG program for FBB and BPQ: the host runs it with the user's call "
       "sign, the level of the conversation, its flags and record number, "
       "and the user's words (" +
           wordsText() + "; " + leaveWordsList() +
           " to leave). It answers from " + bbsDirectoryText() +
           " with the reply korvan writes for the request; when korvan cannot "
           "answer, the user is told that the service is not available. With "
           "--cr its lines end in CR alone, for BPQ, which turns each CR into "
           "CR LF; with --double-ff each FFh goes doubled, for LinBPQ, which "
           "passes it to a telnet user as it is.",
       "A host that gives it no options of the sysop's (BPQ32) leaves them "
       "to korvan-pg.opt beside the program (the program's name with .opt), "
       "one option a line as on the command line: --bbs DIR, --cr; blank "
       "lines and lines that begin with # are left out, and the command "
       "line's options win.",
       "Exit code 0: back to the host's prompt, also after arguments it "
       "cannot read (told on standard error); 1: the user's next line comes "
       "to korvan-pg at the next level."},
      kPgDone};
}

AdapterProgram makeSessionProgram() {
  // A default-made SessionSettings supplies the idle time and the longest line quoted in the help,
  // so the text follows the defaults the session really starts from.
  SessionSettings defaults;
  auto idle =
      std::chrono::duration_cast<std::chrono::seconds>(defaults.idle).count();
  return {
      "korvan-session",
      {kBbsOption,
       {"idle", "SECONDS"},
       {"no-call", ""},
       {"cr", ""},
       {"no-ff", ""},
       {"log", "FILE"},
       {"listen", "ADDR:PORT"},
       {"max", "N"},
       {"per-address", "N"},
       {"longest", "SECONDS"}},
      "",
      {"One user's session on standard input and output. The first line is "
       "the user's call sign (CALL or CALL-SSID), as BPQ sends it; with "
       "--no-call the host sends none (BPQ's NOCALL) and requests go without "
       "one. Each line the user types (" +
           wordsText() +
           ") is answered with the reply korvan writes for it, "
           "from " +
           bbsDirectoryText() +
           "; other lines get the hint, and when korvan cannot answer the "
           "user is told that the service is not available.",
       "The session ends on " + leaveWordsList() +
           ", at the end of input, when BPQ says the user has gone, after "
           "--idle SECONDS without a line "
           "(default " +
           std::to_string(idle) + "), or on a line longer than " +
           std::to_string(defaults.longestLine) +
           " bytes; the last two are told to the user. Telnet commands and "
           "erase characters are taken out of the lines; each FFh sent is "
           "doubled, as telnet wants it; with --no-ff it is sent as ?, for a "
           "host that passes no FFh to its user (JNOS, whose gateway takes "
           "it for a telnet command and would answer it to the session). "
           "--cr ends the lines sent with CR alone, for BPQ's TRANS mode, "
           "which turns each CR into CR LF. --log FILE appends each line told "
           "on standard error to FILE too, for a host such as inetd that "
           "drops standard error.",
       "With --listen the program takes TCP connections itself, where no "
       "inetd or socket unit starts it (BPQ32 on Windows, a small host): "
       "ADDR:PORT, [IPV6]:PORT, or PORT alone on 127.0.0.1. Each connection "
       "is one such session, served beside the others, at most --max N at "
       "once (default " +
           std::to_string(kMostSessionsAtOnce) +
           ") and --per-address N from one address (default " +
           std::to_string(kMostFromOneAddress) +
           "; 0 for a host that connects all its users from one, as BPQ "
           "does); one more is closed at once and logged, the rest of a "
           "flood counted in a line every " +
           std::to_string(kRefusalsToldEvery.count()) +
           " seconds. A session lasts at most --longest SECONDS (default " +
           std::to_string(kLongestSession.count()) +
           "), told to the user. SIGTERM, SIGINT or SIGHUP (on Windows "
           "Ctrl-C or Ctrl-Break) ends the sessions and the program."},
      kUsageError};
}

}  // namespace

// Made at the first call, which C++ does once even when several threads arrive together, and kept
// for the life of the process, so callers may hold the reference. The two functions below work the
// same way.
const AdapterProgram& mailProgram() {
  static const AdapterProgram program = makeMailProgram();
  return program;
}

const AdapterProgram& pgProgram() {
  static const AdapterProgram program = makePgProgram();
  return program;
}

const AdapterProgram& sessionProgram() {
  static const AdapterProgram program = makeSessionProgram();
  return program;
}

// Sorts the program's options by whether they name a value, since the parser wants the two kinds
// apart.
AdapterOptions readProgramOptions(
    const AdapterProgram& program,
    const std::vector<std::string_view>& arguments) {
  std::vector<std::string_view> values, flags;
  for (const AdapterOption& option : program.options) {
    (option.value.empty() ? flags : values).push_back(option.name);
  }
  AdapterOptions options = readAdapterOptions(arguments, values, flags);
  // Operands are refused only for a program that describes none. An earlier fault keeps its own
  // words, and with --help or --version stray operands do not matter.
  if (options.problem.empty() && !options.help && !options.version &&
      program.operands.empty() && !options.operands.empty()) {
    options.problem = "no operands are taken";
  }
  return options;
}

// The file's arguments come first in the list because the parser lets a later value replace an
// earlier one; that is how the command line wins. A flag set in the file cannot be taken back this
// way. The result owns its texts, so it must be kept as long as views into it are in use.
std::vector<Text> withOptionsFile(
    const AdapterProgram& program,
    const std::vector<std::string_view>& arguments, HostAccess& host,
    std::ostream& errors) {
  std::vector<Text> all;
  Text programPath = runningProgramPath();
  if (!programPath.empty()) {
    Text path = optionsFileBeside(programPath);
    Text text;
    Status read = host.readFile(path, [&text](std::string_view piece) {
      text.append(piece);
      // The answer turns false once the text has grown past kTextLimit; the piece that passed the
      // limit has been added by then.
      return text.size() <= kTextLimit;
    });
    // A file that cannot be read is passed over without a word, as a program need not have one.
    if (read.isOk()) {
      StatusOr<std::vector<Text>> options = readOptionsFile(text);
      if (options.isOk()) {
        all = std::move(options.value());
      } else {
        // One bad line leaves out the whole file, not just that line. The fault is logged and the
        // program goes on with the command line alone.
        writeLogLine(errors, program.name, "",
                     path + " left out: " + options.status().words());
      }
    }
  }
  all.insert(all.end(), arguments.begin(), arguments.end());
  return all;
}

// Without --cr the line ends stay as PgOutput sets them.
PgOutput pgOutputOf(const AdapterOptions& options) {
  PgOutput output;
  if (options.flags.contains("cr")) output.lineEnds = LineEnds::kCr;
  output.ffDoubled = options.flags.contains("double-ff");
  return output;
}

// Takes options by reference because a bad --idle is reported in its problem. It therefore has to
// run before commandLineDone, or the fault would not be told.
SessionSettings sessionSettingsOf(AdapterOptions& options) {
  SessionSettings settings;
  // The two "no-" flags are turned round here: giving one sets its setting to false, leaving it
  // out sets it to true.
  settings.callSignLine = !options.flags.contains("no-call");
  if (options.flags.contains("cr")) settings.lineEnds = LineEnds::kCr;
  settings.hostPassesFf = !options.flags.contains("no-ff");
  std::optional<Text> idle = optionValue(options, "idle");
  if (!idle) return settings;
  std::optional<std::uint64_t> seconds =
      wholeNumberFromText(*idle, 5, 1, kLongestIdle);
  if (seconds) {
    // When the number is refused, idle keeps its default and only problem shows the fault; a fault
    // found earlier is not overwritten.
    settings.idle = std::chrono::seconds(*seconds);
  } else if (options.problem.empty()) {
    options.problem =
        "--idle takes whole seconds from 1 to " + std::to_string(kLongestIdle);
  }
  return settings;
}

Text usageOf(const AdapterProgram& program) {
  // Gathers each option as " [--name VALUE]", with kOptionBlank before the value, or " [--name]"
  // for a flag.
  Text synopsis;
  for (const AdapterOption& option : program.options) {
    synopsis.append(" [--").append(option.name);
    if (!option.value.empty())
      synopsis.append(1, kOptionBlank).append(option.value);
    synopsis.append("]");
  }
  if (!program.operands.empty()) synopsis.append(" ").append(program.operands);
  Text first = "Usage: " + Text(program.name);
  // One blank for each character of "Usage: NAME" and one more: 17 for korvan-pg.
  Text indent(first.size() + 1, kBlank);
  // This first wrapping only finds out what fits on the first line. All after it is wrapped again
  // with the indent, which leaves less room for each line.
  Text usage = wrapped(first + synopsis, kUsageWidth);
  // Continuation lines stand under the first option.
  std::size_t firstEnd = usage.find('\n') + 1;
  Text rest = usage.substr(firstEnd);
  usage.resize(firstEnd);
  if (!rest.empty()) usage += wrapped(rest, kUsageWidth, indent);
  // Has to come after both wrappings, as a real blank put in sooner would let a line break between
  // an option and its value.
  std::replace(usage.begin(), usage.end(), kOptionBlank, kBlank);
  // The seven blanks are as wide as "Usage: ", so the program's name stands under the one above.
  return usage.append("       ")
      .append(program.name)
      .append(" --help | --version\n");
}

Text helpOf(const AdapterProgram& program) {
  Text help = usageOf(program);
  for (const Text& paragraph : program.help) {
    help.append("\n").append(wrapped(paragraph, kHelpWidth));
  }
  return help;
}

// Returns the exit code when the command line is already dealt with, or nothing when the program
// should go on to its work. A fault comes before --help, and --help before --version, when several
// are present. Faults go to errors, while the texts asked for go to out.
std::optional<int> commandLineDone(const AdapterProgram& program,
                                   const AdapterOptions& options,
                                   std::ostream& out, std::ostream& errors) {
  if (!options.problem.empty()) {
    errors << program.name << ": " << options.problem << "\n"
           << usageOf(program);
    return program.usageExit;
  }
  if (options.help) {
    out << helpOf(program) << std::flush;
    return 0;
  }
  if (options.version) {
    // KORVAN_VERSION has to be a string literal, because it is joined to its neighbours when
    // compiled.
    out << program.name << " " KORVAN_VERSION "\n" << std::flush;
    return 0;
  }
  return std::nullopt;
}

// Returns what work returns, or troubleExit after logging the exception that ended it. The log
// line carries no call sign, as none is known at this level.
int runGuarded(std::string_view programName, int troubleExit,
               const std::function<int()>& work, std::ostream& errors) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    // This handler must stand before the next one: bad_alloc is a std::exception too and would
    // otherwise be caught there, with the library's words in place of these.
    writeLogLine(errors, programName, "", "not enough memory");
  } catch (const std::exception& failure) {
    writeLogLine(errors, programName, "", failure.what());
  }
  return troubleExit;
}

}  // namespace korvan
