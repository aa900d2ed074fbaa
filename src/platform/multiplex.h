// The DOS multiplex interrupt 2Fh: ten registers handed to the resident
// program under a multiplex id and the registers it leaves. A call nobody
// answers returns the registers as they were handed in.
#ifndef KORVAN_PLATFORM_MULTIPLEX_H_
#define KORVAN_PLATFORM_MULTIPLEX_H_

#include <cstdint>
#include <span>

namespace korvan {

struct RegisterSet {
  std::uint16_t ax = 0;
  std::uint16_t bx = 0;
  std::uint16_t cx = 0;
  std::uint16_t dx = 0;
  std::uint16_t bp = 0;
  std::uint16_t si = 0;
  std::uint16_t di = 0;
  std::uint16_t flags = 0;
  std::uint16_t ds = 0;
  std::uint16_t es = 0;

  bool operator==(const RegisterSet&) const = default;
};

// The flags an interrupt call takes from its input set: CF, PF, AF, ZF, SF,
// TF, IF, DF and OF.
inline constexpr std::uint16_t kInterruptFlagMask = 0x0FD5;

// What the short form leaves in out: AX to FLAGS of the resulting set; DS
// and ES of out stay as they are.
inline void storeShortFormResult(const RegisterSet& result, RegisterSet& out) {
  std::uint16_t ds = out.ds;
  std::uint16_t es = out.es;
  out = result;
  out.ds = ds;
  out.es = es;
}

class Multiplex {
 public:
  virtual ~Multiplex() = default;

  // The short form: AX to DI and the masked FLAGS go in; AX to FLAGS come
  // back into out. DS and ES of out are left as they are.
  virtual void callInterrupt(const RegisterSet& in, RegisterSet& out) = 0;

  // The full form: DS and ES go in and come back too, and with them the
  // buffers they address. request is what DS:SI points to; reply is what
  // ES:DI points to, handed over as it stands and holding what the resident
  // program left in it afterwards. On a host without segments the two spans
  // are the buffers, and SI, DI, DS and ES are passed on untouched.
  virtual void callInterrupt(const RegisterSet& in, RegisterSet& out,
                             std::span<const char> request,
                             std::span<char> reply) = 0;
  // The calls from here on are one conversation with a resident program
  // (a callbook look-up), which a transport may give a time limit of its
  // own; a program that serves request after request starts one for each.
  virtual void startConversation() {}
};

}  // namespace korvan

#endif  // KORVAN_PLATFORM_MULTIPLEX_H_
