// How the distributed logger reports its own problems: a line on standard
// output through its printer, never through the middleware's logger (whose
// messages it may itself be publishing).
#ifndef DISTLOG_COMMON_DIAGNOSTICS_H
#define DISTLOG_COMMON_DIAGNOSTICS_H

#include "distlog/distlog_options.h"

namespace zuv::dl {

// One diagnostic line of the operation, at the error level unless given.
inline void report(const char *operation, const char *message, DDS_Long level = ZUV_DL_ERROR_LEVEL) {
    ZUV_DL_DistLogger_printMessage(message, operation, level);
}

}  // namespace zuv::dl

#endif
