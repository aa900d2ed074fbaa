#include "platform/win32/stream_connection_win32.h"

#include <algorithm>

#include "platform/win32/system_calls_win32.h"

namespace korvan {
namespace {

// How often a pipe is looked at for bytes while a receive waits.
constexpr DWORD kPipeLookMs = 10;
constexpr DWORD kReadSize = 4096;

}  // namespace

// A program started for one user on Windows is given pipes or a console,
// whose writes Windows does not bound: the send limit is the sockets' of
// the listening server alone.
std::unique_ptr<StreamConnection> standardStreamConnection(
    std::chrono::milliseconds) {
  return std::make_unique<Win32StreamConnection>(
      systemCalls().getStdHandle(STD_INPUT_HANDLE),
      systemCalls().getStdHandle(STD_OUTPUT_HANDLE));
}

Win32StreamConnection::Win32StreamConnection(HANDLE input, HANDLE output)
    : input_(input),
      output_(output),
      inputIsPipe_(systemCalls().getFileType(input) == FILE_TYPE_PIPE) {}

Arrival Win32StreamConnection::receive(std::chrono::milliseconds wait,
                                       Text& bytes) {
  if (input_ == nullptr || input_ == INVALID_HANDLE_VALUE) return Arrival::kEnd;
  if (inputIsPipe_) return receivePipe(wait, bytes);
  DWORD waitMs = static_cast<DWORD>(std::clamp<long long>(
      wait.count(), 0, static_cast<long long>(INFINITE) - 1));
  DWORD waited = systemCalls().waitForSingleObject(input_, waitMs);
  if (waited == WAIT_TIMEOUT) return Arrival::kNothingYet;
  if (waited != WAIT_OBJECT_0) return Arrival::kEnd;
  return readSome(bytes, kReadSize);
}

Arrival Win32StreamConnection::receivePipe(std::chrono::milliseconds wait,
                                           Text& bytes) {
  auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    DWORD available = 0;
    if (!systemCalls().peekNamedPipe(input_, nullptr, 0, nullptr, &available,
                                     nullptr)) {
      return Arrival::kEnd;  // the writer has gone
    }
    if (available > 0) return readSome(bytes, std::min(available, kReadSize));
    if (std::chrono::steady_clock::now() >= deadline) {
      return Arrival::kNothingYet;
    }
    systemCalls().sleep(kPipeLookMs);
  }
}

Arrival Win32StreamConnection::readSome(Text& bytes, DWORD most) {
  char buffer[kReadSize];
  DWORD got = 0;
  if (!systemCalls().readFile(input_, buffer, most, &got, nullptr) ||
      got == 0) {
    return Arrival::kEnd;
  }
  bytes.append(buffer, got);
  return Arrival::kBytes;
}

bool Win32StreamConnection::send(std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD put = 0;
    DWORD size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 65536));
    if (!systemCalls().writeFile(output_, bytes.data(), size, &put, nullptr) ||
        put == 0) {
      return false;
    }
    bytes.remove_prefix(put);
  }
  return true;
}

}  // namespace korvan
