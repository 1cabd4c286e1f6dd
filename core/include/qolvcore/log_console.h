/* The console log output goes to. */
#ifndef QOLVCORE_LOG_CONSOLE_H
#define QOLVCORE_LOG_CONSOLE_H

#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

/* Allocates a console window for log output where the platform has such
 * windows; elsewhere (here) the standard streams already are the console
 * and nothing is done. */
ZUV_CORE_EXPORT void ZUVLog_AllocateWindowsConsole(void);

ZUV_CORE_END_DECLS

#endif
