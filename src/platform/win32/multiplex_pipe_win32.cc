/*
 * Names this user's pipes from the SID in the process token, connects to them as a client, judges
 * who serves them and moves bytes within a deadline. A client calls connectPipeBefore, then
 * pipeServerIsTrusted, then writeAllBefore and readAllBefore. Those two loop over transferBefore,
 * which starts one overlapped operation and leaves the waiting to finishBefore. Passing the same
 * deadline to each step makes time spent in one come off the next.
 */
#include "platform/win32/multiplex_pipe_win32.h"

#include <aclapi.h>
#include <sddl.h>

#include <cstdio>
#include <vector>

#include "platform/win32/dos_names_win32.h"
#include "platform/win32/system_calls_win32.h"

namespace korvan {
namespace {

// The token's user, copied out, or empty.
std::vector<std::uint8_t> tokenUser(HANDLE process) {
  HANDLE token = nullptr;
  if (!systemCalls().openProcessToken(process, TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  // This call has no buffer and is expected to fail; it is made to learn the size. If size stays
  // 0, the second call is skipped and the result is empty.
  systemCalls().getTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<std::uint8_t> buffer(size);
  bool got = size > 0 && systemCalls().getTokenInformation(
                             token, TokenUser, buffer.data(), size, &size);
  systemCalls().closeHandle(token);
  if (!got) return {};
  return buffer;
}

// The SID returned points into the buffer, so the buffer must outlive it.
PSID userOf(std::vector<std::uint8_t>& tokenUserBuffer) {
  if (tokenUserBuffer.empty()) return nullptr;
  return reinterpret_cast<TOKEN_USER*>(tokenUserBuffer.data())->User.Sid;
}

bool processUserIsTrusted(DWORD pid) {
  HANDLE process =
      systemCalls().openProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  // A process that cannot be opened counts as not trusted.
  if (process == nullptr) return false;
  std::vector<std::uint8_t> user = tokenUser(process);
  systemCalls().closeHandle(process);
  PSID sid = userOf(user);
  return sid != nullptr && userIsTrusted(sid);
}

bool pipeOwnerIsTrusted(HANDLE pipe) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (systemCalls().getSecurityInfo(
          pipe, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
          nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  // The owner points into the descriptor, so the verdict is reached before the descriptor is
  // freed.
  bool trusted = owner != nullptr && userIsTrusted(owner);
  systemCalls().localFree(descriptor);
  return trusted;
}

// Waits for an overlapped transfer to finish before the deadline, cancelling
// it when the deadline passes; the bytes moved, or nothing.
std::optional<DWORD> finishBefore(HANDLE pipe, OVERLAPPED& transfer,
                                  Deadline deadline) {
  DWORD moved = 0;
  DWORD waited = systemCalls().waitForSingleObject(
      transfer.hEvent, static_cast<DWORD>(millisecondsLeft(deadline)));
  if (waited != WAIT_OBJECT_0) {
    systemCalls().cancelIo(pipe, &transfer);
    // Cancelling is only a request, so this waits until the transfer has really ended. Returning
    // sooner would let the system write into an OVERLAPPED and a buffer that the callers may
    // already have given up. Bytes moved at the last moment are not reported.
    systemCalls().getOverlappedResult(pipe, &transfer, &moved, TRUE);
    return std::nullopt;
  }
  if (!systemCalls().getOverlappedResult(pipe, &transfer, &moved, FALSE)) {
    return std::nullopt;
  }
  return moved;
}

// One overlapped ReadFile or WriteFile, bounded by the deadline.
std::optional<DWORD> transferBefore(HANDLE pipe, bool reading, void* bytes,
                                    DWORD size, Deadline deadline) {
  // A manual-reset event, new for each transfer, so no earlier completion can be mistaken for this
  // one.
  UniqueHandle event(systemCalls().createEvent(nullptr, TRUE, FALSE, nullptr));
  if (!event.valid()) return std::nullopt;
  OVERLAPPED transfer{};
  transfer.hEvent = event.get();
  DWORD moved = 0;
  BOOL done =
      reading ? systemCalls().readFile(pipe, bytes, size, &moved, &transfer)
              : systemCalls().writeFile(pipe, bytes, size, &moved, &transfer);
  // A transfer that finished at once takes the same path as a pending one: its event is already
  // set, and finishBefore reads the count.
  if (!done && GetLastError() != ERROR_IO_PENDING) return std::nullopt;
  return finishBefore(pipe, transfer, deadline);
}

}  // namespace

UniqueHandle::~UniqueHandle() {
  if (valid()) systemCalls().closeHandle(handle_);
}

UniqueHandle& UniqueHandle::operator=(UniqueHandle&& other) noexcept {
  // Without this test, assigning a handle to itself would close it and then keep the closed value.
  if (this != &other) {
    if (valid()) systemCalls().closeHandle(handle_);
    handle_ = other.release();
  }
  return *this;
}

// The caller takes over closing the handle; this object is left invalid and its destructor does
// nothing.
HANDLE UniqueHandle::release() {
  HANDLE handle = handle_;
  handle_ = INVALID_HANDLE_VALUE;
  return handle;
}

std::string currentUserSid() {
  std::vector<std::uint8_t> user = tokenUser(systemCalls().getCurrentProcess());
  PSID sid = userOf(user);
  char* text = nullptr;
  if (sid == nullptr || !systemCalls().convertSidToStringSid(sid, &text))
    return {};
  std::string result(text);
  systemCalls().localFree(text);
  return result;
}

std::string multiplexPipePrefix() {
  return "\\\\.\\pipe\\korvan-" + currentUserSid();
}

std::string multiplexPipeName(const std::string& prefix, std::uint8_t id) {
  char name[8];
  // The buffer fits exactly: five characters, two digits and the null. Id 10 gives -mux-0A.
  std::snprintf(name, sizeof name, "-mux-%02X", id);
  return prefix + name;
}

std::string ownPipeSecurity() {
  std::string user = currentUserSid();
  // Owned by this user; a protected list granting this user alone all
  // access.
  return "O:" + user + "D:P(A;;GA;;;" + user + ")";
}

bool userIsTrusted(PSID user) {
  std::vector<std::uint8_t> self = tokenUser(systemCalls().getCurrentProcess());
  PSID own = userOf(self);
  // If this process's own SID cannot be read, the system account is the only one that passes.
  return (own != nullptr && systemCalls().equalSid(user, own)) ||
         systemCalls().isWellKnownSid(user, WinLocalSystemSid);
}

bool pipeServerIsTrusted(HANDLE pipe) {
  ULONG pid = 0;
  if (systemCalls().getNamedPipeServerProcessId(pipe, &pid) && pid != 0 &&
      !processUserIsTrusted(pid)) {
    return false;
  }
  return pipeOwnerIsTrusted(pipe);
}

UniqueHandle connectPipeBefore(const std::string& name, Deadline deadline) {
  std::wstring wide = wideName(name);
  for (;;) {
    // Identification only: the server may learn who calls, never act as
    // the caller.
    UniqueHandle pipe(systemCalls().createFile(
        wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
        FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION,
        nullptr));
    if (pipe.valid()) return pipe;
    // Busy means that the pipe exists but its instances are all taken, which is worth waiting for.
    // Other errors end the attempt at once.
    if (GetLastError() != ERROR_PIPE_BUSY) return {};
    int left = millisecondsLeft(deadline);
    // Zero must not reach waitNamedPipe, where it stands for the server's default wait and not for
    // no wait.
    if (left == 0) return {};
    // The result is not needed: another client may take the freed instance first, so the loop
    // tries to open again and checks the deadline itself.
    systemCalls().waitNamedPipe(wide.c_str(), static_cast<DWORD>(left));
  }
}

bool writeAllBefore(HANDLE pipe, std::span<const std::uint8_t> bytes,
                    Deadline deadline) {
  while (!bytes.empty()) {
    // The cast is there because transferBefore serves both directions; when writing, the bytes are
    // only read.
    std::optional<DWORD> put =
        transferBefore(pipe, false, const_cast<std::uint8_t*>(bytes.data()),
                       static_cast<DWORD>(bytes.size()), deadline);
    if (!put || *put == 0) return false;
    bytes = bytes.subspan(*put);
  }
  return true;
}

bool readAllBefore(HANDLE pipe, std::span<std::uint8_t> bytes,
                   Deadline deadline) {
  while (!bytes.empty()) {
    std::optional<DWORD> got = transferBefore(
        pipe, true, bytes.data(), static_cast<DWORD>(bytes.size()), deadline);
    // A transfer of no bytes counts as failure, since repeating it might make no progress. If 4 of
    // 10 bytes arrive, the next round asks for the other 6.
    if (!got || *got == 0) return false;
    bytes = bytes.subspan(*got);
  }
  return true;
}

}  // namespace korvan
