// Shared between the printers and the advanced logger.
#ifndef QOLVCORE_LOG_INTERNAL_H
#define QOLVCORE_LOG_INTERNAL_H

#include <string>

#include "qolvcore/log.h"

namespace zuvlog {

// Routes one message (entry.formatted unset) to the capture, the last
// errors and the devices, hook or console.
void dispatch(ZUVLogEntry &entry);

// Hands the entry to the capture function, when one is installed.
void toCapture(const ZUVLogEntry &entry);

// Hands the entry to the output function (the console).
void toConsole(const ZUVLogEntry &entry);

}  // namespace zuvlog

#endif
