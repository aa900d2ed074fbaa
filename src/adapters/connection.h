// The user's side of a session: what the user types comes in, what the
// session writes goes out.
#ifndef KORVAN_ADAPTERS_CONNECTION_H_
#define KORVAN_ADAPTERS_CONNECTION_H_

#include <chrono>
#include <string_view>

#include "common/text.h"

namespace korvan {

enum class Arrival { kBytes, kEnd, kNothingYet };

class Connection {
 public:
  virtual ~Connection() = default;
  // Waits up to wait for bytes and appends them to bytes: kBytes, kEnd when
  // the user has gone (end of input or a broken connection), kNothingYet
  // when the wait passed without any.
  virtual Arrival receive(std::chrono::milliseconds wait, Text& bytes) = 0;
  // Sends every byte; false once the user can no longer be reached.
  virtual bool send(std::string_view bytes) = 0;
};

}  // namespace korvan

#endif  // KORVAN_ADAPTERS_CONNECTION_H_
