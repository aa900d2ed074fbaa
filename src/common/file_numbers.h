// Every file number a run uses, in one place. A run keeps its open files in
// one table of small numbers (platform/file_table.h), as DOS BASIC did; the
// numbers below are fixed by the order in which a run opens its files, and
// the replies depend on it: the What reply and the sysop note take the
// lowest free number, so which numbers are still open when they are written
// decides theirs.
//
//   number       holds                               opened by        closed by
//   1            KORVAN.CFG                          the configuration the
//   configuration
//                                                     reader           reader,
//                                                     or the
//                                                                      search
//                                                                      (below)
//   1            the white-pages file                the search       the
//   search 1            the listing reply                   the search the
//   search 2            the information reply               fixed replies fixed
//   replies 2            the help reply                      the help reply the
//   normal end 3            KORVAN.REP, the help file           the help reply
//   the help reply lowest free  the What reply, the sysop note      fixed
//   replies,   the same
//                                                     the dispatcher
//   6            ERROR.LOG                           the error log    the error
//   log
//
// Why the configuration file may still be open when the search starts: the
// reader closes KORVAN.CFG after line 4 only when that line holds a sysop
// note. With an empty line 4 the file stays open under number 1 until the
// end of the run, so the search closes number 1 before it opens the
// white-pages file there. After the search's early end (a command word other
// than AT or TO finding a record that passes) the white-pages file stays open
// under number 1, so the sysop note that follows gets number 2.
#ifndef KORVAN_COMMON_FILE_NUMBERS_H_
#define KORVAN_COMMON_FILE_NUMBERS_H_

namespace korvan {

inline constexpr int kConfigurationFileNumber = 1;
inline constexpr int kWhitePagesFileNumber = 1;
inline constexpr int kListingFileNumber = 1;
inline constexpr int kInformationReplyFileNumber = 2;
inline constexpr int kHelpReplyFileNumber = 2;
inline constexpr int kHelpFileNumber = 3;
inline constexpr int kErrorLogFileNumber = 6;

}  // namespace korvan

#endif  // KORVAN_COMMON_FILE_NUMBERS_H_
