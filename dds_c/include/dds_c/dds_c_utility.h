/* Thread utilities for applications. */
#ifndef DDS_C_UTILITY_H
#define DDS_C_UTILITY_H

#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_infrastructure.h"

DDS_C_BEGIN_DECLS

/* Sleeps the calling thread for the duration. */
DDS_DLLEXPORT void QOLV_Utility_sleep(const DDS_Duration_t *duration);

DDS_C_END_DECLS

#endif
