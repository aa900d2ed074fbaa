// A connection on two handles, as a Windows program started for one user is
// given it: standard input and output (pipes, a console or files).
#ifndef KORVAN_PLATFORM_WIN32_STREAM_CONNECTION_WIN32_H_
#define KORVAN_PLATFORM_WIN32_STREAM_CONNECTION_WIN32_H_

#include <windows.h>

#include "platform/tool_services/stream_connection.h"

namespace korvan {

class Win32StreamConnection : public StreamConnection {
 public:
  Win32StreamConnection(HANDLE input, HANDLE output);
  // A pipe is looked at until bytes come or the wait passes; a console or a
  // file is read when Windows signals it.
  Arrival receive(std::chrono::milliseconds wait, Text& bytes) override;
  bool send(std::string_view bytes) override;

 private:
  Arrival receivePipe(std::chrono::milliseconds wait, Text& bytes);
  Arrival readSome(Text& bytes, DWORD most);

  HANDLE input_;
  HANDLE output_;
  bool inputIsPipe_;
};

}  // namespace korvan

#endif  // KORVAN_PLATFORM_WIN32_STREAM_CONNECTION_WIN32_H_
