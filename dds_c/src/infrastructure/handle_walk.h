// Filling an instance-handle sequence from one of the core's walks (remote
// participants, topics, remote or matched endpoints): the sequence grows
// to the walk's count when it owns its buffer, and a loaned one that runs
// out of room keeps what fitted.  The walk's end runs whenever its begin
// succeeded.
#ifndef DDS_C_INFRASTRUCTURE_HANDLE_WALK_H
#define DDS_C_INFRASTRUCTURE_HANDLE_WALK_H

#include <functional>

#include "dds_c/dds_c_guid.h"
#include "qolvcore/base_types.h"

namespace qolv {

struct HandleWalk {
    // Non-zero on success, with the cursor and the number of entries.
    std::function<int(void **cursor, DDS_Long *count)> begin;
    // Non-zero with the next handle, zero at the end.
    std::function<int(void *cursor, PRESInstanceHandle *handle)> next;
    // Non-zero on success.
    std::function<int(void *cursor)> end;
    // What the messages name: the begin and end operations, and the count
    // that disagreed with an owned sequence's maximum.
    const char *beginName;
    const char *endName;
    const char *inconsistency;
    DDS_UnsignedLong submodule;
    const char *method;
};

DDS_ReturnCode_t fillHandles(DDS_InstanceHandleSeq *handles, const HandleWalk &walk);

}  // namespace qolv

#endif
