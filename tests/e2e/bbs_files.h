// The files of a BBS directory as the end-to-end tests write and expect
// them: KORVAN.CFG, the help notice, listing summary lines and ERROR.LOG
// entries.
#ifndef KORVAN_TESTS_E2E_BBS_FILES_H_
#define KORVAN_TESTS_E2E_BBS_FILES_H_

#include <string>
#include <utility>
#include <vector>

#include "driver/help_reply.h"
#include "driver/signature.h"
#include "support/listing_layout.h"

namespace korvan::testing {

inline const std::string kCrLf = "\r\n";

// KORVAN.CFG with its four lines, each ended by CR LF.
inline std::string configuration(const std::string& home,
                                 const std::string& whitePages,
                                 const std::string& workingCopy,
                                 const std::string& note) {
  return home + kCrLf + whitePages + kCrLf + workingCopy + kCrLf + note + kCrLf;
}

// What a help request gets when the sysop has provided no help file: the
// notice, an empty line, and the configuration's note when it has one;
// helpNoticeReply() adds the signature line that closes the reply.
inline std::string helpNoticeBody(const std::string& note = "") {
  std::string text = std::string(kMissingHelpNotice) + kCrLf + kCrLf;
  if (!note.empty()) text += note + kCrLf;
  return text;
}

inline std::string helpNoticeReply(const std::string& note = "") {
  return helpNoticeBody(note) + signatureLine() + kCrLf;
}

inline std::string summaryLine(const std::string& callSign, int found,
                               const std::string& commandWord,
                               const std::string& argument) {
  std::string line = callSign.empty() ? "" : callSign + ", ";
  line += std::string("Korvan Found  ").append(std::to_string(found)) +
          "  current ";
  if (!argument.empty()) line += " Type (" + argument + ") ";
  return line + commandWord + " addresses as listed " + kCrLf;
}

// A listing reply: a cell for each address and its tally, in the order
// given (the sorted order the search writes), six a line, then the summary
// line.
using Tallies = std::vector<std::pair<std::string, int>>;
inline std::string listingReply(const Tallies& tallies,
                                const std::string& callSign,
                                const std::string& commandWord,
                                const std::string& argument = "") {
  std::vector<std::string> entries;
  for (const auto& [key, tally] : tallies) {
    entries.push_back(listingKey(key) + std::to_string(tally));
  }
  return listingTable(entries) + summaryLine(callSign,
                                             static_cast<int>(tallies.size()),
                                             commandWord, argument);
}

// One ERROR.LOG entry, written out independently of the log writer; a
// failure after the configuration step names KORVAN.CFG as the last file
// opened.
inline std::string errorLogEntry(int number, bool afterConfiguration = true) {
  std::string entry = "*** Korvan *** Execution error # " +
                      std::to_string(number) + kCrLf + kCrLf + kCrLf;
  if (afterConfiguration) entry += "Last file opened KORVAN.CFG" + kCrLf;
  return entry + std::string(66, '-') + kCrLf;
}

// The console report of the error trap, as standard error receives it.
inline std::string errorReport(int number, const std::string& message) {
  return std::string("Execution Error # ").append(std::to_string(number)) +
         "  " + message + "\n";
}

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_E2E_BBS_FILES_H_
