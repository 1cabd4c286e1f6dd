// The library's log masks: errors of every submodule by default.
#include "dds_c/dds_c_log.h"

unsigned int DDSLog_g_instrumentationMask = DDS_LOG_LEVEL_FATAL_ERROR | DDS_LOG_LEVEL_EXCEPTION;
unsigned int DDSLog_g_submoduleMask = DDS_SUBMODULE_MASK_ALL;
