// The BPQ reader of a build without libconfig++.
#include <string>

#include "importers/bpq_reader.h"

namespace korvan {

bool bpqReaderAvailable() { return false; }

Status readBpqWhitePages(std::string_view, EntrySink&) {
  return Status::trouble(Text(kBpqReaderUnavailable));
}

}  // namespace korvan
