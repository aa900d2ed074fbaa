// The two ways a run that has read its request line ends by itself.
#ifndef KORVAN_DRIVER_RUN_ENDS_H_
#define KORVAN_DRIVER_RUN_ENDS_H_

#include "driver/run.h"

namespace korvan {

// Closes every file and puts the cursor back where the run found it.
void normalEnd(Run& run);
// Closes every file; the console is left as it is.
void quietEnd(Run& run);

}  // namespace korvan

#endif  // KORVAN_DRIVER_RUN_ENDS_H_
