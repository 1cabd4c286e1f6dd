// What one read or take selects: an instance (or the one after it), the
// states, a query or a condition to read through, and the most samples to
// return.  The empty state selects every sample.
#ifndef ZUV_SUB_SELECTOR_STATE_HPP
#define ZUV_SUB_SELECTOR_STATE_HPP

#include <cstdint>

#include "dds/sub/cond/read_condition.hpp"
#include "dds/sub/query.hpp"
#include "dds/sub/status/data_state.hpp"
#include "dds_c/dds_c_infrastructure.h"
#include "zuv/core/instance_handle.hpp"

namespace zuv {
namespace sub {

struct SelectorState {
    // Nil: every instance.
    zuv::core::InstanceHandle instance{DDS_HANDLE_NIL};
    // Read the instance after `instance` in the reader's order.
    bool next_instance = false;
    // Used when no condition is given.
    dds::sub::status::DataState state = dds::sub::status::DataState::any();
    // Set when it has a reader; a condition goes first.
    dds::sub::Query query;
    dds::sub::cond::ReadCondition condition{dds::core::null};
    int32_t max_samples = DDS_LENGTH_UNLIMITED;
};

}  // namespace sub
}  // namespace zuv

#endif
