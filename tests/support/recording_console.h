// A console that records what the program did to it, for tests that need a
// screen with a cursor. Text is recorded as written; the other operations as
// "<BEL>", "<CLS>" and "<AT row,col>".
#ifndef KORVAN_TESTS_SUPPORT_RECORDING_CONSOLE_H_
#define KORVAN_TESTS_SUPPORT_RECORDING_CONSOLE_H_

#include <optional>
#include <string>

#include "platform/console.h"

namespace korvan::testing {

class RecordingConsole : public Console {
 public:
  explicit RecordingConsole(std::optional<CursorPosition> cursor = {})
      : cursor_(cursor) {}

  void write(std::string_view text) override { record_ += text; }
  void bell() override { record_ += "<BEL>"; }
  void clearScreen() override { record_ += "<CLS>"; }
  void placeCursor(CursorPosition p) override {
    record_ += std::string("<AT ").append(std::to_string(p.row)) +
               std::string(",").append(std::to_string(p.column)) + ">";
  }
  std::optional<CursorPosition> cursor() override { return cursor_; }

  const std::string& record() const { return record_; }

 private:
  std::optional<CursorPosition> cursor_;
  std::string record_;
};

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_SUPPORT_RECORDING_CONSOLE_H_
