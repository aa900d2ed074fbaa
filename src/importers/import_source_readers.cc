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

void readFbb(std::istream& in, std::uint64_t length,
             std::optional<std::size_t> layoutSize, EntrySink& sink) {
  const fbb::WpLayout& layout = fbbLayoutOf(in, length, layoutSize);
  readFbbWhitePages(in, length, layout, sink);
}

void readBpq(std::istream& in, std::uint64_t, std::optional<std::size_t>,
             EntrySink& sink) {
  std::string text(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) throw ImportError("it cannot be read to its end");
  readBpqWhitePages(text, sink);
}

void readBulletin(std::istream& in, std::uint64_t, std::optional<std::size_t>,
                  EntrySink& sink) {
  readBulletins(in, sink);
}

void readJnos(std::istream& in, std::uint64_t, std::optional<std::size_t>,
              EntrySink& sink) {
  readJnosWhitePages(in, sink);
}

}  // namespace

void readImportSource(ImportSource source, std::istream& in,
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
}

}  // namespace korvan
