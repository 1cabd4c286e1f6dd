// Filling an instance-handle sequence from one of the core's walks.
#include "infrastructure/handle_walk.h"

#include <cstring>

#include "runtime/log_private.h"

namespace qolv {

namespace {

// Fills a handle sequence by driving a walk through its begin, next and end callbacks. fillHandles
// opens the walk, fillFrom sizes and empties the sequence and then pulls handles, and append
// converts and stores them one at a time. Whether the sequence owns its buffer decides both if it
// may grow and how running out of room is reported.
DDS_InstanceHandle_t toHandle(const PRESInstanceHandle &core) {
    DDS_InstanceHandle_t h = DDS_HANDLE_NIL;
    std::memcpy(h.value, core.keyHash, sizeof h.value);
    h.length = core.length;
    h.isValid = core.isValid;
    return h;
}

// Appends one handle within the sequence's maximum; OK, or the code of a
// sequence out of room.
DDS_ReturnCode_t append(DDS_InstanceHandleSeq *handles, bool owned, const PRESInstanceHandle &handle,
                        const HandleWalk &walk) {
    const DDS_Long length = DDS_InstanceHandleSeq_get_length(handles);
    if (length >= DDS_InstanceHandleSeq_get_maximum(handles)) {
        // An owned sequence was already grown to the announced count, so being full means that the
        // walk yielded more: a count of 3 with a maximum of 3 fails on the fourth handle.
        if (owned) {
            DDSLog_exception(walk.submodule, walk.method, ZUV_LOG_ANY_FAILURE_s, walk.inconsistency);
            return DDS_RETCODE_ERROR;
        }
        DDSLog_warn(walk.submodule, walk.method, ZUV_LOG_ANY_FAILURE_s, "sequence out of space");
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    // The length is raised first so that the new index is within the sequence when its reference
    // is taken.
    if (!DDS_InstanceHandleSeq_set_length(handles, length + 1)) {
        DDSLog_exception(walk.submodule, walk.method, DDS_LOG_SET_FAILURE_s, "length");
        return DDS_RETCODE_ERROR;
    }
    *DDS_InstanceHandleSeq_get_reference(handles, length) = toHandle(handle);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t fillFrom(DDS_InstanceHandleSeq *handles, void *cursor, DDS_Long count, const HandleWalk &walk) {
    const bool owned = DDS_InstanceHandleSeq_has_ownership(handles) != DDS_BOOLEAN_FALSE;
    // Only an owned buffer is resized, and it is never shrunk.
    if (owned && DDS_InstanceHandleSeq_get_maximum(handles) < count &&
        !DDS_InstanceHandleSeq_set_maximum(handles, count)) {
        DDSLog_exception(walk.submodule, walk.method, DDS_LOG_SET_FAILURE_s, "maximum");
        return DDS_RETCODE_ERROR;
    }
    // Drops earlier contents, since append adds at the current length.
    if (!DDS_InstanceHandleSeq_set_length(handles, 0)) {
        DDSLog_exception(walk.submodule, walk.method, DDS_LOG_SET_FAILURE_s, "length");
        return DDS_RETCODE_ERROR;
    }
    PRESInstanceHandle handle{};
    while (walk.next(cursor, &handle)) {
        const DDS_ReturnCode_t rc = append(handles, owned, handle, walk);
        if (rc != DDS_RETCODE_OK) return rc;
    }
    return DDS_RETCODE_OK;
}

}  // namespace

DDS_ReturnCode_t fillHandles(DDS_InstanceHandleSeq *handles, const HandleWalk &walk) {
    void *cursor = nullptr;
    DDS_Long count = 0;
    if (!walk.begin(&cursor, &count)) {
        DDSLog_exception(walk.submodule, walk.method, DDS_LOG_GET_FAILURE_s, walk.beginName);
        return DDS_RETCODE_ERROR;
    }
    DDS_ReturnCode_t rc = fillFrom(handles, cursor, count, walk);
    // Runs even after a failed fill; a failing end replaces whatever code the fill returned.
    if (!walk.end(cursor)) {
        DDSLog_exception(walk.submodule, walk.method, DDS_LOG_GET_FAILURE_s, walk.endName);
        rc = DDS_RETCODE_ERROR;
    }
    return rc;
}

}  // namespace qolv
