// The writer's status getters and their test setters: each reads (or
// plants) the core writer's record and converts it.
#include "dds_c/dds_c_datawriter.h"
#include "domain/domain_participant_impl.h"
#include "infrastructure/entity_status_ops.h"
#include "publication/datawriter_impl.h"
#include "publication/publication_helpers.h"
#include "qolvcore/pres_ps_writer.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"

// Moves a writer's status records between the public DDS types and the core writer's own types. An
// entry point checks its arguments, turns a reader handle or locator into core form if it has one,
// and then gives a shared template in ops two closures: one calls the core writer, the other
// converts between core record and public struct. The plain getters skip this and forward to their
// _ex form with reset set to true. A macro writes the functions of the six standard statuses,
// while the extension statuses are spelled out by hand along the same lines. Nothing is kept here
// between calls.
#define SUBMODULE DDS_SUBMODULE_MASK_PUBLICATION

namespace {

using qolv::publication::badParameter;

namespace ops = qolv::status_ops;
using ops::Failure;

// Describes a writer to the shared status templates: its public and core types, the submodule
// mask, a short tag, and the step from the public object to the core one. It holds no data and no
// object of it is made here; it only travels as a template argument to ops::badArguments,
// ops::getStatus and the setters.
struct WriterStatusKind {
    using Entity = DDS_DataWriter;
    using Core = PRESPsWriter;
    static constexpr uint32_t kSubmodule = SUBMODULE;
    static constexpr const char *kTag = "Wr";
    // Reads through self without a null test, so it may run only once self is known to be
    // non-null. This is one reason why the argument check stands first in the entry points.
    static PRESPsWriter *coreOf(DDS_DataWriter *self) { return self->presentation_writer; }
};

// True means refuse, as with ops::badArguments, so the two can be joined with || in one condition.
// A null pointer and a handle whose isValid is zero are treated alike and logged under the same
// argument name. A caller may dereference the handle only after a false result.
bool refusedHandle(const DDS_InstanceHandle_t *handle, const char *method) {
    // The null test has to stay on the left: && stops there, so isValid is not read through a null
    // pointer. Only zero or non-zero counts here; the value of isValid is not compared with the
    // kind the writer expects.
    if (handle != nullptr && handle->isValid) return false;
    DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "subscription_handle");
    return true;
}

// The remote reader a subscription handle names: four big-endian words.
PRESGuid readerGuidOf(const DDS_InstanceHandle_t &handle) {
    // Word i takes bytes 4i to 4i+3 of the handle, sixteen bytes in all. The result does not say
    // whether the handle was valid, so the caller must have put it through refusedHandle first.
    uint32_t words[4];
    for (int i = 0; i < 4; ++i) {
        // The first byte of each group ends up highest, whatever the byte order of the machine:
        // bytes 01 02 03 04 give 0x01020304, and for i = 2 the bytes read are 8 to 11. Each byte
        // is widened to uint32_t before it is shifted; as a plain int, a first byte of 0x80 or
        // more would be shifted into the sign bit.
        words[i] = uint32_t(handle.value[4 * i]) << 24 | uint32_t(handle.value[4 * i + 1]) << 16 |
                   uint32_t(handle.value[4 * i + 2]) << 8 | uint32_t(handle.value[4 * i + 3]);
    }
    return PRESGuid{words[0], words[1], words[2], words[3]};
}

// Kind, address and port; the encapsulations are not passed.
PRESLocator coreLocatorOf(const DDS_Locator_t &locator) {
    // The braces zero the whole record, so a member that is not assigned below reaches the core as
    // zero and not as whatever was on the stack.
    PRESLocator core{};
    core.kind = locator.kind;
    core.port = locator.port;
    // The loop below takes its bound from the core's array and indexes both arrays with it, so a
    // shorter public address would be read past its end and a longer one cut off. A size change on
    // either side stops the build here instead. The bound is a size in bytes, so it counts
    // elements correctly only while an address element is one byte wide.
    static_assert(sizeof core.address == sizeof locator.address);
    for (size_t i = 0; i < sizeof core.address; ++i) core.address[i] = locator.address[i];
    return core;
}

// Whatever non-zero value the caller passed as true, the core sees exactly 1; zero stays 0.
int resetFlag(DDS_Boolean reset) { return reset ? 1 : 0; }

}  // namespace

// The getters, the plain form and the setter of one standard status.
#define QOLV_STANDARD_STATUS(NAME, TYPE, CORE, GETTER, SETTER, ACTIVITY, GET_FAILURE, SET_FAILURE, SET_TEXT) \
    DDS_ReturnCode_t DDS_DataWriter_get_##NAME##_ex(DDS_DataWriter *self, TYPE *status, DDS_Boolean reset) { \
        static const char *const METHOD_NAME = "DDS_DataWriter_get_" #NAME "_ex";                            \
        if (ops::badArguments<WriterStatusKind>(self, status, METHOD_NAME)) {                                \
            return DDS_RETCODE_BAD_PARAMETER;                                                                \
        }                                                                                                    \
        return ops::getStatus<WriterStatusKind, CORE>(                                                       \
            self, ACTIVITY, {GET_FAILURE, "status"}, METHOD_NAME,                                            \
            [reset](PRESPsWriter *w, CORE *core, REDAWorker *worker) {                                       \
                return PRESPsWriter_##GETTER(w, core, resetFlag(reset), worker);                             \
            },                                                                                               \
            [status](const CORE &core) { return qolv_from_core(status, &core) == DDS_RETCODE_OK; });         \
    }                                                                                                        \
    DDS_ReturnCode_t DDS_DataWriter_get_##NAME(DDS_DataWriter *self, TYPE *status) {                         \
        return DDS_DataWriter_get_##NAME##_ex(self, status, DDS_BOOLEAN_TRUE);                               \
    }                                                                                                        \
    DDS_ReturnCode_t DDS_DataWriter_set_##NAME##T(DDS_DataWriter *self, const TYPE *status) {                \
        static const char *const METHOD_NAME = "DDS_DataWriter_set_" #NAME "T";                              \
        if (ops::badArguments<WriterStatusKind>(self, status, METHOD_NAME)) {                                \
            return DDS_RETCODE_BAD_PARAMETER;                                                                \
        }                                                                                                    \
        return ops::setCommunicationStatus<WriterStatusKind, CORE>(                                          \
            self, ACTIVITY, "DDS_OfferedIncompatibleQosStatus", {SET_FAILURE, SET_TEXT}, METHOD_NAME,        \
            [status](CORE *core) { return qolv_to_core(status, core); },                                     \
            [](PRESPsWriter *w, int *reason, const CORE *core, REDAWorker *worker) {                         \
                return PRESPsWriter_##SETTER(w, reason, core, worker);                                       \
            });                                                                                              \
    }

namespace {

// The conversions under one name, with the code the roads expect.
#define QOLV_PLAIN_CONVERSION(TYPE, CORE)                             \
    DDS_ReturnCode_t qolv_from_core(TYPE *status, const CORE *core) { \
        TYPE##_from_presentation_status(status, core);                \
        return DDS_RETCODE_OK;                                        \
    }                                                                 \
    DDS_ReturnCode_t qolv_to_core(const TYPE *status, CORE *core) {   \
        TYPE##_to_presentation_status(status, core);                  \
        return DDS_RETCODE_OK;                                        \
    }

// Each use makes a pair of overloads, qolv_from_core and qolv_to_core, by pasting the public
// type's name onto its conversion functions. No result of those functions is looked at, so the
// pair returns DDS_RETCODE_OK outright, which lets the status macro treat it like the incompatible
// QoS pair written out below. The argument types pick the overload. These uses must stand before
// those of QOLV_STANDARD_STATUS, because the names are looked up where that macro is expanded.
QOLV_PLAIN_CONVERSION(DDS_LivelinessLostStatus, PRESLivelinessLostStatus)
QOLV_PLAIN_CONVERSION(DDS_OfferedDeadlineMissedStatus, PRESOfferedDeadlineMissedStatus)
QOLV_PLAIN_CONVERSION(DDS_PublicationMatchedStatus, PRESPublicationMatchStatus)
QOLV_PLAIN_CONVERSION(DDS_ReliableWriterCacheChangedStatus, PRESPublicationReliableQueueStatus)
QOLV_PLAIN_CONVERSION(DDS_ReliableReaderActivityChangedStatus, PRESLivelinessChangedStatus)

DDS_ReturnCode_t qolv_from_core(DDS_OfferedIncompatibleQosStatus *status,
                                const PRESOfferedIncompatibleQosStatus *core) {
    // Unlike the plain conversions, this one has a code of its own to hand on. The getter's
    // closure compares it with DDS_RETCODE_OK, so any other code counts as a failed conversion.
    return DDS_OfferedIncompatibleQosStatus_from_presentation_status(status, core);
}

DDS_ReturnCode_t qolv_to_core(const DDS_OfferedIncompatibleQosStatus *status, PRESOfferedIncompatibleQosStatus *core) {
    // The setter's closure returns this code as it is, whereas the getter's closure narrows its
    // code to true or false.
    return DDS_OfferedIncompatibleQosStatus_to_presentation_status(status, core);
}

}  // namespace

extern "C" {

// Each use defines three C functions: the _ex getter, the plain getter and the setter ending in T.
// As the plain getter forwards, a bad argument to it is logged under the _ex name. The core type
// is not always the namesake of the public one: the reader activity status travels as
// PRESLivelinessChangedStatus, the cache changed status as PRESPublicationReliableQueueStatus. The
// two Failure arguments select how a failed get and a failed set are reported; the first three
// statuses use CoreGet for both, the last three use Get and Set.
QOLV_STANDARD_STATUS(liveliness_lost_status, DDS_LivelinessLostStatus, PRESLivelinessLostStatus,
                     getLivelinessLostStatus, setLivelinessLostStatus, "LIVELINESS LOST", Failure::CoreGet,
                     Failure::CoreGet, "PRESLivelinessLostStatus")
QOLV_STANDARD_STATUS(offered_deadline_missed_status, DDS_OfferedDeadlineMissedStatus, PRESOfferedDeadlineMissedStatus,
                     getOfferedDeadlineMissedStatus, setOfferedDeadlineMissedStatus, "DEADLINE", Failure::CoreGet,
                     Failure::CoreGet, "PRESOfferedDeadlineMissedStatus")
QOLV_STANDARD_STATUS(offered_incompatible_qos_status, DDS_OfferedIncompatibleQosStatus,
                     PRESOfferedIncompatibleQosStatus, getOfferedIncompatibleQosStatus, setOfferedIncompatibleQosStatus,
                     "INCOMPATIBLE QOS", Failure::CoreGet, Failure::CoreGet, "PRESOfferedIncompatibleQosStatus")
QOLV_STANDARD_STATUS(publication_matched_status, DDS_PublicationMatchedStatus, PRESPublicationMatchStatus,
                     getPublicationMatchStatus, setPublicationMatchStatus, "PUBLICATION MATCHED", Failure::Get,
                     Failure::Set, "status")
QOLV_STANDARD_STATUS(reliable_writer_cache_changed_status, DDS_ReliableWriterCacheChangedStatus,
                     PRESPublicationReliableQueueStatus, getPublicationReliableQueueStatus,
                     setPublicationReliableQueueStatus, "RELIABLE CACHE", Failure::Get, Failure::Set, "status")
QOLV_STANDARD_STATUS(reliable_reader_activity_changed_status, DDS_ReliableReaderActivityChangedStatus,
                     PRESLivelinessChangedStatus, getLivelinessChangedStatus, setLivelinessChangedStatus,
                     "RELIABLE ACTIVITY", Failure::Get, Failure::Set, "status")

// ---- Extension statuses ----------------------------------------------------------------

DDS_ReturnCode_t DDS_DataWriter_get_service_request_accepted_status_ex(DDS_DataWriter *self,
                                                                       DDS_ServiceRequestAcceptedStatus *status,
                                                                       DDS_Boolean reset) {
    static const char *const METHOD_NAME = "DDS_DataWriter_get_service_request_accepted_status_ex";
    // A true result ends the call before the core writer is touched. METHOD_NAME is passed along
    // so that the report names this entry point and not the shared helper.
    if (ops::badArguments<WriterStatusKind>(self, status, METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The first closure fills a core record and the second turns that record into the caller's
    // struct. They are separate because the core record and the worker come from the shared
    // template and are not known here. Since status is captured as a pointer, the conversion
    // writes straight into the caller's memory.
    return ops::getStatus<WriterStatusKind, PRESServiceRequestAcceptedStatus>(
        self, "SERVICE REQUEST", {Failure::Any, "PRESPsWriter_getServiceRequestAcceptedStatus"}, METHOD_NAME,
        [reset](PRESPsWriter *w, PRESServiceRequestAcceptedStatus *core, REDAWorker *worker) {
            return PRESPsWriter_getServiceRequestAcceptedStatus(w, core, resetFlag(reset), worker);
        },
        [status](const PRESServiceRequestAcceptedStatus &core) {
            // No result of this conversion is looked at, so the closure reports success outright.
            // The same holds for the other extension getters below.
            DDS_ServiceRequestAcceptedStatus_from_presentation_status(status, &core);
            return true;
        });
}

DDS_ReturnCode_t DDS_DataWriter_get_service_request_accepted_status(DDS_DataWriter *self,
                                                                    DDS_ServiceRequestAcceptedStatus *status) {
    // Reading through the plain form also asks the core for a reset. To look at the status without
    // asking for one, call the _ex form with a false reset.
    return DDS_DataWriter_get_service_request_accepted_status_ex(self, status, DDS_BOOLEAN_TRUE);
}

DDS_ReturnCode_t DDS_DataWriter_set_service_request_accepted_statusT(DDS_DataWriter *self,
                                                                     const DDS_ServiceRequestAcceptedStatus *status) {
    static const char *const METHOD_NAME = "DDS_DataWriter_set_service_request_accepted_statusT";
    if (ops::badArguments<WriterStatusKind>(self, status, METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // This road differs from the one the standard setters take: the core call has no reason
    // pointer, so a failure brings no cause back from the core, and the conversion closure returns
    // nothing.
    return ops::setCountsStatus<WriterStatusKind, PRESServiceRequestAcceptedStatus>(
        self, "SERVICE REQUEST", "setServiceRequestAcceptedStatus", METHOD_NAME,
        [status](PRESServiceRequestAcceptedStatus *core) {
            DDS_ServiceRequestAcceptedStatus_to_presentation_status(status, core);
        },
        [](PRESPsWriter *w, const PRESServiceRequestAcceptedStatus *core, REDAWorker *worker) {
            return PRESPsWriter_setServiceRequestAcceptedStatus(w, core, worker);
        });
}

DDS_ReturnCode_t DDS_DataWriter_get_datawriter_cache_status(DDS_DataWriter *self, DDS_DataWriterCacheStatus *status) {
    static const char *const METHOD_NAME = "DDS_DataWriter_get_datawriter_cache_status";
    if (ops::badArguments<WriterStatusKind>(self, status, METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The core call has no place for a reset flag, so this status has no _ex form and reading it
    // does not ask for a reset.
    return ops::getStatus<WriterStatusKind, PRESDataWriterCacheStatus>(
        self, "CACHE", {Failure::Any, "getDataWriterCacheStatus"}, METHOD_NAME,
        [](PRESPsWriter *w, PRESDataWriterCacheStatus *core, REDAWorker *worker) {
            return PRESPsWriter_getDataWriterCacheStatus(w, core, worker);
        },
        [status](const PRESDataWriterCacheStatus &core) {
            DDS_DataWriterCacheStatus_from_presentation_status(status, &core);
            return true;
        });
}

DDS_ReturnCode_t DDS_DataWriter_set_datawriter_cache_statusT(DDS_DataWriter *self,
                                                             const DDS_DataWriterCacheStatus *status) {
    static const char *const METHOD_NAME = "DDS_DataWriter_set_datawriter_cache_statusT";
    if (ops::badArguments<WriterStatusKind>(self, status, METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return ops::setCountsStatus<WriterStatusKind, PRESDataWriterCacheStatus>(
        self, "CACHE", "setDataWriterCacheStatus", METHOD_NAME,
        [status](PRESDataWriterCacheStatus *core) { DDS_DataWriterCacheStatus_to_presentation_status(status, core); },
        [](PRESPsWriter *w, const PRESDataWriterCacheStatus *core, REDAWorker *worker) {
            return PRESPsWriter_setDataWriterCacheStatus(w, core, worker);
        });
}

DDS_ReturnCode_t DDS_DataWriter_get_datawriter_protocol_status_ex(DDS_DataWriter *self,
                                                                  DDS_DataWriterProtocolStatus *status,
                                                                  DDS_Boolean reset) {
    static const char *const METHOD_NAME = "DDS_DataWriter_get_datawriter_protocol_status_ex";
    if (ops::badArguments<WriterStatusKind>(self, status, METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // This is the writer-wide record. The matched-subscription getters below fill the same public
    // struct from other core types, so the struct alone does not tell a caller which of them
    // answered.
    return ops::getStatus<WriterStatusKind, PRESDataWriterProtocolStatus>(
        self, "PROTOCOL", {Failure::Any, "getDataWriterProtocolStatus"}, METHOD_NAME,
        [reset](PRESPsWriter *w, PRESDataWriterProtocolStatus *core, REDAWorker *worker) {
            return PRESPsWriter_getDataWriterProtocolStatus(w, core, resetFlag(reset), worker);
        },
        [status](const PRESDataWriterProtocolStatus &core) {
            DDS_DataWriterProtocolStatus_from_presentation_status(status, &core);
            return true;
        });
}

DDS_ReturnCode_t DDS_DataWriter_get_datawriter_protocol_status(DDS_DataWriter *self,
                                                               DDS_DataWriterProtocolStatus *status) {
    return DDS_DataWriter_get_datawriter_protocol_status_ex(self, status, DDS_BOOLEAN_TRUE);
}

DDS_ReturnCode_t DDS_DataWriter_set_datawriter_protocol_statusT(DDS_DataWriter *self,
                                                                const DDS_DataWriterProtocolStatus *status) {
    static const char *const METHOD_NAME = "DDS_DataWriter_set_datawriter_protocol_statusT";
    if (ops::badArguments<WriterStatusKind>(self, status, METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Plants the writer-wide record only. The records kept per reader and per destination have
    // setters of their own, each with its own core type and converter.
    return ops::setCountsStatus<WriterStatusKind, PRESDataWriterProtocolStatus>(
        self, "PROTOCOL", "setDataWriterProtocolStatus", METHOD_NAME,
        [status](PRESDataWriterProtocolStatus *core) {
            DDS_DataWriterProtocolStatus_to_presentation_status(status, core);
        },
        [](PRESPsWriter *w, const PRESDataWriterProtocolStatus *core, REDAWorker *worker) {
            return PRESPsWriter_setDataWriterProtocolStatus(w, core, worker);
        });
}

DDS_ReturnCode_t DDS_DataWriter_get_matched_subscription_datawriter_protocol_status_ex(
    DDS_DataWriter *self, DDS_DataWriterProtocolStatus *status, const DDS_InstanceHandle_t *subscription_handle,
    DDS_Boolean reset) {
    static const char *const METHOD_NAME = "DDS_DataWriter_get_matched_subscription_datawriter_protocol_status_ex";
    // The order matters: || stops at the first refusal, so a bad self or status keeps the handle
    // from being examined, and the code below runs only when both tests have passed.
    if (ops::badArguments<WriterStatusKind>(self, status, METHOD_NAME) ||
        refusedHandle(subscription_handle, METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The dereference is allowed because refusedHandle has turned away null and invalid handles.
    // The GUID lives in this frame and the read closure holds it by reference, so that closure
    // must not be kept beyond the getStatus call.
    const PRESGuid reader = readerGuidOf(*subscription_handle);
    return ops::getStatus<WriterStatusKind, PRESMatchedSubscriptionDataWriterProtocolStatus>(
        self, "PROTOCOL", {Failure::Any, "getMatchedSubscriptionDataWriterProtocolStatus"}, METHOD_NAME,
        [reset, &reader](PRESPsWriter *w, PRESMatchedSubscriptionDataWriterProtocolStatus *core, REDAWorker *worker) {
            return PRESPsWriter_getMatchedSubscriptionDataWriterProtocolStatus(w, core, &reader, resetFlag(reset),
                                                                               worker);
        },
        [status](const PRESMatchedSubscriptionDataWriterProtocolStatus &core) {
            // The per-reader core record is a different type from the writer-wide one and needs
            // this converter, though both end up in DDS_DataWriterProtocolStatus.
            DDS_DataWriterProtocolStatus_from_matched_subscription_presentation_status(status, &core);
            return true;
        });
}

DDS_ReturnCode_t DDS_DataWriter_get_matched_subscription_datawriter_protocol_status(
    DDS_DataWriter *self, DDS_DataWriterProtocolStatus *status, const DDS_InstanceHandle_t *subscription_handle) {
    return DDS_DataWriter_get_matched_subscription_datawriter_protocol_status_ex(self, status, subscription_handle,
                                                                                 DDS_BOOLEAN_TRUE);
}

DDS_ReturnCode_t DDS_DataWriter_set_matched_subscription_datawriter_protocol_statusT(
    DDS_DataWriter *self, const DDS_DataWriterProtocolStatus *status, const DDS_InstanceHandle_t *subscription_handle) {
    static const char *const METHOD_NAME = "DDS_DataWriter_set_matched_subscription_datawriter_protocol_statusT";
    if (ops::badArguments<WriterStatusKind>(self, status, METHOD_NAME) ||
        refusedHandle(subscription_handle, METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    const PRESGuid reader = readerGuidOf(*subscription_handle);
    // Only the core call needs to know the reader, so the second closure alone captures the GUID,
    // again by reference. The conversion works on the status by itself.
    return ops::setCountsStatus<WriterStatusKind, PRESMatchedSubscriptionDataWriterProtocolStatus>(
        self, "PROTOCOL", "setMatchedSubscriptionDataWriterProtocolStatus", METHOD_NAME,
        [status](PRESMatchedSubscriptionDataWriterProtocolStatus *core) {
            DDS_DataWriterProtocolStatus_to_matched_subscription_presentation_status(status, core);
        },
        [&reader](PRESPsWriter *w, const PRESMatchedSubscriptionDataWriterProtocolStatus *core, REDAWorker *worker) {
            return PRESPsWriter_setMatchedSubscriptionDataWriterProtocolStatus(w, core, &reader, worker);
        });
}

DDS_ReturnCode_t DDS_DataWriter_get_matched_subscription_datawriter_protocol_status_by_locator_ex(
    DDS_DataWriter *self, DDS_DataWriterProtocolStatus *status, const DDS_Locator_t *locator, DDS_Boolean reset) {
    static const char *const METHOD_NAME =
        "DDS_DataWriter_get_matched_subscription_datawriter_protocol_status_by_locator_ex";
    if (ops::badArguments<WriterStatusKind>(self, status, METHOD_NAME) ||
        badParameter(locator, "locator", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Because coreLocatorOf leaves out the encapsulations, two locators that differ only there ask
    // for the same destination. The result is a local that the read closure holds by reference, so
    // it has to outlive the getStatus call, as it does here.
    const PRESLocator destination = coreLocatorOf(*locator);
    return ops::getStatus<WriterStatusKind, PRESMatchedDestinationDataWriterProtocolStatus>(
        self, "PROTOCOL", {Failure::Any, "getMatchedSubscriptionDataWriterProtocolStatusByLocator"}, METHOD_NAME,
        [reset, &destination](PRESPsWriter *w, PRESMatchedDestinationDataWriterProtocolStatus *core,
                              REDAWorker *worker) {
            // The record is chosen by destination here and not by reader GUID, so the caller needs
            // no subscription handle.
            return PRESPsWriter_getMatchedSubscriptionDataWriterProtocolStatusByLocator(w, core, &destination,
                                                                                        resetFlag(reset), worker);
        },
        [status](const PRESMatchedDestinationDataWriterProtocolStatus &core) {
            DDS_DataWriterProtocolStatus_from_matched_destination_presentation_status(status, &core);
            return true;
        });
}

DDS_ReturnCode_t DDS_DataWriter_get_matched_subscription_datawriter_protocol_status_by_locator(
    DDS_DataWriter *self, DDS_DataWriterProtocolStatus *status, const DDS_Locator_t *locator) {
    return DDS_DataWriter_get_matched_subscription_datawriter_protocol_status_by_locator_ex(self, status, locator,
                                                                                            DDS_BOOLEAN_TRUE);
}

DDS_ReturnCode_t DDS_DataWriter_set_matched_subscription_datawriter_protocol_status_by_locatorT(
    DDS_DataWriter *self, const DDS_DataWriterProtocolStatus *status, const DDS_Locator_t *locator) {
    static const char *const METHOD_NAME =
        "DDS_DataWriter_set_matched_subscription_datawriter_protocol_status_by_locatorT";
    if (ops::badArguments<WriterStatusKind>(self, status, METHOD_NAME) ||
        badParameter(locator, "locator", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    const PRESLocator destination = coreLocatorOf(*locator);
    // For a planted status to come back through the by-locator getter, both sides must use this
    // same core type and build the destination in the same way, which is why both go through
    // coreLocatorOf.
    return ops::setCountsStatus<WriterStatusKind, PRESMatchedDestinationDataWriterProtocolStatus>(
        self, "PROTOCOL", "setMatchedSubscriptionDataWriterProtocolStatusByLocator", METHOD_NAME,
        [status](PRESMatchedDestinationDataWriterProtocolStatus *core) {
            DDS_DataWriterProtocolStatus_to_matched_destination_presentation_status(status, core);
        },
        [&destination](PRESPsWriter *w, const PRESMatchedDestinationDataWriterProtocolStatus *core,
                       REDAWorker *worker) {
            return PRESPsWriter_setMatchedSubscriptionDataWriterProtocolStatusByLocator(w, core, &destination, worker);
        });
}

}  // extern "C"
