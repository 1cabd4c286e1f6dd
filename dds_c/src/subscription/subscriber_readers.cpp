// A subscriber's pass over its readers: the listings (all readers, or
// those holding samples in given states) over the core group's reader
// iteration, and the access scope that brackets a pass.
#include "domain/domain_participant_impl.h"
#include "infrastructure/activity_scope.h"
#include "qolvcore/pres_group.h"
#include "qolvcore/pres_ps_reader.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"
#include "subscription/datareader_impl.h"
#include "subscription/subscriber_impl.h"

namespace {

// Lists a subscriber's readers and brackets access to them, using the core group in
// presentation_subscriber and the worker obtained from the participant. The public listings check
// their pointers and go to list, which opens the activity scope, tests the state of the subscriber
// and fills the caller's sequence. It does so through the begin, next and end calls defined
// further down, with one opaque iterator passed from the first to the last. Begin and end of
// access share one function that picks the core call from a flag. Core reasons are translated into
// DDS codes before they leave.
constexpr uint32_t SUBMODULE = DDS_SUBMODULE_MASK_SUBSCRIPTION;
constexpr DDS_UnsignedLong kAny = 0xFFFF;

// A plain AND would shrink the any value to the bits given: 0xFFFF with 0x7 would be 0x7. It is
// therefore tested first and sent as all ones. Other masks lose undefined bits, so 0xA with 0x7
// gives 0x2, and a mask of 0 stays 0.
uint32_t coreMask(DDS_UnsignedLong mask, DDS_UnsignedLong bits) { return mask == kAny ? 0xFFFFFFFFu : mask & bits; }

// Reads the participant out of self, so self must be known to be non-null before this is called.
// The result can be null; the three iteration calls test for that.
REDAWorker *workerOf(DDS_Subscriber *self) { return DDS_DomainParticipant_get_workerI(self->as_entity.participant); }

// Gives only the answer and logs nothing; both callers write the message under their own method
// name. The worker is a parameter so that a caller that needs it again, such as access, looks it
// up once.
bool legal(DDS_Subscriber *self, REDAWorker *worker) {
    return DDS_DomainParticipant_is_operation_legalI(self->as_entity.participant, self->as_entity.exclusive_area,
                                                     DDS_BOOLEAN_FALSE, nullptr, worker) != DDS_BOOLEAN_FALSE;
}

bool enabled(DDS_Subscriber *self, const char *method) {
    if (DDS_Entity_is_enabled(&self->as_entity)) return true;
    DDSLog_exception(SUBMODULE, method, DDS_LOG_NOT_ENABLED);
    return false;
}

// The listing shared by both public forms: filtered (the three masks, only
// enabled subscribers) or all (fully created readers).
DDS_ReturnCode_t list(DDS_Subscriber *self, DDS_DataReaderSeq *readers, bool filter, DDS_SampleStateMask s,
                      DDS_ViewStateMask v, DDS_InstanceStateMask i, const char *method) {
    qolv::ActivityScope scope;
    scope.entity(self, "S", nullptr);
    scope.activity(filter ? DDS_ACTIVITY_GET_DATAREADERS : DDS_ACTIVITY_GET_ALL_DATAREADERS);
    // Only the filtered listing insists on an enabled subscriber. For the unfiltered one the test
    // is skipped by the short circuit, and nothing is logged.
    if (filter && !enabled(self, method)) return DDS_RETCODE_NOT_ENABLED;
    if (!legal(self, workerOf(self))) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    // Tells whether the sequence may be resized: a loaned buffer belongs to someone else and is
    // used at the size it has.
    const bool owns = DDS_DataReaderSeq_has_ownership(readers) != DDS_BOOLEAN_FALSE;
    void *iterator = nullptr;
    DDS_Long count = 0;
    // Until this succeeds there is no iterator to give back, which is why its failure may return
    // directly while later ones must run on to the end call.
    DDS_ReturnCode_t rc = DDS_Subscriber_begin_get_datareadersI(self, &iterator, &count);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "DDS_Subscriber_begin_get_datareadersI");
        return rc;
    }
    // Growing happens only if the sequence owns its buffer and is too small: maximum 4 with count
    // 7 grows to 7, while maximum 10 stays as it is. The else branch runs also after a successful
    // growth and empties the sequence. On failure rc keeps the loop from starting.
    if (owns && DDS_DataReaderSeq_get_maximum(readers) < count && !DDS_DataReaderSeq_set_maximum(readers, count)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_SET_FAILURE_s, "maximum");
        rc = DDS_RETCODE_ERROR;
    } else if (!DDS_DataReaderSeq_set_length(readers, 0)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_SET_FAILURE_s, "length");
        rc = DDS_RETCODE_ERROR;
    }
    const DDS_Long maximum = DDS_DataReaderSeq_get_maximum(readers);
    // Counts the readers stored so far and is the index of the next free slot; it moves in step
    // with the sequence's own length.
    DDS_Long length = 0;
    while (rc == DDS_RETCODE_OK) {
        DDS_ReturnCode_t next = DDS_RETCODE_ERROR;
        DDS_DataReader *reader = DDS_Subscriber_get_next_readerI(
            self, &next, iterator, filter ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE, filter ? s : 0, filter ? v : 0,
            filter ? i : 0);
        // No reader means that the walk is over. The code in next becomes the result, and a
        // message is logged only if it is not OK.
        if (reader == nullptr) {
            if (next != DDS_RETCODE_OK) {
                DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "DDS_Subscriber_get_next_readerI");
            }
            rc = next;
            break;
        }
        // Continue moves on to the next core reader without touching length, so the readers kept
        // stay contiguous from slot 0.
        if (DDS_DataReader_is_meta(reader) || (!filter && !DDS_DataReader_is_initialized(reader))) continue;
        // Checked only when a reader is about to be stored, so a loaned sequence that is exactly
        // full still succeeds if no more readers qualify. With maximum 3, a fourth qualifying
        // reader ends the walk with OUT_OF_RESOURCES and leaves the first three in place.
        if (length >= maximum) {
            if (owns) {
                DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s,
                                 "readerCount inconsistent with sequenceMaxLength");
                rc = DDS_RETCODE_ERROR;
            } else {
                DDSLog_warn(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "sequence out of space");
                rc = DDS_RETCODE_OUT_OF_RESOURCES;
            }
            break;
        }
        // The sequence is lengthened before the reference to the new last slot is taken; length
        // itself advances only with the store that follows.
        if (!DDS_DataReaderSeq_set_length(readers, length + 1)) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_SET_FAILURE_s, "length");
            rc = DDS_RETCODE_ERROR;
            break;
        }
        *DDS_DataReaderSeq_get_reference(readers, length++) = reader;
    }
    // Closes the iteration on success and on failure alike. Its own failure takes precedence over
    // the code already in rc.
    const DDS_ReturnCode_t ended = DDS_Subscriber_end_get_datareadersI(self, iterator);
    if (ended != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "DDS_Subscriber_end_get_datareadersI");
        rc = ended;
    }
    return rc;
}

// Common body of begin_access and end_access. Self is tested before anything reads from it, then
// the enabled state, and only then is the activity scope opened. The legality test and the core
// call use the same worker.
DDS_ReturnCode_t access(DDS_Subscriber *self, bool begin, const char *method) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (!enabled(self, method)) return DDS_RETCODE_NOT_ENABLED;
    qolv::ActivityScope scope;
    scope.entity(self, "S", nullptr);
    scope.activity(begin ? DDS_ACTIVITY_BEGIN_ACCESS : DDS_ACTIVITY_END_ACCESS);
    REDAWorker *worker = workerOf(self);
    if (!legal(self, worker)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    int reason = ZUV_RESULT_OK;
    const int ok = begin ? PRESPsReaderGroup_beginAccess(self->presentation_subscriber, &reason, worker)
                         : PRESPsReaderGroup_endAccess(self->presentation_subscriber, &reason, worker);
    // The reason is consulted only when the core call returns zero; on success its value is
    // ignored.
    return ok ? DDS_RETCODE_OK : DDS_ReturnCode_from_presentation_return_codeI(reason);
}

}  // namespace

extern "C" {

// The null tests are split by meaning: a missing argument is BAD_PARAMETER, while a subscriber
// without a core group or worker is a plain ERROR. Count is written only on success and only if
// the caller passed a pointer for it.
DDS_ReturnCode_t DDS_Subscriber_begin_get_datareadersI(DDS_Subscriber *self, void **iterator, DDS_Long *count) {
    static const char *const METHOD_NAME = "DDS_Subscriber_begin_get_datareadersI";
    if (self == nullptr || iterator == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "iterator");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (self->presentation_subscriber == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "presSubscriber");
        return DDS_RETCODE_ERROR;
    }
    REDAWorker *worker = workerOf(self);
    if (worker == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "worker");
        return DDS_RETCODE_ERROR;
    }
    int32_t n = 0;
    if (!PRESPsReaderGroup_beginGetPsReaders(self->presentation_subscriber, iterator, &n, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "PRESPsReaderGroup_beginGetPsReaders");
        return DDS_RETCODE_ERROR;
    }
    if (count != nullptr) *count = n;
    return DDS_RETCODE_OK;
}

DDS_DataReader *DDS_Subscriber_get_next_readerI(DDS_Subscriber *self, DDS_ReturnCode_t *rc, void *iterator,
                                                DDS_Boolean filter, DDS_SampleStateMask sample_states,
                                                DDS_ViewStateMask view_states, DDS_InstanceStateMask instance_states) {
    static const char *const METHOD_NAME = "DDS_Subscriber_get_next_readerI";
    DDS_ReturnCode_t ignored = DDS_RETCODE_ERROR;
    // Binding a reference to either the caller's variable or a local one lets the rest of the
    // function set the result without testing rc again. It starts as ERROR, which the early
    // returns rely on.
    DDS_ReturnCode_t &result = rc != nullptr ? *rc : ignored;
    result = DDS_RETCODE_ERROR;
    if (self == nullptr || self->presentation_subscriber == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "presSubscriber");
        return nullptr;
    }
    REDAWorker *worker = workerOf(self);
    if (worker == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "worker");
        return nullptr;
    }
    int reason = ZUV_RESULT_OK;
    PRESPsReader *core = PRESPsReaderGroup_getNextPsReader(
        self->presentation_subscriber, &reason, iterator, filter ? 1 : 0, coreMask(sample_states, 0x3),
        coreMask(view_states, 0x3), coreMask(instance_states, 0x7), worker);
    // Whether the walk is finished or has failed is known only from the core's reason, so that is
    // translated for the caller instead of leaving the preset error.
    if (core == nullptr) {
        result = DDS_ReturnCode_from_presentation_return_codeI(reason);
        return nullptr;
    }
    DDS_DataReader *reader = DDS_DataReader_get_facadeI(core);
    // A core reader without a DDS object is treated as a failure, not passed over: the preset
    // ERROR stays and the caller's loop ends.
    if (reader == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "userdata");
        return nullptr;
    }
    result = DDS_RETCODE_OK;
    return reader;
}

// Takes the iterator that begin produced. The iterator itself is not tested here but handed
// straight to the core.
DDS_ReturnCode_t DDS_Subscriber_end_get_datareadersI(DDS_Subscriber *self, void *iterator) {
    static const char *const METHOD_NAME = "DDS_Subscriber_end_get_datareadersI";
    if (self == nullptr || self->presentation_subscriber == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "presSubscriber");
        return DDS_RETCODE_ERROR;
    }
    REDAWorker *worker = workerOf(self);
    if (worker == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "worker");
        return DDS_RETCODE_ERROR;
    }
    if (!PRESPsReaderGroup_endGetPsReaders(self->presentation_subscriber, iterator, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "PRESPsReaderGroup_endGetPsReaders");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_Subscriber_get_datareaders(DDS_Subscriber *self, DDS_DataReaderSeq *readers,
                                                DDS_SampleStateMask sample_states, DDS_ViewStateMask view_states,
                                                DDS_InstanceStateMask instance_states) {
    static const char *const METHOD_NAME = "DDS_Subscriber_get_datareaders";
    if (self == nullptr || readers == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "reader");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return list(self, readers, true, sample_states, view_states, instance_states, METHOD_NAME);
}

DDS_ReturnCode_t DDS_Subscriber_get_all_datareaders(DDS_Subscriber *self, DDS_DataReaderSeq *readers) {
    static const char *const METHOD_NAME = "DDS_Subscriber_get_all_datareaders";
    if (self == nullptr || readers == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "reader");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The masks are zero because list sends zeros to the core anyway when filter is false.
    return list(self, readers, false, 0, 0, 0, METHOD_NAME);
}

// The flag chooses both the activity and the core call, so this wrapper and the next differ only
// in it and in the name used for logging.
DDS_ReturnCode_t DDS_Subscriber_begin_access(DDS_Subscriber *self) {
    return access(self, true, "DDS_Subscriber_begin_access");
}

DDS_ReturnCode_t DDS_Subscriber_end_access(DDS_Subscriber *self) {
    return access(self, false, "DDS_Subscriber_end_access");
}

}  // extern "C"
