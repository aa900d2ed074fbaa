// The BPQ reader of a build without libconfig++.
#include <string>

#include "importers/bpq_reader.h"

namespace korvan {

bool bpqReaderAvailable() { return false; }

void readBpqWhitePages(std::string_view, EntrySink&) {
  throw ImportError(std::string(kBpqReaderUnavailable));
}

}  // namespace korvan
