/*
 * Makes a new BBS directory for a chosen host and tells what was done or why nothing was. A fixed
 * table gives each host its help text and import example, and the three files are first built as
 * texts in memory. DirectoryMaker then makes all its refusing checks, creates the directory if
 * need be and writes the files one by one. A RunError while making the directory or writing a file
 * becomes an InitOutcome with made false, and files already written are taken away again.
 */
#include "check/bbs_init.h"

#include <vector>

#include "check/failure_words.h"
#include "common/run_error.h"
#include "driver/configuration.h"
#include "driver/help_reply.h"
#include "platform/file_system.h"
#include "platform/host_inspection.h"
#include "platform/host_words.h"

namespace korvan {
namespace {

constexpr std::string_view kWhitePagesName = "WP.DAT";
constexpr std::string_view kSysopNote =
    "Questions about this service: write to the sysop";

// Each host with the import its guide shows, from the host's own white
// pages where its package or its guide keeps them.
constexpr InitHost kInitHosts[] = {
    {"fbb", SampleHelp::kFbb, "fbb", "/var/ax25/fbb/wp/wp.sys"},
    {"bpq", SampleHelp::kBpq, "bpq", "/home/bbs/linbpq/WP.cfg"},
    {"bpq32", SampleHelp::kBpq, "bpq", "%APPDATA%\\BPQ32\\BPQMailChat\\WP.cfg"},
    {"jnos", SampleHelp::kJnos, "jnos", "/jnos/spool/wp"},
};

// How the users the sample help file is written for reach Korvan, as the
// --init message tells it; empty for the help of every adapter.
std::string_view helpReaders(SampleHelp sample) {
  // The switch has no default that returns a text: kAnyHost breaks out to the empty text, which
  // readersLine takes as the sign to leave its line out.
  switch (sample) {
    case SampleHelp::kFbb:
      return "users send a private message to KORVAN";
    case SampleHelp::kBpq:
      return "users reach Korvan by the node's command";
    case SampleHelp::kJnos:
      return "users reach Korvan by the mailbox's command";
    case SampleHelp::kAnyHost:
      break;
  }
  return "";
}

struct InitFile {
  std::string_view name;
  std::string contents;
};

// Relative values, so that they hold wherever DIR is: a run always runs in
// the BBS directory. Line 3 names line 2's file: no working copy.
std::string configurationText() {
  std::string text;
  // The order of the four lines is the format: home directory, white-pages file, working copy,
  // sysop note. The home directory needs its closing backslash because the help file's name is put
  // straight after it, giving .\KORVAN.REP.
  for (std::string_view line : {std::string_view(".\\"), kWhitePagesName,
                                kWhitePagesName, kSysopNote}) {
    text.append(line).append(kLineEnd);
  }
  return text;
}

// The order here is the order of writing and the order in which files already present are named in
// a refusal.
std::vector<InitFile> filesToMake(SampleHelp help) {
  return {{kConfigurationFileName, configurationText()},
          {kHelpFileName, std::string(sampleHelpFile(help))},
          {kWhitePagesName, ""}};
}

std::string within(std::string_view directory, std::string_view name) {
  std::string path(directory);
  // One separator is added just where it is lacking: "bbs" gives "bbs/WP.DAT", while "bbs/" and
  // "bbs\" are used as they are. An empty directory gives the bare name, with no slash that would
  // point to the root.
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  return path + std::string(name);
}

// Serves one call of initBbsDirectory. The directory's name is copied, but the host is held by
// reference and has to outlive the object.
class DirectoryMaker {
 public:
  DirectoryMaker(Platform& platform, std::string_view directory,
                 const InitHost& host)
      : fileSystem_(*platform.fileSystem),
        inspection_(*platform.hostInspection),
        directory_(directory),
        host_(host),
        files_(filesToMake(host.help)) {}

  // Every check that can refuse stands before makeDirectory, the first change to the disk, so a
  // refusal up to there leaves things as they were.
  InitOutcome make() {
    if (directory_.empty()) return refused("no directory is named");
    PathFacts facts = inspection_.inspect(directory_);
    if (!facts.problem.empty()) return refused(facts.problem);
    if (facts.exists && !facts.directory) {
      return refused(facts.hostPath + " is there and is not a directory");
    }
    std::string present = filesPresent();
    if (!present.empty()) {
      return refused(facts.hostPath + " already holds " + present +
                     ": nothing changed");
    }
    if (!facts.exists) {
      try {
        fileSystem_.makeDirectory(directory_);
      } catch (const RunError& error) {
        return refused("cannot make " + facts.hostPath + ": " +
                       failureWords(error.number()));
      }
    }
    // The directory is inspected again because it may have been made just now, and the messages
    // are to show the path it has at this point.
    return writeFiles(inspection_.inspect(directory_).hostPath);
  }

 private:
  InitOutcome refused(const std::string& why) {
    return {false, "korvan --init: " + why + "\n"};
  }

  // The names of the files to make that are there already, any kind.
  std::string filesPresent() {
    std::string present;
    for (const InitFile& file : files_) {
      if (!inspection_.inspect(within(directory_, file.name)).exists) continue;
      if (!present.empty()) present += ", ";
      present += file.name;
    }
    return present;
  }

  // Writes all the files or takes back those it wrote. If KORVAN.REP fails, KORVAN.CFG is removed
  // and then KORVAN.REP itself; a directory made for them stays.
  InitOutcome writeFiles(const std::string& hostPath) {
    std::vector<std::string> made;
    for (const InitFile& file : files_) {
      std::string name = within(directory_, file.name);
      try {
        writeFile(name, file.contents);
        made.push_back(name);
      } catch (const RunError& error) {
        for (const std::string& done : made) removeQuietly(done);
        // The failed file is not in made, yet open may have created it before the write failed.
        // Removing it can't cost the user a file, since make has found none of the three names
        // present.
        removeQuietly(name);
        return refused("cannot write " + std::string(file.name) + " in " +
                       hostPath + ": " + failureWords(error.number()) +
                       "; the files written before it are removed again");
      }
    }
    return {true, madeText(hostPath)};
  }

  void writeFile(const std::string& name, const std::string& contents) {
    int handle = fileSystem_.open(name, FileAccess::kWrite);
    try {
      fileSystem_.write(handle, contents);
    } catch (...) {
      // The handle is given back before the error goes on; closing quietly keeps the first error
      // as the one that is reported.
      fileSystem_.closeQuietly(handle);
      throw;
    }
    // This close stands outside the try, so an error it raises doesn't lead to a second close of
    // the same handle. It reaches writeFiles and counts as a failed write.
    fileSystem_.close(handle);
  }

  void removeQuietly(const std::string& name) {
    try {
      fileSystem_.remove(name);
    } catch (const RunError&) {
      // What cannot be removed stays; the message said what failed.
    }
  }

  std::string madeText(const std::string& hostPath) const {
    return "Made the BBS directory " + hostPath +
           ":\n"
           "  KORVAN.CFG  the help file and the white pages here (.\\ and "
           "WP.DAT),\n"
           "              no working copy, and a sysop note to edit; keep its "
           "CR LF\n"
           "  KORVAN.REP  the help users get for ?, to edit for this BBS\n" +
           readersLine() +
           "  WP.DAT      the white pages, empty: every listing says Found 0\n"
           "Fill WP.DAT from the host's own file, for example\n"
           "  korvan-wp import --from " +
           std::string(host_.importFrom) + " -o " +
           pathInCommand(pathJoined(hostPath, "WP.DAT")) + " " +
           pathInCommand(host_.hostFile) +
           "\n"
           "and run korvan --check there.\n";
  }

  // Under KORVAN.REP's line: whom its help is written for.
  std::string readersLine() const {
    std::string_view readers = helpReaders(host_.help);
    if (readers.empty()) return "";
    return "              (" + std::string(readers) + ")\n";
  }

  FileSystem& fileSystem_;
  HostInspection& inspection_;
  std::string directory_;
  const InitHost& host_;
  const std::vector<InitFile> files_;
};

}  // namespace

// The name has to match exactly, in lower case. The result is a copy, whose views point to string
// literals and so stay valid.
std::optional<InitHost> initHostNamed(std::string_view name) {
  for (const InitHost& host : kInitHosts) {
    if (host.name == name) return host;
  }
  return std::nullopt;
}

std::string initHostNames() {
  std::string names;
  // The loop variable has to be a reference: its address is compared with that of the table's last
  // element to choose " or " instead of a comma.
  for (const InitHost& host : kInitHosts) {
    if (!names.empty())
      names += &host == std::end(kInitHosts) - 1 ? " or " : ", ";
    names += host.name;
  }
  return names;
}

InitHost anyInitHost() {
  // The host words must name an entry of kInitHosts, since the result is dereferenced without a
  // test. A change to the table's names has to keep that entry.
  InitHost host = *initHostNamed(hostWords().initHost);
  host.name = "";
  host.help = SampleHelp::kAnyHost;
  return host;
}

InitOutcome initBbsDirectory(Platform& platform, std::string_view directory,
                             const InitHost& host) {
  return DirectoryMaker(platform, directory, host).make();
}

}  // namespace korvan
