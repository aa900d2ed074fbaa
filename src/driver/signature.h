// The signature line that closes the information and help replies.
#ifndef KORVAN_DRIVER_SIGNATURE_H_
#define KORVAN_DRIVER_SIGNATURE_H_

#include "common/text.h"

namespace korvan {

Text signatureLine();

}  // namespace korvan

#endif  // KORVAN_DRIVER_SIGNATURE_H_
