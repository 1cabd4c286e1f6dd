/* The public C interface: include this one header. */
#ifndef dds_c_h
#define dds_c_h

#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_log.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_string.h"
#include "dds_c/dds_c_allocation.h"
#include "dds_c/dds_c_sequence.h"
#include "dds_c/dds_c_guid.h"
#include "dds_c/dds_c_locator.h"
#include "dds_c/dds_c_typecode.h"
#include "dds_c/dds_c_qos_policy.h"

#endif
