// An error number as the sysop's tools write it: "error 75 (Path/File
// access error)".
#ifndef KORVAN_CHECK_FAILURE_WORDS_H_
#define KORVAN_CHECK_FAILURE_WORDS_H_

#include <string>

#include "errors/error_messages.h"

namespace korvan {

inline std::string failureWords(int number) {
  return "error " + std::to_string(number) + " (" +
         std::string(errorMessage(number)) + ")";
}

}  // namespace korvan

#endif  // KORVAN_CHECK_FAILURE_WORDS_H_
