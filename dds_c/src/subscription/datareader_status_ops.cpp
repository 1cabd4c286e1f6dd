// The reader's status getters and their test setters: each reads (or
// plants) the core reader's record and converts it.
#include "dds_c/dds_c_datareader.h"
#include "domain/domain_participant_impl.h"
#include "infrastructure/entity_status_ops.h"
#include "qolvcore/pres_ps_reader.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"
#include "subscription/datareader_impl.h"

// Moves a reader's status between the public DDS records and the core reader's PRES records, in
// both directions. An exported function picks a core accessor, a conversion and the names for
// failure reports, then hands them to the shared ops templates, mostly through getStatus,
// setStatus or setCounts; the plain getters just forward to their _ex forms. A getter fills a core
// record from the core reader and converts it into the caller's record, and a setter runs the
// other way. The argument check has to come before the ops call, because coreOf dereferences the
// reader. The functions for one matched writer also need its handle turned into a GUID first.
#define SUBMODULE DDS_SUBMODULE_MASK_SUBSCRIPTION

namespace {

// A matched writer's handle as the core's GUID; false (logged) for a nil
// or missing handle.
bool publicationGuid(const DDS_InstanceHandle_t *handle, PRESGuid *guid, const char *method) {
    // The null test has to stand first, since the second half reads through the pointer. On
    // refusal the guid is left as the caller initialised it, so a caller must not go on to use it
    // after false.
    if (handle == nullptr || handle->isValid == 0) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "publication_handle");
        return false;
    }
    // Reached only with a non-null handle whose isValid is nonzero, so the conversion never sees a
    // nil handle from here.
    DDS_InstanceHandle_to_pres_guid(handle, guid);
    return true;
}

namespace ops = qolv::status_ops;

// Traits that let the entity-neutral ops templates work on a reader: the public and core types,
// the submodule and tag, and the way from one object to the other. It holds no state and is used
// only as a template argument.
struct ReaderStatusKind {
    using Entity = DDS_DataReader;
    using Core = PRESPsReader;
    static constexpr uint32_t kSubmodule = SUBMODULE;
    static constexpr const char *kTag = "DR";
    // Dereferences self without a check, so it may run only after badArguments has accepted the
    // reader.
    static PRESPsReader *coreOf(DDS_DataReader *self) { return self->presentation_reader; }
};

// A getter of a status the core keeps change counts for.
template <typename Public, typename Core, typename Convert>
DDS_ReturnCode_t getStatus(DDS_DataReader *self, Public *status, DDS_Boolean reset, const char *name,
                           int (*coreGet)(PRESPsReader *, Core *, int, REDAWorker *), Convert convert,
                           const char *method, ops::FailureLog failure = {ops::Failure::CoreGet, "status"}) {
    // Must precede the ops call: the lambdas below write through status, and coreOf reads through
    // self.
    if (ops::badArguments<ReaderStatusKind>(self, status, method)) return DDS_RETCODE_BAD_PARAMETER;
    // Core has to be spelled out here, while this helper's own callers get it deduced from the
    // type of coreGet. Both lambdas capture this frame by reference, so they are valid only until
    // this call returns and must not be stored.
    return ops::getStatus<ReaderStatusKind, Core>(
        self, name, failure, method,
        [&](PRESPsReader *reader, Core *core, REDAWorker *worker) {
            // The flag is normalised because the core takes an int: a DDS_Boolean of 5 arrives as
            // 1, and 0 stays 0.
            return coreGet(reader, core, reset ? 1 : 0, worker);
        },
        [&](const Core &core) { return convert(status, &core); });
}

// A setter of a communication status (the reader must be enabled).
template <typename Public, typename Core, typename Convert>
DDS_ReturnCode_t setStatus(DDS_DataReader *self, const Public *status, const char *name,
                           int (*coreSet)(PRESPsReader *, int *, const Core *, REDAWorker *), Convert convert,
                           const char *convertFailure, const char *coreFailure, const char *method,
                           ops::Failure coreFailureKind = ops::Failure::CoreGet) {
    // Status is read by the conversion and self by coreOf, so both are checked before the template
    // gets to use either.
    if (ops::badArguments<ReaderStatusKind>(self, status, method)) return DDS_RETCODE_BAD_PARAMETER;
    // The conversion's bool becomes a DDS return code here: true gives DDS_RETCODE_OK, false gives
    // DDS_RETCODE_ERROR. The two failure names keep the cases apart, convertFailure for a record
    // that would not convert and coreFailure for the core's setter. Unlike the getters, coreSet is
    // passed on unwrapped, so its signature must match what the template calls, including the int
    // pointer in second place.
    return ops::setCommunicationStatus<ReaderStatusKind, Core>(
        self, name, convertFailure, {coreFailureKind, coreFailure}, method,
        [&](Core *core) { return convert(status, core) ? DDS_RETCODE_OK : DDS_RETCODE_ERROR; }, coreSet);
}

// Conversions that cannot fail, as the getters and setters call them.
template <typename Public, typename Core, void (*From)(Public *, const Core *)>
bool from(Public *status, const Core *core) {
    // From is a template argument, not a runtime one, so each conversion gets its own plain
    // function that can be passed as convert. From returns void, so the constant true keeps the
    // conversion from ever being what fails the getter.
    From(status, core);
    return true;
}
template <typename Public, typename Core, void (*To)(const Public *, Core *)>
bool to(const Public *status, Core *core) {
    // Mirror image of from: the public record is the source and the core record the target. In
    // setStatus the constant true always maps to DDS_RETCODE_OK.
    To(status, core);
    return true;
}

// The cache and protocol setters need no enabled reader; a refusal of the
// core is reported (not hidden behind DDS_RETCODE_OK).
template <typename Core, typename Convert, typename Plant>
DDS_ReturnCode_t setCounts(DDS_DataReader *self, const void *status, const char *name, const char *coreFailure,
                           const char *method, Convert convert, Plant plant) {
    // The record is needed here only for the argument check, which is why an untyped pointer is
    // enough; the typed pointer is already captured in convert. Capturing it before this check is
    // harmless, as the lambda copies the pointer and reads through it only when called.
    if (ops::badArguments<ReaderStatusKind>(self, status, method)) return DDS_RETCODE_BAD_PARAMETER;
    // Core cannot be deduced from the two callables, so callers name it explicitly. Here convert
    // returns nothing, in contrast to setStatus, so it has no way to report a failure.
    return ops::setCountsStatus<ReaderStatusKind, Core>(self, name, coreFailure, method, convert, plant);
}

}  // namespace

extern "C" {

// ---- Getters ------------------------------------------------------------------------------

DDS_ReturnCode_t DDS_DataReader_get_requested_deadline_missed_status_ex(DDS_DataReader *self,
                                                                        DDS_RequestedDeadlineMissedStatus *status,
                                                                        DDS_Boolean reset) {
    // Public and Core are deduced from status and the core getter, and from must be instantiated
    // with the same pair or the call does not compile. __func__ is taken here, in the exported
    // function, so that failures carry the public name; inside the helper it would name the
    // helper.
    return getStatus(self, status, reset, "DEADLINE", PRESPsReader_getRequestedDeadlineMissedStatus,
                     from<DDS_RequestedDeadlineMissedStatus, PRESRequestedDeadlineMissedStatus,
                          DDS_RequestedDeadlineMissedStatus_from_presentation_status>,
                     __func__);
}

DDS_ReturnCode_t DDS_DataReader_get_requested_incompatible_qos_status_ex(DDS_DataReader *self,
                                                                         DDS_RequestedIncompatibleQosStatus *status,
                                                                         DDS_Boolean reset) {
    // This conversion can fail and reports success as 0, the reverse of the bool that getStatus
    // expects, so the result is compared with 0: a return of 0 becomes true, and a nonzero code
    // becomes false. Dropping the comparison would turn successes into failures.
    return getStatus(
        self, status, reset, "INCOMPATIBLE QOS", PRESPsReader_getRequestedIncompatibleQosStatus,
        [](DDS_RequestedIncompatibleQosStatus *s, const PRESRequestedIncompatibleQosStatus *c) {
            return DDS_RequestedIncompatibleQosStatus_from_presentation_status(s, c) == 0;
        },
        __func__);
}

DDS_ReturnCode_t DDS_DataReader_get_sample_rejected_status_ex(DDS_DataReader *self, DDS_SampleRejectedStatus *status,
                                                              DDS_Boolean reset) {
    // Same inversion as for incompatible QoS: the conversion returns 0 on success, and a nonzero
    // code must reach the helper as false.
    return getStatus(
        self, status, reset, "SAMPLE REJECTED", PRESPsReader_getSampleRejectedStatus,
        [](DDS_SampleRejectedStatus *s, const PRESSampleRejectedStatus *c) {
            return DDS_SampleRejectedStatus_from_presentation_status(s, c) == 0;
        },
        __func__);
}

DDS_ReturnCode_t DDS_DataReader_get_liveliness_changed_status_ex(DDS_DataReader *self,
                                                                 DDS_LivelinessChangedStatus *status,
                                                                 DDS_Boolean reset) {
    return getStatus(self, status, reset, "LIVELINESS CHANGED", PRESPsReader_getLivelinessChangedStatus,
                     from<DDS_LivelinessChangedStatus, PRESLivelinessChangedStatus,
                          DDS_LivelinessChangedStatus_from_presentation_status>,
                     __func__);
}

DDS_ReturnCode_t DDS_DataReader_get_subscription_matched_status_ex(DDS_DataReader *self,
                                                                   DDS_SubscriptionMatchedStatus *status,
                                                                   DDS_Boolean reset) {
    // Overrides the default failure kind, CoreGet, with Get; the reported name stays "status".
    return getStatus(self, status, reset, "SUBSCRIPTION MATCHED", PRESPsReader_getSubscriptionMatchStatus,
                     from<DDS_SubscriptionMatchedStatus, PRESSubscriptionMatchStatus,
                          DDS_SubscriptionMatchedStatus_from_presentation_status>,
                     __func__, {ops::Failure::Get, "status"});
}

DDS_ReturnCode_t DDS_DataReader_get_sample_lost_status_ex(DDS_DataReader *self, DDS_SampleLostStatus *status,
                                                          DDS_Boolean reset) {
    // An unknown reason arrives as DDS_NOT_LOST (the conversion logs it).
    return getStatus(
        self, status, reset, "SAMPLE LOST", PRESPsReader_getSampleLostStatus,
        [](DDS_SampleLostStatus *s, const PRESSampleLostStatus *c) {
            // The lambda returns true whatever reason was converted, so an unknown one does not
            // fail the getter and the caller still receives the record.
            DDS_SampleLostStatus_from_presentation_status(s, c);
            return true;
        },
        __func__);
}

DDS_ReturnCode_t DDS_DataReader_get_datareader_protocol_status_ex(DDS_DataReader *self,
                                                                  DDS_DataReaderProtocolStatus *status,
                                                                  DDS_Boolean reset) {
    // A failure is logged under the name of the core operation rather than the generic "status".
    return getStatus(self, status, reset, "PROTOCOL", PRESPsReader_getDataReaderProtocolStatus,
                     from<DDS_DataReaderProtocolStatus, PRESDataReaderProtocolStatus,
                          DDS_DataReaderProtocolStatus_from_presentation_status>,
                     __func__, {ops::Failure::Any, "getDataReaderProtocolStatus"});
}

DDS_ReturnCode_t DDS_DataReader_get_datareader_cache_status_ex(DDS_DataReader *self,
                                                               DDS_DataReaderCacheStatus *status) {
    // One constant serves both the argument check and the ops call, so the two report the same
    // method name.
    static const char *const METHOD_NAME = "DDS_DataReader_get_datareader_cache_status_ex";
    if (ops::badArguments<ReaderStatusKind>(self, status, METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    // Calls ops::getStatus directly because the core's cache getter takes no reset flag and so
    // does not fit the local helper, which always passes one. It can be handed over without a
    // wrapper, since its parameters are just the reader, the record and the worker.
    return ops::getStatus<ReaderStatusKind, PRESDataReaderCacheStatus>(
        self, "CACHE", {ops::Failure::Any, "getDataReaderCacheStatus"}, METHOD_NAME,
        PRESPsReader_getDataReaderCacheStatus, [status](const PRESDataReaderCacheStatus &core) {
            DDS_DataReaderCacheStatus_from_presentation_status(status, &core);
            return true;
        });
}

DDS_ReturnCode_t DDS_DataReader_get_matched_publication_datareader_protocol_status_ex(
    DDS_DataReader *self, DDS_DataReaderProtocolStatus *status, const DDS_InstanceHandle_t *publication_handle,
    DDS_Boolean reset) {
    static const char *const METHOD_NAME = "DDS_DataReader_get_matched_publication_datareader_protocol_status_ex";
    PRESGuid guid{};
    // The handle is looked at only once self and status have passed, because || stops at the first
    // failure. With a null status and a nil handle, only the status is examined, and guid is not
    // filled in.
    if (ops::badArguments<ReaderStatusKind>(self, status, METHOD_NAME) ||
        !publicationGuid(publication_handle, &guid, METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The local helper does not fit here either, as the core getter wants the writer's GUID
    // between the record and the reset flag. The lambda captures guid by reference, which holds
    // because guid lives in this frame for the whole call.
    return ops::getStatus<ReaderStatusKind, PRESMatchedPublicationDataReaderProtocolStatus>(
        self, "PROTOCOL", {ops::Failure::Any, "getMatchedPublicationDataReaderProtocolStatus"}, METHOD_NAME,
        [&](PRESPsReader *reader, PRESMatchedPublicationDataReaderProtocolStatus *core, REDAWorker *worker) {
            return PRESPsReader_getMatchedPublicationDataReaderProtocolStatus(reader, core, &guid, reset ? 1 : 0,
                                                                              worker);
        },
        [status](const PRESMatchedPublicationDataReaderProtocolStatus &core) {
            DDS_DataReaderProtocolStatus_from_matched_publication_presentation_status(status, &core);
            return true;
        });
}

// The plain getters reset the change counts.
#define DDS_READER_PLAIN_GETTER(NAME, RECORD)                                          \
    DDS_ReturnCode_t DDS_DataReader_get_##NAME(DDS_DataReader *self, RECORD *status) { \
        return DDS_DataReader_get_##NAME##_ex(self, status, DDS_BOOLEAN_TRUE);         \
    }
// NAME is pasted into both function names: sample_lost_status defines
// DDS_DataReader_get_sample_lost_status, which calls DDS_DataReader_get_sample_lost_status_ex with
// DDS_BOOLEAN_TRUE. Failures are therefore reported under the _ex name. A record can be listed
// here only if its _ex getter takes exactly self, status and reset, which rules out the cache
// status and the one for a matched publication.
DDS_READER_PLAIN_GETTER(requested_deadline_missed_status, DDS_RequestedDeadlineMissedStatus)
DDS_READER_PLAIN_GETTER(requested_incompatible_qos_status, DDS_RequestedIncompatibleQosStatus)
DDS_READER_PLAIN_GETTER(sample_rejected_status, DDS_SampleRejectedStatus)
DDS_READER_PLAIN_GETTER(liveliness_changed_status, DDS_LivelinessChangedStatus)
DDS_READER_PLAIN_GETTER(subscription_matched_status, DDS_SubscriptionMatchedStatus)
DDS_READER_PLAIN_GETTER(sample_lost_status, DDS_SampleLostStatus)
DDS_READER_PLAIN_GETTER(datareader_protocol_status, DDS_DataReaderProtocolStatus)
#undef DDS_READER_PLAIN_GETTER

DDS_ReturnCode_t DDS_DataReader_get_datareader_cache_status(DDS_DataReader *self, DDS_DataReaderCacheStatus *status) {
    // Has no reset to pass on, so the plain and _ex forms behave alike for the cache status.
    return DDS_DataReader_get_datareader_cache_status_ex(self, status);
}

DDS_ReturnCode_t DDS_DataReader_get_matched_publication_datareader_protocol_status(
    DDS_DataReader *self, DDS_DataReaderProtocolStatus *status, const DDS_InstanceHandle_t *publication_handle) {
    // Resets like the macro-made getters, so a caller that wants to read without resetting has to
    // use the _ex form with a false flag.
    return DDS_DataReader_get_matched_publication_datareader_protocol_status_ex(self, status, publication_handle,
                                                                                DDS_BOOLEAN_TRUE);
}

// ---- Test setters ---------------------------------------------------------------------------

DDS_ReturnCode_t DDS_DataReader_set_requested_deadline_missed_statusT(DDS_DataReader *self,
                                                                      const DDS_RequestedDeadlineMissedStatus *status) {
    // The types run the other way from the getter: to reads the public record and writes the core
    // one, which the core setter then takes.
    return setStatus(self, status, "DEADLINE", PRESPsReader_setRequestedDeadlineMissedStatus,
                     to<DDS_RequestedDeadlineMissedStatus, PRESRequestedDeadlineMissedStatus,
                        DDS_RequestedDeadlineMissedStatus_to_presentation_status>,
                     "", "PRESRequestedDeadlineMissedStatus", __func__);
}

DDS_ReturnCode_t DDS_DataReader_set_requested_incompatible_qos_statusT(
    DDS_DataReader *self, const DDS_RequestedIncompatibleQosStatus *status) {
    // A 0 from the conversion means success and becomes true; a nonzero code becomes false, which
    // setStatus turns into DDS_RETCODE_ERROR under the first of the two names below.
    return setStatus(
        self, status, "INCOMPATIBLE QOS", PRESPsReader_setRequestedIncompatibleQosStatus,
        [](const DDS_RequestedIncompatibleQosStatus *s, PRESRequestedIncompatibleQosStatus *c) {
            return DDS_RequestedIncompatibleQosStatus_to_presentation_status(s, c) == 0;
        },
        "DDS_RequestedIncompatibleQosStatus", "PRESRequestedIncompatibleQosStatus", __func__);
}

DDS_ReturnCode_t DDS_DataReader_set_sample_rejected_statusT(DDS_DataReader *self,
                                                            const DDS_SampleRejectedStatus *status) {
    return setStatus(
        self, status, "SAMPLE REJECTED", PRESPsReader_setSampleRejectedStatus,
        [](const DDS_SampleRejectedStatus *s, PRESSampleRejectedStatus *c) {
            return DDS_SampleRejectedStatus_to_presentation_status(s, c) == 0;
        },
        "DDS_SampleRejectedStatus", "PRESSampleRejectedStatus", __func__);
}

DDS_ReturnCode_t DDS_DataReader_set_liveliness_changed_statusT(DDS_DataReader *self,
                                                               const DDS_LivelinessChangedStatus *status) {
    return setStatus(self, status, "LIVELINESS CHANGED", PRESPsReader_setLivelinessChangedStatus,
                     to<DDS_LivelinessChangedStatus, PRESLivelinessChangedStatus,
                        DDS_LivelinessChangedStatus_to_presentation_status>,
                     "", "PRESLivelinessChangedStatus", __func__);
}

DDS_ReturnCode_t DDS_DataReader_set_subscription_matched_statusT(DDS_DataReader *self,
                                                                 const DDS_SubscriptionMatchedStatus *status) {
    // Passes Failure::Set in place of the default CoreGet, matching the getter of this status,
    // which also overrides the default kind.
    return setStatus(self, status, "SUBSCRIPTION MATCHED", PRESPsReader_setSubscriptionMatchStatus,
                     to<DDS_SubscriptionMatchedStatus, PRESSubscriptionMatchStatus,
                        DDS_SubscriptionMatchedStatus_to_presentation_status>,
                     "", "status", __func__, ops::Failure::Set);
}

DDS_ReturnCode_t DDS_DataReader_set_sample_lost_statusT(DDS_DataReader *self, const DDS_SampleLostStatus *status) {
    // A reason outside 0 to 16 goes to the core as DDS_NOT_LOST.
    return setStatus(
        self, status, "SAMPLE LOST", PRESPsReader_setSampleLostStatus,
        [](const DDS_SampleLostStatus *s, PRESSampleLostStatus *c) {
            // As in the getter, a reason that cannot be mapped does not count as a failed
            // conversion, so the setter goes on to the core with the converted record.
            DDS_SampleLostStatus_to_presentation_status(s, c);
            return true;
        },
        "", "PRESPsReader_setSampleLostStatus", __func__);
}

DDS_ReturnCode_t DDS_DataReader_set_datareader_protocol_statusT(DDS_DataReader *self,
                                                                const DDS_DataReaderProtocolStatus *status) {
    // Goes through setCounts, so the reader need not be enabled, unlike for the communication
    // statuses above. The core setter is passed as it is, since it needs nothing beyond the
    // reader, the record and the worker.
    return setCounts<PRESDataReaderProtocolStatus>(
        self, status, "PROTOCOL", "setDataReaderProtocolStatus", __func__,
        [status](PRESDataReaderProtocolStatus *core) {
            DDS_DataReaderProtocolStatus_to_presentation_status(status, core);
        },
        PRESPsReader_setDataReaderProtocolStatus);
}

DDS_ReturnCode_t DDS_DataReader_set_datareader_cache_statusT(DDS_DataReader *self,
                                                             const DDS_DataReaderCacheStatus *status) {
    return setCounts<PRESDataReaderCacheStatus>(
        self, status, "CACHE", "setDataReaderCacheStatus", __func__,
        [status](PRESDataReaderCacheStatus *core) { DDS_DataReaderCacheStatus_to_presentation_status(status, core); },
        PRESPsReader_setDataReaderCacheStatus);
}

DDS_ReturnCode_t DDS_DataReader_set_matched_publication_datareader_protocol_statusT(
    DDS_DataReader *self, const DDS_DataReaderProtocolStatus *status, const DDS_InstanceHandle_t *publication_handle) {
    static const char *const METHOD_NAME = "DDS_DataReader_set_matched_publication_datareader_protocol_statusT";
    PRESGuid guid{};
    // The handle is judged only when self and status are both present. If either is null, the
    // condition is false and control falls through to setCounts, whose argument check deals with
    // it before guid can be used. This gives the same order of checks as the matching getter:
    // reader and record first, handle second.
    if (self != nullptr && status != nullptr && !publicationGuid(publication_handle, &guid, METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return setCounts<PRESMatchedPublicationDataReaderProtocolStatus>(
        self, status, "PROTOCOL", "setMatchedPublicationDataReaderProtocolStatus", METHOD_NAME,
        [status](PRESMatchedPublicationDataReaderProtocolStatus *core) {
            DDS_DataReaderProtocolStatus_to_matched_publication_presentation_status(status, core);
        },
        [&guid](PRESPsReader *reader, const PRESMatchedPublicationDataReaderProtocolStatus *core, REDAWorker *worker) {
            // The wrapper exists to slip the GUID in between the record and the worker, where the
            // core setter expects it. guid is captured by reference and stays alive until
            // setCounts returns.
            return PRESPsReader_setMatchedPublicationDataReaderProtocolStatus(reader, core, &guid, worker);
        });
}

}  // extern "C"
