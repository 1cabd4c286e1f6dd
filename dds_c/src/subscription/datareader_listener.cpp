// The data-reader and subscriber listeners: the no-op callbacks, the
// all-null listener and the check of a listener against a status mask.
#include "dds_c/dds_c_subscription.h"
#include "runtime/log_private.h"

#define SUBMODULE DDS_SUBMODULE_MASK_SUBSCRIPTION

namespace {

// The statuses a reader listener must serve when the mask asks for them,
// in the order they are checked.
struct RequiredCallback {
    DDS_StatusKind status;
    bool (*missing)(const DDS_DataReaderListener &listener);
    const char *text;
};

#define REQUIRED(STATUS, MEMBER)                                                                          \
    {STATUS, [](const DDS_DataReaderListener &l) { return l.MEMBER == nullptr; },                           \
     #STATUS " is set in status mask, but " #MEMBER " in listener is NULL\n"}

const RequiredCallback kRequired[] = {
    REQUIRED(DDS_REQUESTED_DEADLINE_MISSED_STATUS, on_requested_deadline_missed),
    REQUIRED(DDS_REQUESTED_INCOMPATIBLE_QOS_STATUS, on_requested_incompatible_qos),
    REQUIRED(DDS_SAMPLE_REJECTED_STATUS, on_sample_rejected),
    REQUIRED(DDS_LIVELINESS_CHANGED_STATUS, on_liveliness_changed),
    REQUIRED(DDS_DATA_AVAILABLE_STATUS, on_data_available),
    REQUIRED(DDS_SUBSCRIPTION_MATCHED_STATUS, on_subscription_matched),
    REQUIRED(DDS_SAMPLE_LOST_STATUS, on_sample_lost),
};

#undef REQUIRED

}  // namespace

extern "C" {

const struct DDS_DataReaderListener DDS_DATAREADER_LISTENER_GLOBAL = DDS_DataReaderListener_INITIALIZER;

void DDS_DataReaderListener_on_requested_deadline_missed_noop(void *, DDS_DataReader *,
                                                              const struct DDS_RequestedDeadlineMissedStatus *) {}
void DDS_DataReaderListener_on_requested_incompatible_qos_noop(void *, DDS_DataReader *,
                                                               const struct DDS_RequestedIncompatibleQosStatus *) {}
void DDS_DataReaderListener_on_sample_rejected_noop(void *, DDS_DataReader *, const struct DDS_SampleRejectedStatus *) {
}
void DDS_DataReaderListener_on_liveliness_changed_noop(void *, DDS_DataReader *,
                                                       const struct DDS_LivelinessChangedStatus *) {}
void DDS_DataReaderListener_on_data_available_noop(void *, DDS_DataReader *) {}
void DDS_DataReaderListener_on_subscription_matched_noop(void *, DDS_DataReader *,
                                                         const struct DDS_SubscriptionMatchedStatus *) {}
void DDS_DataReaderListener_on_sample_lost_noop(void *, DDS_DataReader *, const struct DDS_SampleLostStatus *) {}
void DDS_SubscriberListener_on_data_on_readers_noop(void *, DDS_Subscriber *) {}

DDS_Boolean DDS_DataReader_check_listener_maskI(const DDS_DataReaderListener *listener, DDS_StatusMask mask,
                                                DDS_Boolean warn) {
    if (mask == 0 && listener != nullptr && warn) {
        DDSLog_warn(SUBMODULE, __func__, ZUV_LOG_LISTENER_MASK_NONE_WARN);
    }
    if (listener == nullptr || mask == 0) {
        return DDS_BOOLEAN_TRUE;
    }
    for (const RequiredCallback &r : kRequired) {
        if ((mask & r.status) != 0 && r.missing(*listener)) {
            DDSLog_exceptionTemplate(SUBMODULE, __func__, ZUV_LOG_CONFIG_FAILURE_TEMPLATE, "%s", r.text);
            return DDS_BOOLEAN_FALSE;
        }
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_Subscriber_check_listener_maskI(const DDS_SubscriberListener *listener, DDS_StatusMask mask,
                                                DDS_Boolean warn) {
    if (mask == 0 && listener != nullptr && warn) {
        DDSLog_warn(SUBMODULE, __func__, ZUV_LOG_LISTENER_MASK_NONE_WARN);
    }
    if (listener == nullptr || mask == 0) {
        return DDS_BOOLEAN_TRUE;
    }
    if ((mask & DDS_DATA_ON_READERS_STATUS) != 0 && listener->on_data_on_readers == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, __func__, ZUV_LOG_CONFIG_FAILURE_TEMPLATE, "%s",
                                 "DDS_DATA_ON_READERS_STATUS is set in status mask, but on_data_on_readers in listener "
                                 "is NULL\n");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_DataReader_check_listener_maskI(&listener->as_datareaderlistener, mask, DDS_BOOLEAN_FALSE);
}

}  // extern "C"
