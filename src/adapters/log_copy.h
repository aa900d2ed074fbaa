// korvan-session's --log FILE: what it tells on standard error, copied line
// by line to a file of the sysop's. Under inetd, or a JNOS that starts the
// session, standard error goes nowhere a sysop looks, and a session that
// cannot answer (no KORVAN.CFG, a BBS directory it cannot enter) would tell
// nobody. Each line is appended in one write, so the lines of sessions
// running at once, in one process or in several, stay whole.
#ifndef KORVAN_ADAPTERS_LOG_COPY_H_
#define KORVAN_ADAPTERS_LOG_COPY_H_

#include <fstream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string_view>

#include "common/status.h"
#include "common/text.h"

namespace korvan {

class LogCopy : public std::streambuf {
 public:
  // The file is opened to append (made when missing), or why it cannot be.
  static StatusOr<std::unique_ptr<LogCopy>> open(std::string_view file,
                                                 std::ostream& errors);

  // A stream writing to both: errors and the file.
  std::ostream& stream() { return stream_; }

 protected:
  int_type overflow(int_type byte) override;
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;
  int sync() override;

 private:
  LogCopy(std::ostream& errors, std::ofstream file);
  void appendLine();

  std::ostream& errors_;
  std::ofstream file_;
  Text line_;
  std::ostream stream_;
};

}  // namespace korvan

#endif  // KORVAN_ADAPTERS_LOG_COPY_H_
