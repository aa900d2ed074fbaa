// korvan-callbook: the resident callbook for hosts without the DOS multiplex
// interrupt. It loads a database of call signs and names, then answers
// korvan's callbook requests on the socket of its multiplex id in the
// foreground until SIGTERM or SIGINT; SIGHUP loads the database again while
// the old one goes on serving. Every start, load and stop is logged on
// standard error, one line each.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "callbook/callbook.h"
#include "common/version.h"
#include "errors/error_messages.h"
#include "errors/run_error.h"
#include "resident/callbook_database.h"
#include "resident/resident_callbook.h"
#include "resident/resident_server.h"

namespace korvan {
namespace {

constexpr int kStopped = 0;
constexpr int kFailure = 1;
constexpr int kUsageError = 2;
// Bad lines reported one by one; the rest are only counted.
constexpr std::size_t kReportedBadLines = 100;

constexpr std::string_view kUsage =
    "Usage: korvan-callbook [--mux ID] [--format text|uls] --db FILE\n"
    "       korvan-callbook --help | --version\n";

constexpr std::string_view kHelp = R"(
Serves a database of call signs and names to korvan, which then calls the
user by name in its listing and information replies. It loads FILE, then
answers on a Unix-domain socket in the foreground until SIGTERM or SIGINT.

Options:
  --db FILE       the database to serve (required)
  --format FMT    text (the default) or uls
  --mux ID        the multiplex id, read as korvan reads SAMAPI: decimal, or
                  hexadecimal after &H (either case), taken to the nearest
                  whole number; no positive number, or one outside 1 to 255,
                  gives the default &H99 (153). Give the same id as SAMAPI in
                  the host BBS's environment.
  --help          show this text and exit
  --version       show the version and exit
  Every option may also be written --option=VALUE.

Formats:
  text  one entry a line: the call sign, blanks or tabs, then the name to
        the end of the line (trimmed). Empty lines and lines that begin with
        # are skipped.
  uls   the FCC ULS amateur licence dump's EN.dat: |-separated records; of
        the EN records the call sign is field 5 and the name served is the
        first name (field 9), or the entity name (field 8) when the first
        name is empty, as for club licences. Other record types are skipped.
  Call signs compare without regard to letter case; a call sign that occurs
  again keeps its last entry. A name is served cut to 11 bytes. A malformed
  line is reported with its line number and skipped; loading goes on (the
  first 100 are reported, the rest counted).

Socket:
  $XDG_RUNTIME_DIR/korvan/mux-HH when XDG_RUNTIME_DIR holds an absolute
  path, else /tmp/korvan-<uid>/mux-HH; HH is the id in upper-case
  hexadecimal. The directory is created mode 0700; a directory that is a
  link, belongs to another user or is writable by group or others is
  refused, and so is korvan: run the callbook as the user korvan runs as,
  with the same XDG_RUNTIME_DIR. A stale socket is removed; while another
  program answers on the socket this one refuses to start. Each caller gets
  one second for its call.

Signals:
  SIGHUP           load FILE again; the old database serves until the new
                   one is loaded, and stays when FILE cannot be read
  SIGTERM, SIGINT  remove the socket and stop

Exit status: 0 after SIGTERM or SIGINT, 1 when it cannot start (unreadable
database, refused socket), 2 for a usage error.
)";

struct Settings {
  std::uint8_t id = kDefaultMultiplexId;
  CallbookFormat format = CallbookFormat::kText;
  std::string formatName = "text";
  std::string database;
};

// Standard error, one whole line at a time from any thread.
void logLine(std::string_view line) {
  static std::mutex mutex;
  std::string text = "korvan-callbook: " + std::string(line) + "\n";
  std::lock_guard lock(mutex);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

std::string hexId(std::uint8_t id) {
  char text[8];
  std::snprintf(text, sizeof text, "%02Xh", id);
  return text;
}

int usageError(const std::string& message) {
  std::cerr << "korvan-callbook: " << message << "\n" << kUsage;
  return kUsageError;
}

// The value of --name VALUE or --name=VALUE at args[i]; i moves past it.
std::optional<std::string_view> optionValue(
    const std::vector<std::string_view>& args, std::size_t& i,
    std::string_view name) {
  std::string_view arg = args[i];
  if (arg == name) {
    if (i + 1 >= args.size()) return std::nullopt;
    return args[++i];
  }
  return arg.substr(name.size() + 1);
}

bool isOption(std::string_view arg, std::string_view name) {
  return arg == name ||
         (arg.size() > name.size() && arg.substr(0, name.size()) == name &&
          arg[name.size()] == '=');
}

// Settings from the arguments, or the exit code when there is nothing to
// serve (usage error, --help, --version).
std::variant<Settings, int> parseArguments(
    const std::vector<std::string_view>& args) {
  Settings settings;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg == "--help") {
      std::cout << kUsage << kHelp;
      return std::cout.flush() ? kStopped : kFailure;
    }
    if (arg == "--version") {
      std::cout << "korvan-callbook " KORVAN_VERSION "\n";
      return std::cout.flush() ? kStopped : kFailure;
    }
    std::string_view name = arg.substr(0, arg.find('='));
    if (!isOption(arg, "--mux") && !isOption(arg, "--format") &&
        !isOption(arg, "--db")) {
      return usageError("unknown argument " + std::string(arg));
    }
    std::optional<std::string_view> value = optionValue(args, i, name);
    if (!value) return usageError(std::string(name) + " needs a value");
    if (name == "--mux") {
      settings.id = multiplexIdFromText(*value);
    } else if (name == "--db") {
      settings.database = *value;
    } else if (*value == "text" || *value == "uls") {
      settings.format =
          *value == "uls" ? CallbookFormat::kUls : CallbookFormat::kText;
      settings.formatName = *value;
    } else {
      return usageError("--format is text or uls, not " + std::string(*value));
    }
  }
  if (settings.database.empty()) return usageError("--db FILE is required");
  return settings;
}

std::string seconds(std::chrono::steady_clock::duration took) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s",
                std::chrono::duration<double>(took).count());
  return text;
}

// The database, loaded whole, or nothing when the file cannot be read.
std::shared_ptr<const CallbookDatabase> loadDatabase(const Settings& settings) {
  const std::string& path = settings.database;
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    logLine("cannot read the database " + path + ": it is a directory");
    return nullptr;
  }
  std::ifstream input(path, std::ios::binary);
  if (!input) {
    logLine("cannot read the database " + path + ": " + std::strerror(errno));
    return nullptr;
  }
  auto start = std::chrono::steady_clock::now();
  std::size_t badLines = 0;
  auto database = std::make_shared<CallbookDatabase>(loadCallbookDatabase(
      input, settings.format, [&](std::size_t line, std::string_view problem) {
        if (++badLines > kReportedBadLines) return;
        logLine(path + ":" + std::to_string(line) + ": " +
                std::string(problem) + "; line skipped");
      }));
  if (input.bad()) {
    logLine("cannot read the database " + path + ": read error");
    return nullptr;
  }
  std::string bad;
  if (badLines > kReportedBadLines) {
    bad = ", " + std::to_string(badLines) + " malformed lines skipped (" +
          std::to_string(badLines - kReportedBadLines) + " not shown)";
  } else if (badLines > 0) {
    bad = ", " + std::to_string(badLines) + " malformed lines skipped";
  }
  logLine("loaded " + std::to_string(database->size()) + " entries from " +
          path + " in " + seconds(std::chrono::steady_clock::now() - start) +
          bad);
  return database;
}

// Loads the database again on a thread of its own, so that the socket goes
// on answering from the old database meanwhile. A request that arrives
// during a load makes one more load follow it.
class Reloader {
 public:
  Reloader(const Settings& settings, ResidentCallbook& callbook)
      : settings_(settings), callbook_(callbook) {}
  ~Reloader() {
    if (thread_.joinable()) thread_.join();
  }

  void request() {
    std::lock_guard lock(mutex_);
    if (loading_) {
      again_ = true;
      return;
    }
    if (thread_.joinable()) thread_.join();
    loading_ = true;
    thread_ = std::thread([this] { run(); });
  }

 private:
  void run() {
    for (;;) {
      logLine("reloading " + settings_.database);
      std::shared_ptr<const CallbookDatabase> fresh = loadDatabase(settings_);
      if (fresh) {
        callbook_.replaceDatabase(std::move(fresh));
      } else {
        logLine("reload failed; still serving the " +
                std::to_string(callbook_.database()->size()) +
                " entries loaded before");
      }
      std::lock_guard lock(mutex_);
      if (!again_) {
        loading_ = false;
        return;
      }
      again_ = false;
    }
  }

  const Settings& settings_;
  ResidentCallbook& callbook_;
  std::mutex mutex_;
  bool loading_ = false;
  bool again_ = false;
  std::thread thread_;
};

std::string signalName(int signal) {
  if (signal == SIGTERM) return "SIGTERM";
  if (signal == SIGINT) return "SIGINT";
  return "signal " + std::to_string(signal);
}

int serveCallbook(const Settings& settings) {
  // Caught from the start: a signal during the first load is acted on as
  // soon as the socket is served.
  ServerSignals signals;
  logLine("version " KORVAN_VERSION " starting: multiplex id " +
          hexId(settings.id) + ", database " + settings.database + " (" +
          settings.formatName + ")");
  std::shared_ptr<const CallbookDatabase> database = loadDatabase(settings);
  if (!database) return kFailure;
  ResidentCallbook callbook(settings.id, std::move(database));
  // Outlives the server, so that the socket is gone before a load still
  // under way is waited for.
  Reloader reloader(settings, callbook);
  try {
    MultiplexServer server({multiplexSocketDirectory(), settings.id}, logLine);
    logLine("serving multiplex id " + hexId(settings.id) + " on " +
            server.socketPath());
    int stopSignal =
        server.serve(callbook, signals, [&reloader] { reloader.request(); });
    logLine("stopping on " + signalName(stopSignal) + "; removing " +
            server.socketPath());
  } catch (const RunError& error) {
    logLine("not serving: error " + std::to_string(error.number()) + " (" +
            std::string(errorMessage(error.number())) + ")");
    return kFailure;
  }
  logLine("stopped");
  return kStopped;
}

}  // namespace
}  // namespace korvan

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  auto parsed = korvan::parseArguments(args);
  if (const int* code = std::get_if<int>(&parsed)) return *code;
  return korvan::serveCallbook(std::get<korvan::Settings>(parsed));
}
