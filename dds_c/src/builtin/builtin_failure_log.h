// Failure logs the built-in sources share, one definition each: the
// message goes out under the built-in submodule and the answer is false,
// for the caller to return.
#ifndef DDS_C_BUILTIN_FAILURE_LOG_H
#define DDS_C_BUILTIN_FAILURE_LOG_H

#include "dds_c/dds_c_log.h"
#include "runtime/log_private.h"

namespace qolv::builtin {

// The method could not get the member.
inline bool getFailed(const char *method, const char *member) {
    DDSLog_exception(DDS_SUBMODULE_MASK_BUILTIN, method, DDS_LOG_GET_FAILURE_s, member);
    return false;
}

}  // namespace qolv::builtin

#endif
