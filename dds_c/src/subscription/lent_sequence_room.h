// Whether a caller's sequence that a reader fills with its conditions or
// topic queries has room for one more element: the same answer and
// message wherever such a list is filled.
#ifndef DDS_C_SUBSCRIPTION_LENT_SEQUENCE_ROOM_H
#define DDS_C_SUBSCRIPTION_LENT_SEQUENCE_ROOM_H

#include "dds_c/dds_c_infrastructure.h"
#include "runtime/log_private.h"

namespace qolv::subscription {

// False (with the result) when length reached capacity: an owning
// sequence that cannot grow further is an error, a loaned one is out of
// resources.
inline bool hasRoomForOneMore(DDS_Long length, DDS_Long capacity, bool owns, const char *method,
                              DDS_ReturnCode_t *rc) {
    if (length != capacity) return true;
    if (owns) {
        DDSLog_exception(DDS_SUBMODULE_MASK_SUBSCRIPTION, method, ZUV_LOG_ANY_FAILURE_s,
                         "length inconsistent with max_length");
        *rc = DDS_RETCODE_ERROR;
    } else {
        DDSLog_warn(DDS_SUBMODULE_MASK_SUBSCRIPTION, method, ZUV_LOG_ANY_FAILURE_s, "sequence out of space");
        *rc = DDS_RETCODE_OUT_OF_RESOURCES;
    }
    return false;
}

}  // namespace qolv::subscription

#endif
