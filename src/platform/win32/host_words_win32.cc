/*
 * Supplies the Windows values of HostWords as one compile-time constant, handed out by reference.
 */
#include "platform/host_words.h"

namespace korvan {

const HostWords& hostWords() {
  static constexpr HostWords kWords = {
      '"',
      '\\',
      true,
      "save it again with DOS (Windows) line ends, as Notepad writes them",
      "bpq32",
      true,
  };
  return kWords;
}

}  // namespace korvan
