// One white-pages entry as a host keeps it, before it becomes a record, and
// the sink that every reader hands its entries to.
#ifndef KORVAN_IMPORTERS_IMPORT_ENTRY_H_
#define KORVAN_IMPORTERS_IMPORT_ENTRY_H_

#include <cstdint>
#include <optional>
#include <string_view>

namespace korvan {

// What the host says of an entry. Whatever it says, an entry whose call is
// its own home BBS is a BBS.
enum class EntryKind {
  kUser,         // entered by the user, or a host that tells no kind
  kGuessed,      // guessed by the host from mail headers
  kInformation,  // learnt from a forwarding header (an R: line): a BBS when
                 // it is its own home BBS, otherwise a header guess
};

struct ImportEntry {
  std::string_view call;     // as the host wrote it, SSID and case included
  std::string_view homeBbs;  // the whole hierarchical address
  EntryKind kind = EntryKind::kUser;
  // When the host last saw the call, in Unix seconds. A reader leaves it
  // empty when its host keeps no date: such an entry is stale (status 34)
  // unless --days 0, so a source without dates lists no one by default.
  std::optional<std::int64_t> lastSeen = std::nullopt;
};

class EntrySink {
 public:
  virtual ~EntrySink() = default;
  virtual void entry(const ImportEntry& entry) = 0;
  // A line or record that cannot be read: where it is ("line 12",
  // "record 3") and why, in plain words. It is left out.
  virtual void unreadable(std::string_view where, std::string_view why) = 0;
  // At most this many entries and unreadable records follow, as a reader
  // of fixed records knows before it begins: a sink may make room by it.
  virtual void expect(std::uint64_t /*records*/) {}
};

}  // namespace korvan

#endif  // KORVAN_IMPORTERS_IMPORT_ENTRY_H_
