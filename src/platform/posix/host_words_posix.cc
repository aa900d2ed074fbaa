/*
 * Hands out one constant set of host-dependent characters, flags and texts, by a reference that
 * stays valid.
 */
#include "platform/host_words.h"

namespace korvan {

const HostWords& hostWords() {
  static constexpr HostWords kWords = {
      '\'',
      '/',
      false,
      "convert it with unix2dos (Debian package dos2unix) or an editor set to "
      "DOS line ends",
      "fbb",
      false,
  };
  return kWords;
}

}  // namespace korvan
