// A subscriber's readers as the application walks them: the listings (all
// readers, or those holding samples in given states), the access group
// that brackets a pass over them, and the notification of their
// data-available callbacks.
#include "dds_c/dds_c_datareader.h"
#include "domain/domain_participant_impl.h"
#include "infrastructure/activity_scope.h"
#include "qolvcore/pres_group.h"
#include "qolvcore/pres_ps_reader.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"
#include "subscription/datareader_impl.h"
#include "subscription/subscriber_impl.h"
#include "subscription/subscription_helpers.h"

// Walks a subscriber's readers through the core reader group held in presentation_subscriber, and
// turns the core's results into DDS return codes. The public calls check their pointers, open an
// activity scope, test whether the operation is permitted and then call the core. Both listings
// meet in listReaders, which drives the three iteration calls: begin hands out an opaque iterator,
// next is called with it until it gives no reader, and end takes it back. The iterator has to
// reach end once begin has succeeded, even after an error in between. Opening and closing an
// access scope share accessRoad, which receives the core step as a function pointer.
#define SUBMODULE DDS_SUBMODULE_MASK_SUBSCRIPTION

namespace {

constexpr DDS_UnsignedLong kAnyState = 0xFFFF;

// Translates a public state mask into the core's 32-bit form. The any value 0xFFFF becomes all
// ones instead of being cut down to the defined bits; other values keep only those bits. With
// defined 0x3, a mask of 0x1 stays 0x1, 0x5 becomes 0x1, 0x4 becomes 0, and 0xFFFF becomes
// 0xFFFFFFFF.
uint32_t coreMask(DDS_UnsignedLong mask, uint32_t defined) {
    return mask == kAnyState ? 0xFFFFFFFFu : static_cast<uint32_t>(mask) & defined;
}

using qolv::subscription::badParameter;

// Asks the participant whether this worker may operate on the subscriber now, given the
// subscriber's exclusive area. It logs the refusal itself, so callers only return the error code.
// It dereferences self, which must have been checked before.
bool legal(DDS_Subscriber *self, const char *method) {
    if (DDS_DomainParticipant_is_operation_legalI(self->as_entity.participant, self->as_entity.exclusive_area,
                                                  DDS_BOOLEAN_FALSE, nullptr, DDS_Subscriber_get_workerI(self))) {
        return true;
    }
    DDSLog_exception(SUBMODULE, method, DDS_LOG_ILLEGAL_OPERATION);
    return false;
}

bool enabled(DDS_Subscriber *self, const char *method) {
    if (DDS_Entity_is_enabled(&self->as_entity)) return true;
    DDSLog_exception(SUBMODULE, method, DDS_LOG_NOT_ENABLED);
    return false;
}

// The readers the core's iteration gives, filtered or not, appended to
// the sequence; the iteration is ended whatever happened.
DDS_ReturnCode_t listReaders(DDS_Subscriber *self, DDS_DataReaderSeq *readers, bool filter, uint32_t sampleStates,
                             uint32_t viewStates, uint32_t instanceStates, const char *method) {
    // Ownership decides how a full sequence is treated: one that owns its buffer may be enlarged,
    // while a loaned buffer keeps the size its lender gave it.
    const bool owned = DDS_DataReaderSeq_has_ownership(readers) != DDS_BOOLEAN_FALSE;
    void *iterator = nullptr;
    DDS_Long count = 0;
    DDS_ReturnCode_t result = DDS_Subscriber_begin_get_datareadersI(self, &iterator, &count);
    if (result != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "DDS_Subscriber_begin_get_datareadersI");
        return result;
    }
    // An owned sequence is grown up front to the core's count: with maximum 2 and count 5 it
    // becomes 5. If that works or is not needed, the length is reset to 0 so that results from an
    // earlier call do not remain. A failure here is only recorded, because returning at once would
    // leave the iteration open.
    if (owned && DDS_DataReaderSeq_get_maximum(readers) < count && !DDS_DataReaderSeq_set_maximum(readers, count)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_SET_FAILURE_s, "maximum");
        result = DDS_RETCODE_ERROR;
    } else if (!DDS_DataReaderSeq_set_length(readers, 0)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_SET_FAILURE_s, "length");
        result = DDS_RETCODE_ERROR;
    }
    // Read after the resize, so that the loop is measured against the new capacity.
    const DDS_Long maximum = DDS_DataReaderSeq_get_maximum(readers);
    while (result == DDS_RETCODE_OK) {
        DDS_ReturnCode_t next = DDS_RETCODE_OK;
        DDS_DataReader *reader =
            DDS_Subscriber_get_next_readerI(self, &next, iterator, filter ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE,
                                            sampleStates, viewStates, instanceStates);
        // A null reader covers both the end of the iteration and a failure; only the code in next
        // tells them apart, and it becomes the result of the listing.
        if (reader == nullptr) {
            if (next != DDS_RETCODE_OK) {
                DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "DDS_Subscriber_get_next_readerI");
            }
            result = next;
            break;
        }
        // Meta readers are left out of both listings. The unfiltered one also drops readers that
        // are not yet initialized. Skipped readers use no slot, so an owned sequence may end up
        // shorter than its maximum.
        if (DDS_DataReader_is_meta(reader) || (!filter && !DDS_DataReader_is_initialized(reader))) continue;
        const DDS_Long length = DDS_DataReaderSeq_get_length(readers);
        // An owned sequence was sized from the count, so running out means the count and the
        // iteration disagree, which is an error. For a loaned one it is an ordinary limit: with
        // maximum 2 and three matching readers, the first two stay in the sequence and the call
        // returns OUT_OF_RESOURCES.
        if (length >= maximum) {
            if (owned) {
                DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_s, "readerCount inconsistent with sequenceMaxLength");
                result = DDS_RETCODE_ERROR;
            } else {
                DDSLog_warn(SUBMODULE, method, ZUV_LOG_ANY_s, "sequence out of space");
                result = DDS_RETCODE_OUT_OF_RESOURCES;
            }
            break;
        }
        // The length goes up before the slot is written, so that index length lies inside the
        // sequence: the first reader raises it from 0 to 1 and goes into slot 0.
        if (!DDS_DataReaderSeq_set_length(readers, length + 1)) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_SET_FAILURE_s, "length");
            result = DDS_RETCODE_ERROR;
            break;
        }
        *DDS_DataReaderSeq_get_reference(readers, length) = reader;
    }
    // Reached from every exit of the loop and after a failed resize. A failure to end replaces
    // whatever result was gathered, OUT_OF_RESOURCES included.
    const DDS_ReturnCode_t ended = DDS_Subscriber_end_get_datareadersI(self, iterator);
    if (ended != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "DDS_Subscriber_end_get_datareadersI");
        result = ended;
    }
    return result;
}

// Shared course of begin_access and end_access. The step must have the core's signature of group,
// reason and worker, returning zero on failure. The enabled test comes before the activity scope
// is opened, so a subscriber that is not enabled is refused without entering the activity.
DDS_ReturnCode_t accessRoad(DDS_Subscriber *self, const ZUVLogMessageTemplate *activity,
                            int (*step)(PRESPsReaderGroup *, int *, REDAWorker *), const char *method) {
    if (badParameter(self, "self", method)) return DDS_RETCODE_BAD_PARAMETER;
    if (!enabled(self, method)) return DDS_RETCODE_NOT_ENABLED;
    qolv::ActivityScope scope;
    scope.entity(self, "Su", nullptr);
    scope.activity(activity);
    if (!legal(self, method)) return DDS_RETCODE_ILLEGAL_OPERATION;
    int reason = ZUV_RESULT_OK;
    if (!step(self->presentation_subscriber, &reason, DDS_Subscriber_get_workerI(self))) {
        return DDS_ReturnCode_from_presentation_return_codeI(reason);
    }
    return DDS_RETCODE_OK;
}

}  // namespace

extern "C" {

// Starts an iteration and stores the core's iterator for the caller, who must give it to the end
// call. The count is optional: a null pointer means the caller does not want it.
DDS_ReturnCode_t DDS_Subscriber_begin_get_datareadersI(DDS_Subscriber *self, void **iterator, DDS_Long *count) {
    static const char *const METHOD_NAME = "DDS_Subscriber_begin_get_datareadersI";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(iterator, "iterator", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    PRESPsReaderGroup *group = self->presentation_subscriber;
    REDAWorker *worker = DDS_Subscriber_get_workerI(self);
    if (group == nullptr || worker == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, group == nullptr ? "presSubscriber" : "worker");
        return DDS_RETCODE_ERROR;
    }
    int32_t n = 0;
    if (!PRESPsReaderGroup_beginGetPsReaders(group, iterator, &n, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "PRESPsReaderGroup_beginGetPsReaders");
        return DDS_RETCODE_ERROR;
    }
    if (count != nullptr) *count = n;
    return DDS_RETCODE_OK;
}

DDS_DataReader *DDS_Subscriber_get_next_readerI(DDS_Subscriber *self, DDS_ReturnCode_t *result, void *iterator,
                                                DDS_Boolean filter, DDS_SampleStateMask sample_states,
                                                DDS_ViewStateMask view_states, DDS_InstanceStateMask instance_states) {
    static const char *const METHOD_NAME = "DDS_Subscriber_get_next_readerI";
    // Set to failure first, so that the early returns below need not touch it. Only a reader
    // found, or the core's own reason for giving none, replaces it.
    if (result != nullptr) *result = DDS_RETCODE_ERROR;
    PRESPsReaderGroup *group = self != nullptr ? self->presentation_subscriber : nullptr;
    REDAWorker *worker = self != nullptr ? DDS_Subscriber_get_workerI(self) : nullptr;
    if (group == nullptr || worker == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, group == nullptr ? "presSubscriber" : "worker");
        return nullptr;
    }
    int reason = ZUV_RESULT_OK;
    PRESPsReader *core =
        PRESPsReaderGroup_getNextPsReader(group, &reason, iterator, filter ? 1 : 0, coreMask(sample_states, 0x3),
                                          coreMask(view_states, 0x3), coreMask(instance_states, 0x7), worker);
    if (core == nullptr) {
        if (result != nullptr) *result = DDS_ReturnCode_from_presentation_return_codeI(reason);
        return nullptr;
    }
    // The core iterates over its own reader objects; the application needs the DDS object attached
    // to each. A core reader without one gives null with the preset error, so a listing stops
    // there instead of skipping it.
    DDS_DataReader *reader = DDS_DataReader_get_facadeI(core);
    if (reader == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "userdata");
        return nullptr;
    }
    if (result != nullptr) *result = DDS_RETCODE_OK;
    return reader;
}

// A null self is reported as a missing group with RETCODE_ERROR, unlike the begin call, which
// answers BAD_PARAMETER.
DDS_ReturnCode_t DDS_Subscriber_end_get_datareadersI(DDS_Subscriber *self, void *iterator) {
    static const char *const METHOD_NAME = "DDS_Subscriber_end_get_datareadersI";
    PRESPsReaderGroup *group = self != nullptr ? self->presentation_subscriber : nullptr;
    REDAWorker *worker = self != nullptr ? DDS_Subscriber_get_workerI(self) : nullptr;
    if (group == nullptr || worker == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, group == nullptr ? "presSubscriber" : "worker");
        return DDS_RETCODE_ERROR;
    }
    if (!PRESPsReaderGroup_endGetPsReaders(group, iterator, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "PRESPsReaderGroup_endGetPsReaders");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_Subscriber_get_datareaders(DDS_Subscriber *self, DDS_DataReaderSeq *readers,
                                                DDS_SampleStateMask sample_states, DDS_ViewStateMask view_states,
                                                DDS_InstanceStateMask instance_states) {
    static const char *const METHOD_NAME = "DDS_Subscriber_get_datareaders";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(readers, "reader", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    qolv::ActivityScope scope;
    scope.entity(self, "Su", nullptr);
    scope.activity(DDS_ACTIVITY_GET_DATAREADERS);
    if (!enabled(self, METHOD_NAME)) return DDS_RETCODE_NOT_ENABLED;
    if (!legal(self, METHOD_NAME)) return DDS_RETCODE_ILLEGAL_OPERATION;
    return listReaders(self, readers, true, sample_states, view_states, instance_states, METHOD_NAME);
}

DDS_ReturnCode_t DDS_Subscriber_get_all_datareaders(DDS_Subscriber *self, DDS_DataReaderSeq *readers) {
    static const char *const METHOD_NAME = "DDS_Subscriber_get_all_datareaders";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(readers, "reader", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    qolv::ActivityScope scope;
    scope.entity(self, "Su", nullptr);
    scope.activity(DDS_ACTIVITY_GET_ALL_DATAREADERS);
    // There is no enabled test here, unlike in the filtered listing, so all readers can be listed
    // before the subscriber is enabled. The zero masks go with filter set to false.
    if (!legal(self, METHOD_NAME)) return DDS_RETCODE_ILLEGAL_OPERATION;
    return listReaders(self, readers, false, 0, 0, 0, METHOD_NAME);
}

DDS_ReturnCode_t DDS_Subscriber_notify_datareaders(DDS_Subscriber *self) {
    static const char *const METHOD_NAME = "DDS_Subscriber_notify_datareaders";
    if (badParameter(self, "self", METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    qolv::ActivityScope scope;
    scope.entity(self, "Su", nullptr);
    scope.activity(DDS_ACTIVITY_NOTIFY_DATAREADERS);
    if (!enabled(self, METHOD_NAME)) return DDS_RETCODE_NOT_ENABLED;
    if (!legal(self, METHOD_NAME)) return DDS_RETCODE_ILLEGAL_OPERATION;
    // The core gives only success or failure here, with no reason to translate, so a failure
    // becomes the general RETCODE_ERROR.
    if (!PRESPsReaderGroup_notifyPsReaders(self->presentation_subscriber, DDS_Subscriber_get_workerI(self))) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "notify DataReaders");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_Subscriber_begin_access(DDS_Subscriber *self) {
    return accessRoad(self, DDS_ACTIVITY_BEGIN_ACCESS, PRESPsReaderGroup_beginAccess, "DDS_Subscriber_begin_access");
}

DDS_ReturnCode_t DDS_Subscriber_end_access(DDS_Subscriber *self) {
    return accessRoad(self, DDS_ACTIVITY_END_ACCESS, PRESPsReaderGroup_endAccess, "DDS_Subscriber_end_access");
}

}  // extern "C"
