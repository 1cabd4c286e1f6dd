/* The bundled monitoring library's entry: registers its monitoring class
 * with the C library, which then creates it when monitoring is enabled. */
#ifndef ZUVMONITORING2_ZUV_MONITORING2_H
#define ZUVMONITORING2_ZUV_MONITORING2_H

#include "dds_c/dds_c_basic_types.h"

DDS_C_BEGIN_DECLS

DDS_DLLEXPORT void ZUV_Monitoring_initialize(void);

DDS_C_END_DECLS

#endif
