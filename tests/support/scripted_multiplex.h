// A callbook resident program that answers from a script and records every
// interrupt call it gets, in order.
#ifndef KORVAN_TESTS_SUPPORT_SCRIPTED_MULTIPLEX_H_
#define KORVAN_TESTS_SUPPORT_SCRIPTED_MULTIPLEX_H_

#include <algorithm>
#include <string>
#include <vector>

#include "platform/multiplex.h"

namespace korvan::testing {

class ScriptedMultiplex : public Multiplex {
 public:
  struct Call {
    bool fullForm;
    RegisterSet in;
    std::string request;
    std::string replyHandedIn;
  };

  std::uint16_t installationAnswer = 0x9901;
  // What the callbook writes at the start of the call-sign reply.
  std::string callSignReply;
  std::vector<Call> calls;

  void callInterrupt(const RegisterSet& in, RegisterSet& out) override {
    calls.push_back({false, in, "", ""});
    out = in;
    out.ax = installationAnswer;
  }

  void callInterrupt(const RegisterSet& in, RegisterSet& out,
                     std::span<const char> request,
                     std::span<char> reply) override {
    calls.push_back({true, in, std::string(request.begin(), request.end()),
                     std::string(reply.begin(), reply.end())});
    out = in;
    if (!request.empty() && request[0] == 0x04) {
      std::copy_n(callSignReply.begin(),
                  std::min(callSignReply.size(), reply.size()), reply.begin());
    }
  }
};

// A 600-byte call-sign reply: the call sign at its start, the name field at
// byte 70.
inline std::string callSignReplyWith(const std::string& callSign,
                                     const std::string& nameField) {
  std::string reply(600, ' ');
  reply.replace(0, callSign.size(), callSign);
  reply.replace(70, nameField.size(), nameField);
  return reply;
}

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_SUPPORT_SCRIPTED_MULTIPLEX_H_
