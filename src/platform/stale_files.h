// What a program killed outright left behind (a reply file not taken, the
// temporary file of a working copy never renamed), removed by the next
// program that makes such files.
#ifndef KORVAN_PLATFORM_STALE_FILES_H_
#define KORVAN_PLATFORM_STALE_FILES_H_

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"

namespace korvan {

// Removes from directory every entry but a directory whose name matches and
// which was last changed more than age ago (a link itself, not what it
// names). The names removed.
std::vector<Text> removeStaleFiles(
    const std::function<bool(std::string_view name)>& matches,
    std::chrono::seconds age, const std::string& directory = ".");

}  // namespace korvan

#endif  // KORVAN_PLATFORM_STALE_FILES_H_
