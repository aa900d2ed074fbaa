// The set-up lines of the sysop's guides (docs/*.md), read at test time, so
// that a real-host test runs what a guide tells the sysop to write and a
// guide cannot drift from what is tested. A block is marked in the guide
// by an HTML comment on a line of its own, which Markdown shows as nothing,
// followed by an indented code block:
//
//     <!-- guide: bpq-pg-wrapper -->
//
//         #!/bin/sh
//         exec /usr/bin/korvan-pg ...
//
// The block is the lines from the first one after the marker (blank lines
// skipped) that are indented at least as deeply, blank lines inside it
// included; the indentation is taken off. A block inside a list item is
// indented further and read the same way. The guides name the places of an
// installed system (/usr/bin/, /var/lib/korvan/bbs, port 8011): a test puts
// its own in with withPlaces().
#ifndef KORVAN_TESTS_SUPPORT_GUIDE_BLOCKS_H_
#define KORVAN_TESTS_SUPPORT_GUIDE_BLOCKS_H_

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvan::testing {

// The lines of the block named name in docs/<guide>.md (the docs directory
// is the source tree's, given by the build). Throws std::runtime_error
// naming the guide and the block when the file cannot be read, the marker
// is not there or comes twice, or no indented block follows it.
std::vector<std::string> guideBlock(std::string_view guide,
                                    std::string_view name);
// The same from any Markdown file.
std::vector<std::string> markedBlock(const std::filesystem::path& file,
                                     std::string_view name);

// The block's one line; throws when it holds another number of lines.
std::string guideLine(std::string_view guide, std::string_view name);

// The lines of a block that are not comments (# or ; first) or blank.
std::vector<std::string> guideLinesWithout(
    const std::vector<std::string>& block, std::string_view commentStarts);

// The text with each place of the installed system replaced by the test's,
// in the order given (every occurrence of the first, then of the second).
using Places = std::vector<std::pair<std::string, std::string>>;
std::string withPlaces(std::string text, const Places& places);

// A set-up line's words, split at blanks: the lines the tests take hold no
// quotes, and one that does is refused (std::runtime_error), as a test
// would otherwise run something else than the shell would.
std::vector<std::string> wordsOf(std::string_view line);

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_SUPPORT_GUIDE_BLOCKS_H_
