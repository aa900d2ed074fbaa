// The rule by which a program that puts a new list in the place of an old
// one (the callbook's reload, an import's white pages) warns of a list far
// smaller than the one it replaces. A sysop may prune a list; a file cut
// short by a failed copy, or read while its host rewrote it, looks the same,
// so the warning asks whether the file is whole, and the new list takes the
// old one's place all the same.
#ifndef KORVAN_COMMON_FAR_FEWER_H_
#define KORVAN_COMMON_FAR_FEWER_H_

#include <cstdint>

namespace korvan {

// Whether count entries are far fewer than before: fewer than half.
constexpr bool isFarFewer(std::uint64_t count, std::uint64_t before) {
  return count < before - before / 2;
}

}  // namespace korvan

#endif  // KORVAN_COMMON_FAR_FEWER_H_
