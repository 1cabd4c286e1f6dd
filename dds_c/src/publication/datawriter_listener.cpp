// The data-writer and publisher listeners: the no-op callbacks and the
// check of a listener against a status mask.
#include "dds_c/dds_c_publication.h"
#include "runtime/log_private.h"

// Decides whether a listener can serve the statuses its mask asks for, and supplies callbacks that
// do nothing. The check walks a constant table that pairs a status bit with a test for a null
// callback, and it stops at the first status that is asked for but has no callback. The
// publisher's check handles the empty cases itself, then runs the writer's check on the writer
// part of its listener. Nothing here keeps state between calls, so the answer depends on the
// arguments alone.
#define SUBMODULE DDS_SUBMODULE_MASK_PUBLICATION

namespace {

// The statuses a writer listener must serve when the mask asks for them,
// in the order they are checked.
struct RequiredCallback {
    DDS_StatusKind status;
    bool (*missing)(const DDS_DataWriterListener &listener);
    // A complete message line, logged through a "%s" format rather than used as a format itself.
    const char *text;
};

// Builds one table row. The lambda captures nothing, so it converts to the plain function pointer
// of the row. The stringized names keep message and test in step: on_sample_removed gives
// "DDS_DATA_WRITER_SAMPLE_REMOVED_STATUS is set in status mask, but on_sample_removed in listener
// is NULL".
#define REQUIRED(STATUS, MEMBER)                                                     \
    {                                                                                \
        STATUS, [](const DDS_DataWriterListener &l) { return l.MEMBER == nullptr; }, \
            #STATUS " is set in status mask, but " #MEMBER " in listener is NULL\n"  \
    }

// Callbacks without a row, such as on_data_request or on_destination_unreachable, may stay null
// whatever the mask says. A new row makes the check stricter for existing callers.
const RequiredCallback kRequired[] = {
    REQUIRED(DDS_OFFERED_DEADLINE_MISSED_STATUS, on_offered_deadline_missed),
    REQUIRED(DDS_OFFERED_INCOMPATIBLE_QOS_STATUS, on_offered_incompatible_qos),
    REQUIRED(DDS_LIVELINESS_LOST_STATUS, on_liveliness_lost),
    REQUIRED(DDS_PUBLICATION_MATCHED_STATUS, on_publication_matched),
    REQUIRED(DDS_RELIABLE_WRITER_CACHE_CHANGED_STATUS, on_reliable_writer_cache_changed),
    REQUIRED(DDS_RELIABLE_READER_ACTIVITY_CHANGED_STATUS, on_reliable_reader_activity_changed),
    REQUIRED(DDS_DATA_WRITER_SAMPLE_REMOVED_STATUS, on_sample_removed),
    REQUIRED(DDS_DATA_WRITER_INSTANCE_REPLACED_STATUS, on_instance_replaced),
};

#undef REQUIRED

}  // namespace

extern "C" {

void DDS_DataWriterListener_on_offered_deadline_missed_noop(void *, DDS_DataWriter *,
                                                            const struct DDS_OfferedDeadlineMissedStatus *) {}
void DDS_DataWriterListener_on_offered_incompatible_qos_noop(void *, DDS_DataWriter *,
                                                             const struct DDS_OfferedIncompatibleQosStatus *) {}
void DDS_DataWriterListener_on_liveliness_lost_noop(void *, DDS_DataWriter *, const struct DDS_LivelinessLostStatus *) {
}
void DDS_DataWriterListener_on_publication_matched_noop(void *, DDS_DataWriter *,
                                                        const struct DDS_PublicationMatchedStatus *) {}
void DDS_DataWriterListener_on_reliable_writer_cache_changed_noop(void *, DDS_DataWriter *,
                                                                  const struct DDS_ReliableWriterCacheChangedStatus *) {
}
void DDS_DataWriterListener_on_reliable_reader_activity_changed_noop(
    void *, DDS_DataWriter *, const struct DDS_ReliableReaderActivityChangedStatus *) {}
void DDS_DataWriterListener_on_destination_unreachable_noop(void *, DDS_DataWriter *, const DDS_InstanceHandle_t *,
                                                            const DDS_Locator_t *) {}
// The one no-op with a result: it answers null.
void *DDS_DataWriterListener_on_data_request_noop(void *, DDS_DataWriter *, const DDS_Cookie_t *) { return nullptr; }
void DDS_DataWriterListener_on_data_return_noop(void *, DDS_DataWriter *, void *, const DDS_Cookie_t *) {}
void DDS_DataWriterListener_on_sample_removed_noop(void *, DDS_DataWriter *, const DDS_Cookie_t *) {}
void DDS_DataWriterListener_on_instance_replaced_noop(void *, DDS_DataWriter *, const DDS_InstanceHandle_t *) {}
void DDS_DataWriterListener_on_application_acknowledgement_noop(void *, DDS_DataWriter *,
                                                                const struct DDS_AcknowledgmentInfo *) {}
void DDS_DataWriterListener_on_service_request_accepted_noop(void *, DDS_DataWriter *,
                                                             const struct DDS_ServiceRequestAcceptedStatus *) {}
void DDS_DataWriterListener_on_empty_virtual_writer_noop(void *, DDS_DataWriter *,
                                                         const struct DDS_VirtualWriterInfo *) {}

DDS_Boolean DDS_DataWriter_check_listener_maskI(const DDS_DataWriterListener *listener, DDS_StatusMask mask,
                                                DDS_Boolean warn) {
    // An empty mask with a listener is accepted; it only earns a warning, and only when the caller
    // asks for one.
    if (mask == 0 && listener != nullptr && warn) {
        DDSLog_warn(SUBMODULE, __func__, ZUV_LOG_LISTENER_MASK_NONE_WARN);
    }
    // Must come before the loop, whose tests dereference the listener.
    if (listener == nullptr || mask == 0) {
        return DDS_BOOLEAN_TRUE;
    }
    for (const RequiredCallback &r : kRequired) {
        // The mask is tested first, so a null callback passes when its status is not asked for.
        if ((mask & r.status) != 0 && r.missing(*listener)) {
            // Only the first gap is reported: with liveliness lost and publication matched both
            // asked for and both null, the log names liveliness lost alone.
            DDSLog_exceptionTemplate(SUBMODULE, __func__, ZUV_LOG_CONFIG_FAILURE_TEMPLATE, "%s", r.text);
            return DDS_BOOLEAN_FALSE;
        }
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_Publisher_check_listener_maskI(const DDS_PublisherListener *listener, DDS_StatusMask mask,
                                               DDS_Boolean warn) {
    // Warned here rather than in the writer's check, so that the log carries this function's name.
    if (mask == 0 && listener != nullptr && warn) {
        DDSLog_warn(SUBMODULE, __func__, ZUV_LOG_LISTENER_MASK_NONE_WARN);
    }
    if (listener == nullptr || mask == 0) {
        return DDS_BOOLEAN_TRUE;
    }
    // The mask is nonzero by now, so the writer's check has no empty mask to warn about.
    return DDS_DataWriter_check_listener_maskI(&listener->as_datawriterlistener, mask, DDS_BOOLEAN_FALSE);
}

}  // extern "C"
