// Each import source's reader, chosen by a switch the compiler checks for
// every source.
#include <iterator>
#include <string>

#include "importers/bpq_reader.h"
#include "importers/bulletin_reader.h"
#include "importers/fbb_reader.h"
#include "importers/import_sources.h"
#include "importers/jnos_reader.h"

namespace korvan {
namespace {

// Checks the layout before any record is handed on, so a file whose record size is refused leaves
// the sink untouched.
Status readFbb(std::istream& in, std::uint64_t length,
               std::optional<std::size_t> layoutSize, EntrySink& sink) {
  // May read the whole file itself: 19594 bytes are 101 records of 194 or 97 of 202, so without a
  // named size both are tried on the bytes. The reading below seeks back to the start, so the
  // stream must be seekable.
  StatusOr<const fbb::WpLayout*> layout = fbbLayoutOf(in, length, layoutSize);
  if (!layout.isOk()) return layout.status();
  return readFbbWhitePages(in, length, *layout.value(), sink);
}

// Takes the whole file into memory first, as its parser works on one text; length and layout go
// unused.
Status readBpq(std::istream& in, std::uint64_t, std::optional<std::size_t>,
               EntrySink& sink) {
  std::string text(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) return Status::trouble("it cannot be read to its end");
  return readBpqWhitePages(text, sink);
}

Status readBulletin(std::istream& in, std::uint64_t, std::optional<std::size_t>,
                    EntrySink& sink) {
  return readBulletins(in, sink);
}

Status readJnos(std::istream& in, std::uint64_t, std::optional<std::size_t>,
                EntrySink& sink) {
  return readJnosWhitePages(in, sink);
}

}  // namespace

Status readImportSource(ImportSource source, std::istream& in,
                        std::uint64_t length, std::optional<std::size_t> layout,
                        EntrySink& sink) {
  switch (source) {
    case ImportSource::kFbb:
      return readFbb(in, length, layout, sink);
    case ImportSource::kBpq:
      return readBpq(in, length, layout, sink);
    case ImportSource::kBulletin:
      return readBulletin(in, length, layout, sink);
    case ImportSource::kJnos:
      return readJnos(in, length, layout, sink);
  }
  // Every case returns, so only a value outside the enumerators gets here.
  return Status::trouble("no such source");
}

}  // namespace korvan
