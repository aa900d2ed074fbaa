// Runs a built program as the host BBS would: in a directory of its own,
// with a chosen environment and standard input, capturing its standard
// output and error. One implementation a host system, chosen by the build.
#ifndef KORVAN_TESTS_SUPPORT_PROGRAM_RUNNER_H_
#define KORVAN_TESTS_SUPPORT_PROGRAM_RUNNER_H_

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace korvan::testing {

struct ProgramResult {
  int exitCode = -1;  // -1 when killed by a signal
  // On Windows, which has no signals, the status of the exception that
  // ended the program (0xC0000005 for an access violation), or 9, as
  // SIGKILL, when the runner ended it.
  int signal = 0;
  std::string standardOutput;
  std::string standardError;
};

struct ProgramOptions {
  std::string directory;  // where it runs
  // Added to a clean one, which keeps only PATH and the sanitizers' options,
  // and sets XDG_RUNTIME_DIR to the directory so that no callbook running on
  // this machine answers unless a test starts it there. On Windows the
  // clean one keeps PATH, SystemRoot and ComSpec.
  std::map<std::string, std::string> environment;
  // What the program reads on standard input; when empty, standard input is
  // the null device.
  std::string standardInput;
  // The most files it may have open, when above 0; Windows has no such
  // limit, and its runner refuses one.
  int fileLimit = 0;
  int timeoutSeconds = 30;
  // When above 0, a program whose standard output or error passes this many
  // bytes is killed: a host program that asks a question forever on a
  // closed input cannot fill the memory.
  std::size_t outputLimit = 0;
};

// Whether a stream of the given size has passed an output limit (0: none).
bool pastOutputLimit(std::size_t limit, std::size_t size);

// How many times part stands in text, no two overlapping.
std::size_t countOf(const std::string& text, std::string_view part);

// The path of a program in the build directory (build/korvan etc., with
// .exe on Windows).
std::string builtProgram(const std::string& name);

// The emulator that a cross build's programs run through (qemu-user with
// the target's sysroot, as the build names it), its words separated by
// spaces; empty in a native build.
std::string targetEmulator();

// The command line that starts a program with these arguments: a program
// built here runs through the target's emulator; any other program, and
// every program of a native build, runs as it is. The runner starts every
// program so.
std::vector<std::string> commandLine(const std::string& program,
                                     const std::vector<std::string>& arguments);

// Puts a program where a host program (FBB, a PG directory) starts it by
// path: a symbolic link to it, as a sysop links a built program. A cross
// build's host cannot run the target's programs itself; there the link is
// a shell script that starts the program through the emulator.
void linkProgram(const std::string& program, const std::string& link);

// What this host lets a test arrange around a run, for the few tests of
// what only some hosts have: a test leaves out what its host lacks, and
// names it.
struct HostFacts {
  // The build machine's POSIX programs (/bin/sh, /bin/bash, /usr/bin/time)
  // run beside the built ones, as the host's own.
  bool posixPrograms = false;
  // runProgram applies ProgramOptions::fileLimit.
  bool openFileLimit = false;
  // /proc/self/fd lists the files this program has open.
  bool openFilesListed = false;
  // A program may catch the SIGTERM and SIGINT that BackgroundProgram sends
  // (on Windows they end it at once).
  bool stopSignalsCaught = false;
  // std::filesystem makes symbolic links.
  bool symbolicLinks = false;
  // Owners and permission bits (chown, chmod) decide who may use a file.
  bool ownersAndModes = false;
  // A device that fails every write as a full disk does; empty when none.
  std::string fullDevice;
  // The most bytes one argument can hold, the program's own path aside.
  std::size_t longestArgument = 0;
  // What separates the directories of a name as the host writes it.
  std::string pathSeparator;
  // What a line written to a program's text stream (std::cout, std::cerr)
  // ends with: "\n", or "\r\n" on Windows.
  std::string textLineEnd;
};
const HostFacts& hostFacts();

// Makes path a device node of the full device (a file, not a link, that
// fails every write as a full disk does); false where the host has no such
// device or the user may not make one (it takes root).
bool makeFullDevice(const std::string& path);

// The text with each "\n" as this host's text streams write it.
std::string hostText(const std::string& text);

ProgramResult runProgram(const std::string& program,
                         const std::vector<std::string>& arguments,
                         const ProgramOptions& options);

// A standard error that a host may give a program: a pipe whose reader has
// gone, or none at all.
enum class BrokenErrorStream { kNobodyReads, kNone };
// Runs the program with standard input and output on the null device and
// that standard error; its exit code, or -1 when it did not end by itself
// (a signal, or killed after the options' timeout).
int exitCodeWithErrorStream(const std::string& program,
                            const std::vector<std::string>& arguments,
                            const ProgramOptions& options,
                            BrokenErrorStream error);

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_SUPPORT_PROGRAM_RUNNER_H_
