// korvan-callbook as a whole: it claims its multiplex id, loads the
// database, then answers korvan's calls until it is asked to stop. Every
// start, load, refusal and stop is logged, one line each, in plain words.
#ifndef KORVAN_RESIDENT_RESIDENT_DAEMON_H_
#define KORVAN_RESIDENT_RESIDENT_DAEMON_H_

#include "resident/resident_arguments.h"
#include "resident/resident_log.h"

namespace korvan {

// The exit statuses of korvan-callbook.
inline constexpr int kResidentStopped = 0;
inline constexpr int kResidentFailed = 1;
inline constexpr int kResidentUsageError = 2;

// Serves the settings' database under its id from the socket directory of
// this user; kResidentStopped after a stop was asked for, kResidentFailed
// when it could not start or serve. A second program on an id already
// served is refused before its database is read.
int runResidentCallbook(const ResidentSettings& settings,
                        const ResidentLog& log);

}  // namespace korvan

#endif  // KORVAN_RESIDENT_RESIDENT_DAEMON_H_
