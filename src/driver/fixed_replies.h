// The replies that hold fixed text: the What reply to a request without a
// command word, and the information reply about the service.
#ifndef KORVAN_DRIVER_FIXED_REPLIES_H_
#define KORVAN_DRIVER_FIXED_REPLIES_H_

#include <vector>

#include "driver/run.h"

namespace korvan {

// "*** What ?" and "WP ? for help", under the lowest free file number.
void writeWhatReply(Run& run);

// The lines of the information reply: 12, or 13 with a sysop note.
std::vector<Text> informationReplyLines(const RunValues& values);

// Writes the information reply as file number 2, then closes every file.
void writeInformationReply(Run& run);

}  // namespace korvan

#endif  // KORVAN_DRIVER_FIXED_REPLIES_H_
