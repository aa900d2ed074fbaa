/*
 * Joins literals at compile time, so KORVAN_VERSION must be a string literal.
 */
#include "driver/signature.h"

#include "common/version.h"

namespace korvan {

Text signatureLine() {
  return "Korvan v" KORVAN_VERSION
         " Real Time address listing server, by the Korvan project";
}

}  // namespace korvan
