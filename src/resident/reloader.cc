/*
 * Keeps at most one loading thread going: request() starts it, and run() repeats reload() until a
 * load ends with no new request. mutex_ guards loading_ and again_, which both threads use, and is
 * free during the load itself. Three requests during one load merge into a single further load.
 */
#include "resident/reloader.h"

#include <optional>
#include <string>
#include <utility>

#include "common/far_fewer.h"

namespace korvan {

Reloader::Reloader(DatabaseSource source, ResidentCallbook& callbook,
                   ResidentLog log)
    : source_(std::move(source)), callbook_(callbook), log_(std::move(log)) {}

// Joins without holding mutex_, since run() needs it to finish.
Reloader::~Reloader() {
  if (thread_.joinable()) thread_.join();
}

void Reloader::request() {
  std::lock_guard lock(mutex_);
  if (loading_) {
    again_ = true;
    return;
  }
  // The earlier run() is past its work, but assigning to a joinable std::thread would terminate
  // the program.
  if (thread_.joinable()) thread_.join();
  loading_ = true;
  thread_ = std::thread([this] { run(); });
}

void Reloader::run() {
  for (;;) {
    reload();
    std::lock_guard lock(mutex_);
    // Tested and cleared under one lock, so no request slips between the last load and the
    // thread's end.
    if (!again_) {
      loading_ = false;
      return;
    }
    again_ = false;
  }
}

void Reloader::reload() {
  log_("reloading " + source_.path);
  std::optional<LoadedDatabase> fresh = loadDatabaseFile(source_, log_);
  std::size_t before = callbook_.database()->size();
  std::string kept =
      "still serving the " + std::to_string(before) + " entries loaded before";
  if (!fresh) {
    log_("reload failed; " + kept);
    return;
  }
  DatabaseVerdict verdict = judgeDatabase(source_, fresh->counts);
  if (!verdict.serve) {
    log_(fresh->summary);
    log_("reload refused: " + verdict.unfit + "; " + kept +
         " (--force serves such a file)");
    return;
  }
  // Logged once the new database answers, so that a reader of the log may
  // ask for the new names at once.
  std::size_t after = fresh->database->size();
  // The size is read before this move, which leaves the pointer null.
  callbook_.replaceDatabase(std::move(fresh->database));
  log_(fresh->summary);
  if (!verdict.unfit.empty()) log_(verdict.unfit + "; served (--force)");
  if (isFarFewer(after, before)) {
    log_("warning: the reload serves " + std::to_string(after) +
         " entries, fewer than half of the " + std::to_string(before) +
         " served before; is " + source_.path + " whole?");
  }
}

}  // namespace korvan
