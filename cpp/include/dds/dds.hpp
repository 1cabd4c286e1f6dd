// The public C++ interface: include this one header.
#ifndef DDS_DDS_HPP
#define DDS_DDS_HPP

#include "dds/core/basic_string.hpp"
#include "dds/core/duration.hpp"
#include "dds/core/exception.hpp"
#include "dds/core/policy/core_policy.hpp"
#include "dds/core/policy/policy_kind.hpp"
#include "dds/core/policy/tcore_policy.hpp"
#include "dds/core/safe_enumeration.hpp"
#include "dds/core/time.hpp"
#include "dds/core/value.hpp"
#include "zuv/core/compression_settings.hpp"
#include "zuv/core/cookie.hpp"
#include "zuv/core/detail/exception_helpers.hpp"
#include "zuv/core/guid.hpp"
#include "zuv/core/instance_handle.hpp"
#include "zuv/core/memory.hpp"
#include "zuv/core/native_conversions.hpp"
#include "zuv/core/native_value.hpp"
#include "zuv/core/optional_value.hpp"
#include "zuv/core/policy/core_policy_impl.hpp"
#include "zuv/core/policy/policy_kind.hpp"
#include "zuv/core/semaphore.hpp"
#include "zuv/core/sequence_number.hpp"
#include "zuv/core/thread_settings.hpp"
#include "zuv/core/vector.hpp"
#include "zuv/util/size_cast.hpp"

// Entities, conditions, wait sets, configuration and utilities.
#include "dds/core/cond/condition.hpp"
#include "dds/core/cond/status_condition.hpp"
#include "dds/core/entity.hpp"
#include "dds/core/reference.hpp"
#include "dds/core/status/status_mask.hpp"
#include "zuv/core/cond/condition_impl.hpp"
#include "zuv/core/detail/listener_holder.hpp"
#include "zuv/core/detail/native_entity.hpp"
#include "zuv/core/detail/retainable_type.hpp"
#include "zuv/core/entity.hpp"
#include "zuv/core/entity_lock.hpp"

#endif
