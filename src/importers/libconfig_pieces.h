// Cuts a text in libconfig syntax into pieces of whole top-level settings,
// so that each piece can be read on its own: strings (with their escapes)
// and comments (#, //, /* */) are stepped over, and a setting ends with
// ";" or "," at the top, or with the "}", "]" or ")" that closes its value
// (and a ";" or "," right after it). A text that is no libconfig syntax is
// still cut somewhere; reading the pieces finds its fault.
#ifndef KORVAN_IMPORTERS_LIBCONFIG_PIECES_H_
#define KORVAN_IMPORTERS_LIBCONFIG_PIECES_H_

#include <cstddef>
#include <functional>
#include <string_view>

#include "common/status.h"

namespace korvan {

struct LibconfigPiece {
  std::string_view text;
  int firstLine = 1;  // the line of the text the piece begins on
};

// Settings a piece holds at most.
inline constexpr std::size_t kSettingsPerPiece = 64;

// Calls visit with each piece, in order; together they are the whole text.
// Stops at the first trouble visit gives, and gives it back; trouble too at
// an @include, which korvan-wp does not follow.
Status forEachLibconfigPiece(
    std::string_view text,
    const std::function<Status(const LibconfigPiece&)>& visit);

}  // namespace korvan

#endif  // KORVAN_IMPORTERS_LIBCONFIG_PIECES_H_
