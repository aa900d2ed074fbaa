// The one failure type of a run. A failure is raised with its error number
// where it happens and travels, abandoning the work in progress, to the one
// trap at the top of the run.
#ifndef KORVAN_COMMON_RUN_ERROR_H_
#define KORVAN_COMMON_RUN_ERROR_H_

#include <exception>

namespace korvan {

// Error numbers that the system raises by name.
enum ErrorNumber : int {
  kErrorIllegalFunctionCall = 5,
  kErrorOverflow = 6,
  kErrorOutOfMemory = 7,
  kErrorOutOfStringSpace = 14,
  kErrorBadFileNameOrNumber = 52,
  kErrorFileNotFound = 53,
  kErrorBadFileMode = 54,
  kErrorFileAlreadyOpen = 55,
  kErrorDeviceIoError = 57,
  kErrorDiskFull = 61,
  kErrorInputPastEnd = 62,
  kErrorBadFileName = 64,
  kErrorTooManyFiles = 67,
  kErrorPermissionDenied = 70,
  kErrorPathFileAccess = 75,
  kErrorPathNotFound = 76,
};

class RunError : public std::exception {
 public:
  explicit RunError(int number) : number_(number) {}
  int number() const { return number_; }
  const char* what() const noexcept override { return "korvan run error"; }

 private:
  int number_;
};

[[noreturn]] inline void raiseError(int number) { throw RunError(number); }

}  // namespace korvan

#endif  // KORVAN_COMMON_RUN_ERROR_H_
