#include "importers/bpq_reader.h"

#include <libconfig.h++>
#include <optional>
#include <string>

#include "common/text.h"

namespace korvan {
namespace {

constexpr int kTypeGuessed = 'G';
constexpr int kTypeBbs = 'I';

// The group the R groups are in: a group WP when there is one, else the top.
const libconfig::Setting& recordGroups(const libconfig::Config& config) {
  const libconfig::Setting& root = config.getRoot();
  if (root.exists("WP") && root["WP"].isGroup()) return root["WP"];
  return root;
}

std::optional<Text> textSetting(const libconfig::Setting& group,
                                const char* name, std::string_view& value) {
  if (!group.exists(name)) return std::nullopt;
  const libconfig::Setting& setting = group[name];
  if (setting.getType() != libconfig::Setting::TypeString) {
    return Text(name) + " is not a text in quotes";
  }
  value = static_cast<const char*>(setting);
  return std::nullopt;
}

std::optional<Text> numberSetting(const libconfig::Setting& group,
                                  const char* name,
                                  std::optional<long long>& value) {
  if (!group.exists(name)) return std::nullopt;
  const libconfig::Setting& setting = group[name];
  switch (setting.getType()) {
    case libconfig::Setting::TypeInt:
      value = static_cast<int>(setting);
      return std::nullopt;
    case libconfig::Setting::TypeInt64:
      value = static_cast<long long>(setting);
      return std::nullopt;
    default:
      return Text(name) + " is not a whole number";
  }
}

EntryKind kindOf(std::optional<long long> type) {
  if (type == kTypeBbs) return EntryKind::kBbs;
  if (type == kTypeGuessed) return EntryKind::kGuessed;
  return EntryKind::kUser;
}

std::optional<Text> readGroup(const libconfig::Setting& group,
                              ImportEntry& entry) {
  if (!group.isGroup()) return Text("it is not a group");
  std::optional<long long> type, lastSeen;
  for (auto problem :
       {textSetting(group, "c", entry.call),
        textSetting(group, "h", entry.homeBbs), numberSetting(group, "T", type),
        numberSetting(group, "ls", lastSeen)}) {
    if (problem) return problem;
  }
  entry.kind = kindOf(type);
  if (lastSeen && *lastSeen != 0) entry.lastSeen = *lastSeen;
  return std::nullopt;
}

}  // namespace

bool bpqReaderAvailable() { return true; }

void readBpqWhitePages(std::string_view text, EntrySink& sink) {
  if (text.find('\0') != std::string_view::npos) {
    throw ImportError("it holds 00h bytes: this is not a text file");
  }
  libconfig::Config config;
  try {
    config.readString(std::string(text));
  } catch (const libconfig::ParseException& e) {
    throw ImportError("line " + std::to_string(e.getLine()) + ": " +
                      e.getError() + " (not libconfig syntax)");
  }
  const libconfig::Setting& groups = recordGroups(config);
  if (!groups.exists("R0")) {
    throw ImportError("it has no group R0: this is not BPQ's WP.cfg");
  }
  for (int n = 1;; ++n) {
    std::string name = std::string("R").append(std::to_string(n));
    if (!groups.exists(name)) break;
    const libconfig::Setting& group = groups[name.c_str()];
    ImportEntry entry;
    if (std::optional<Text> why = readGroup(group, entry)) {
      sink.unreadable(
          "line " + std::to_string(group.getSourceLine()) + " (" + name + ")",
          *why);
      continue;
    }
    sink.entry(entry);
  }
}

}  // namespace korvan
