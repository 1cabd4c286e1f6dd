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
#include "dds_c/dds_c_sequence_util.h"
#include "dds_c/dds_c_cookie.h"
#include "dds_c/dds_c_property.h"
#include "dds_c/dds_c_sample_info.h"
#include "dds_c/dds_c_write_params.h"
#include "dds_c/dds_c_typecode.h"
#include "dds_c/dds_c_domain_factory.h"
#include "dds_c/dds_c_system_resource_limits.h"
#include "dds_c/dds_c_thread_settings.h"
#include "dds_c/dds_c_condition.h"
#include "dds_c/dds_c_entity.h"
#include "dds_c/dds_c_logger.h"
#include "dds_c/dds_c_logging_policy.h"
#include "dds_c/dds_c_version.h"
#include "dds_c/dds_c_qos_policy.h"
#include "dds_c/dds_c_policy_extension.h"
#include "dds_c/dds_c_monitoring_policy.h"
#include "dds_c/dds_c_typecode_cache.h"
#include "dds_c/dds_c_typecode_support.h"

#endif
