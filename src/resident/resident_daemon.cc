#include "resident/resident_daemon.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "common/version.h"
#include "platform/tool_services/resident_server.h"
#include "resident/database_file.h"
#include "resident/reloader.h"
#include "resident/resident_callbook.h"

namespace korvan {
namespace {

// The database to start with, or nothing when it cannot be read or is
// judged unfit (and the log says so).
std::shared_ptr<const CallbookDatabase> firstDatabase(
    const DatabaseSource& source, const ResidentLog& log) {
  std::optional<LoadedDatabase> loaded = loadDatabaseFile(source, log);
  if (!loaded) return nullptr;
  log(loaded->summary);
  DatabaseVerdict verdict = judgeDatabase(source, loaded->counts);
  if (!verdict.serve) {
    log("not serving: " + verdict.unfit + " (--force serves it anyway)");
    return nullptr;
  }
  if (!verdict.unfit.empty()) log(verdict.unfit + "; served (--force)");
  return std::move(loaded->database);
}

// Serves until a stop is asked for. The reloader outlives the server, so
// that the socket is gone before a load still under way is waited for.
void serveUntilStopped(std::unique_ptr<ResidentServer> server,
                       ResidentCallbook& callbook, Reloader& reloader,
                       const ResidentLog& log) {
  server->open();
  log("serving multiplex id " + multiplexIdName(callbook.id()) + " on " +
      server->address());
  std::string stop =
      server->serve(callbook, [&reloader] { reloader.request(); });
  log("stopping on " + stop + "; removing " + server->address());
}

}  // namespace

int runResidentCallbook(const ResidentSettings& settings,
                        const ResidentLog& log) {
  log("version " KORVAN_VERSION " starting: multiplex id " +
      multiplexIdName(settings.id) + ", database " + settings.database.path +
      " (" + settings.formatName + ")");
  try {
    ResidentServerOptions options;
    options.id = settings.id;
    std::unique_ptr<ResidentServer> server = claimResidentServer(options, log);
    std::shared_ptr<const CallbookDatabase> database =
        firstDatabase(settings.database, log);
    if (!database) return kResidentFailed;
    ResidentCallbook callbook(settings.id, std::move(database));
    Reloader reloader(settings.database, callbook, log);
    serveUntilStopped(std::move(server), callbook, reloader, log);
  } catch (const ResidentFailure& failure) {
    log(std::string("not serving: ") + failure.what());
    return kResidentFailed;
  }
  log("stopped");
  return kResidentStopped;
}

}  // namespace korvan
