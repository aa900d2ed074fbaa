// Loads the database again on a thread of its own, so that the callbook goes
// on answering from the old database meanwhile. A request that arrives
// during a load makes one more load follow it. A file that cannot be read or
// is judged unfit leaves the old database serving, and the log says why.
#ifndef KORVAN_RESIDENT_RELOADER_H_
#define KORVAN_RESIDENT_RELOADER_H_

#include <mutex>
#include <thread>

#include "resident/database_file.h"
#include "resident/resident_callbook.h"
#include "resident/resident_log.h"

namespace korvan {

class Reloader {
 public:
  Reloader(DatabaseSource source, ResidentCallbook& callbook, ResidentLog log);
  // Waits for a load under way.
  ~Reloader();
  Reloader(const Reloader&) = delete;
  Reloader& operator=(const Reloader&) = delete;

  // Starts a load, or asks for one more after the load under way; returns
  // at once.
  void request();

 private:
  void run();
  void reload();

  const DatabaseSource source_;
  ResidentCallbook& callbook_;
  const ResidentLog log_;
  std::mutex mutex_;
  bool loading_ = false;
  bool again_ = false;
  std::thread thread_;
};

}  // namespace korvan

#endif  // KORVAN_RESIDENT_RELOADER_H_
