// The error-message table: the text that names each error number, or the
// empty text for a number without an entry.
#ifndef KORVAN_ERRORS_ERROR_MESSAGES_H_
#define KORVAN_ERRORS_ERROR_MESSAGES_H_

#include <string_view>

namespace korvan {

std::string_view errorMessage(int number);

// How many numbers have an entry (63).
int errorMessageCount();

}  // namespace korvan

#endif  // KORVAN_ERRORS_ERROR_MESSAGES_H_
