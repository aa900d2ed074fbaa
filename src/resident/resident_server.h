// The resident program's server of the host system, chosen once here: the
// Unix socket on POSIX, the named pipe on Windows. Both offer ServerSignals,
// MultiplexServerOptions, MultiplexServer and multiplexSocketDirectory().
#ifndef KORVAN_RESIDENT_RESIDENT_SERVER_H_
#define KORVAN_RESIDENT_RESIDENT_SERVER_H_

#if defined(_WIN32)
#include "resident/resident_server_win32.h"
#else
#include "resident/resident_server_posix.h"
#endif

#endif  // KORVAN_RESIDENT_RESIDENT_SERVER_H_
