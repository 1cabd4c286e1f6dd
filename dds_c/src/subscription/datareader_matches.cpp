// A data reader's matched writers: their handles, their publication and
// participant data, whether one is alive, and the reader's discovery
// snapshot (the reader and the writers of its topic, matched or not).
#include "dds_c/dds_c_discovered.h"
#include "dds_c/dds_c_subscriber.h"
#include "infrastructure/activity_scope.h"
#include "infrastructure/discovery_snapshot.h"
#include "infrastructure/handle_walk.h"
#include "infrastructure/participant_access.h"
#include "qolvcore/pres_discovered.h"
#include "qolvcore/pres_participant.h"
#include "qolvcore/pres_ps_reader.h"
#include "qolvcore/pres_topic.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"
#include "subscription/datareader_impl.h"
#include "subscription/subscription_helpers.h"

// Answers queries about the writers a reader is matched with and writes out what the reader has
// discovered. The matched-writer entry points check their arguments, then build a Call, which sets
// the logging context and says whether the reader may be used, and only then ask the core reader,
// the participant or the core service. The handle list is read through a begin/next/end cursor
// walk that a shared helper drives. The snapshot entry points skip Call: they gather a subject
// from the QoS of the reader and its subscriber and pass it to shared snapshot code, the file form
// going through the string form.
#define SUBMODULE DDS_SUBMODULE_MASK_SUBSCRIPTION

namespace {

using qolv::subscription::badParameter;

// Returns true when the handle cannot be used, so it chains with badParameter under ||. A null
// pointer and a handle whose isValid is 0 are refused alike, and both are logged under the same
// parameter name.
bool badHandle(const DDS_InstanceHandle_t *handle, const char *method) {
    if (handle != nullptr && handle->isValid != 0) return false;
    DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "publication_handle");
    return true;
}

DDS_DomainParticipant *subscriberParticipantOf(DDS_DataReader *self) {
    return DDS_Subscriber_get_participant(self->subscriber);
}

// The worker, the activity, then enablement and (when asked) legality.
class Call {
public:
    // Reads self at once to fetch the worker, so an entry point must have refused a null self
    // before it builds a Call.
    Call(DDS_DataReader *self, const char *method) : self_(self), method_(method) {
        worker_ = DDS_DomainParticipant_get_workerI(self->as_entity.participant);
    }
    // The extra arguments fill in the activity's message template, such as "Pubs" or "DP". The
    // scope is a member, so it lives until the Call is destroyed at the end of the entry point and
    // covers the errors logged in between.
    template <typename... Args>
    void push(const ZUVLogMessageTemplate *activity, Args... args) {
        scope_.entity(self_, "DR", nullptr);
        scope_.activity(activity, args...);
    }
    // Enablement is tested first, so a disabled reader gets NOT_ENABLED even where the operation
    // would also be illegal. Passing false leaves out the legality test, and an enabled reader is
    // then accepted straight away.
    DDS_ReturnCode_t usable(bool legality = true) {
        if (!DDS_Entity_is_enabled(&self_->as_entity)) {
            DDSLog_exception(SUBMODULE, method_, DDS_LOG_NOT_ENABLED);
            return DDS_RETCODE_NOT_ENABLED;
        }
        if (legality &&
            !DDS_DomainParticipant_is_operation_legalI(self_->as_entity.participant, self_->as_entity.exclusive_area,
                                                       DDS_BOOLEAN_FALSE, nullptr, worker_)) {
            DDSLog_exception(SUBMODULE, method_, DDS_LOG_ILLEGAL_OPERATION);
            return DDS_RETCODE_ILLEGAL_OPERATION;
        }
        return DDS_RETCODE_OK;
    }
    REDAWorker *worker() const { return worker_; }

private:
    DDS_DataReader *self_;
    const char *method_;
    REDAWorker *worker_ = nullptr;
    qolv::ActivityScope scope_;
};

// Packs the core reader's cursor protocol into three callbacks. They capture the core reader and
// the worker by value, so the walk stays usable after this function returns, as long as both of
// those still exist.
qolv::HandleWalk matchedWriterWalk(DDS_DataReader *self, REDAWorker *worker, const char *method) {
    PRESPsReader *core = self->presentation_reader;
    qolv::HandleWalk walk;
    walk.begin = [=](void **cursor, DDS_Long *count) {
        // The core counts in int32_t while the walk wants a DDS_Long, hence the local. It starts
        // at 0, so a begin that fails without writing a count reports none.
        int32_t n = 0;
        const int ok = PRESPsReader_beginGetMatchingPsWriters(core, cursor, &n, worker);
        *count = n;
        return ok;
    };
    walk.next = [=](void *cursor, PRESInstanceHandle *handle) {
        return PRESPsReader_getNextMatchingPsWriter(core, nullptr, cursor, handle, worker);
    };
    // Ends what begin opened, so it needs the same cursor, core reader and worker.
    walk.end = [=](void *cursor) { return PRESPsReader_endGetMatchingPsWriters(core, cursor, worker); };
    walk.beginName = "PRESPsReader_beginGetMatchingPsWriters";
    walk.endName = "PRESPsReader_endGetMatchingPsWriters";
    walk.inconsistency = "matchingPsWritersCount inconsistent with sequenceMaxLength";
    walk.submodule = SUBMODULE;
    walk.method = method;
    return walk;
}

// The reader's snapshot header from its QoS and its subscriber's.
DDS_ReturnCode_t snapshotSubject(DDS_DataReader *self, qolv::SnapshotSubject *s, const char *method) {
    DDS_DataReaderQos qos;
    DDS_SubscriberQos subscriberQos;
    if (DDS_DataReaderQos_initialize(&qos) != DDS_RETCODE_OK) return DDS_RETCODE_ERROR;
    // From here on two records need finalizing. If the second cannot be initialized, the first is
    // released by hand, because the common cleanup at the end is not reached.
    if (DDS_SubscriberQos_initialize(&subscriberQos) != DDS_RETCODE_OK) {
        DDS_DataReaderQos_finalize(&qos);
        return DDS_RETCODE_ERROR;
    }
    // Failures below are recorded in rc instead of returned, so that control always reaches the
    // two finalize calls.
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    // This goes through the public getter, which makes its own legality check. A refusal there
    // comes back from here as a plain ERROR.
    if (DDS_DataReader_get_qos(self, &qos) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_GET_FAILURE_s, "DataReaderQos");
        rc = DDS_RETCODE_ERROR;
    } else if (DDS_Subscriber_get_qos(self->subscriber, &subscriberQos) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "localSubscriberQos");
        rc = DDS_RETCODE_ERROR;
    } else {
        PRESTopic *topic = PRESPsReader_getTopic(self->presentation_reader);
        const char *topicName = PRESTopic_getTopicName(topic, nullptr);
        const char *typeName = PRESTopic_getTypeName(topic, nullptr);
        PRESGuid guid{};
        (void)PRESPsReader_getGuid(self->presentation_reader, &guid);
        // Points into qos, so it has to be used before qos is finalized below. A reader without a
        // name is marked by the flag and gets an empty text, which keeps the null pointer out of
        // the subject.
        const char *name = qos.subscription_name.name;
        *s = qolv::SnapshotSubject{"Reader",
                                   "Writers",
                                   "subscriber_partitions=",
                                   "discovery snapshot (compatible remote writers)",
                                   "discovery snapshot (incompatible remote writers)",
                                   guid,
                                   topicName != nullptr ? topicName : "",
                                   typeName != nullptr ? typeName : "",
                                   name != nullptr,
                                   name != nullptr ? name : "",
                                   {},
                                   self->presentation_reader,
                                   DDS_DomainParticipant_get_workerI(self->as_entity.participant),
                                   SUBMODULE,
                                   method};
        // The subject was built with an empty partition list, which is filled here in QoS order.
        // Partitions "A" and "B" give two entries; a subscriber with no partitions leaves the list
        // empty instead of adding one blank entry.
        const DDS_StringSeq &names = subscriberQos.partition.name;
        for (DDS_Long i = 0; i < DDS_StringSeq_get_length(&names); ++i) {
            const char *partition = DDS_StringSeq_get(&names, i);
            s->partitions.emplace_back(partition != nullptr ? partition : "");
        }
    }
    // Both finalize calls run whatever happened above. A failure in either turns the result into
    // ERROR even when the subject was filled in completely.
    if (DDS_SubscriberQos_finalize(&subscriberQos) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_FINALIZE_FAILURE_s, "subscriber qos");
        rc = DDS_RETCODE_ERROR;
    }
    if (DDS_DataReaderQos_finalize(&qos) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_FINALIZE_FAILURE_s, "reader qos");
        rc = DDS_RETCODE_ERROR;
    }
    return rc;
}

}  // namespace

extern "C" {

DDS_ReturnCode_t DDS_DataReader_get_matched_publications(DDS_DataReader *self,
                                                         DDS_InstanceHandleSeq *publication_handles) {
    static const char *const METHOD_NAME = "DDS_DataReader_get_matched_publications";
    // The chain stops at the first bad argument, so one call logs at most one of them.
    if (badParameter(self, "self", METHOD_NAME) ||
        badParameter(publication_handles, "publication_handles", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    Call call(self, METHOD_NAME);
    call.push(DDS_ACTIVITY_GET_MATCHED_e, "Pubs");
    const DDS_ReturnCode_t rc = call.usable();
    if (rc != DDS_RETCODE_OK) return rc;
    // The walk is only described here; the cursor is opened, read and closed through its callbacks
    // inside fillHandles.
    return qolv::fillHandles(publication_handles, matchedWriterWalk(self, call.worker(), METHOD_NAME));
}

DDS_ReturnCode_t DDS_DataReader_get_matched_publication_data(DDS_DataReader *self,
                                                             DDS_PublicationBuiltinTopicData *publication_data,
                                                             const DDS_InstanceHandle_t *publication_handle) {
    static const char *const METHOD_NAME = "DDS_DataReader_get_matched_publication_data";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(publication_data, "publication_data", METHOD_NAME) ||
        badHandle(publication_handle, METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    Call call(self, METHOD_NAME);
    call.push(DDS_ACTIVITY_GET_MATCHED_DATA_e, "Pubs");
    DDS_ReturnCode_t rc = call.usable();
    if (rc != DDS_RETCODE_OK) return rc;
    // Starts as OK, so a failure that leaves no reason behind counts below as a real error and not
    // as "not found".
    DDS_Long reason = ZUV_RESULT_OK;
    rc = DDS_DomainParticipant_get_publication_dataI(subscriberParticipantOf(self), publication_data, &reason,
                                                     publication_handle, self->presentation_reader);
    if (rc != DDS_RETCODE_OK) {
        // The reason only picks the log level: a warning for a publication that was not found, an
        // exception for the rest. The caller gets the lookup's own return code in both cases.
        if (reason == ZUV_RESULT_NOT_FOUND) {
            DDSLog_warn(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "publication_data");
        } else {
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "publication_data");
        }
    }
    return rc;
}

DDS_ReturnCode_t DDS_DataReader_is_matched_publication_alive(DDS_DataReader *self, DDS_Boolean *is_alive,
                                                             const DDS_InstanceHandle_t *publication_handle) {
    static const char *const METHOD_NAME = "DDS_DataReader_is_matched_publication_alive";
    // Only self is checked before the Call, because the Call needs it. The other two arguments are
    // checked after the push, so their errors are logged with the activity in place.
    if (badParameter(self, "self", METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    Call call(self, METHOD_NAME);
    call.push(DDS_ACTIVITY_GET_MATCHED_LIVELINESS_e, "DW");
    if (badParameter(is_alive, "is_alive", METHOD_NAME) || badHandle(publication_handle, METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    const DDS_ReturnCode_t rc = call.usable();
    if (rc != DDS_RETCODE_OK) return rc;
    // The service identifies the match by a pair of GUIDs: the reader's comes from the core
    // reader, the writer's is converted from the caller's handle.
    PRESGuid reader{};
    (void)PRESPsReader_getGuid(self->presentation_reader, &reader);
    PRESGuid writer{};
    DDS_InstanceHandle_to_pres_guid(publication_handle, &writer);
    PRESPsService *service =
        PRESParticipant_getService(DDS_DomainParticipant_get_presentation_participantI(subscriberParticipantOf(self)));
    // The core answers with an int; any nonzero value is turned into TRUE at the end. The caller's
    // is_alive is written only on success, so after an error it keeps its old value.
    int alive = 0;
    int reason = ZUV_RESULT_OK;
    if (!PRESPsService_remoteWriterIsAlive(service, &alive, &reason, &reader, &writer, call.worker())) {
        // An unknown writer means the handle does not fit this reader, so the caller gets
        // BAD_PARAMETER with a warning. Other failures give ERROR.
        if (reason == ZUV_RESULT_NOT_FOUND) {
            DDSLog_warn(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "publication liveliness");
            return DDS_RETCODE_BAD_PARAMETER;
        }
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "publication liveliness");
        return DDS_RETCODE_ERROR;
    }
    *is_alive = alive != 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DataReader_get_matched_publication_participant_data(
    DDS_DataReader *self, DDS_ParticipantBuiltinTopicData *participant_data,
    const DDS_InstanceHandle_t *publication_handle) {
    static const char *const METHOD_NAME = "DDS_DataReader_get_matched_publication_participant_data";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(participant_data, "participant_data", METHOD_NAME) ||
        badHandle(publication_handle, METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    Call call(self, METHOD_NAME);
    call.push(DDS_ACTIVITY_GET_MATCHED_DATA_e, "DP");
    // Only enablement is checked here; the legality test is left out.
    DDS_ReturnCode_t rc = call.usable(false);
    if (rc != DDS_RETCODE_OK) return rc;
    // In RTPS an endpoint's GUID begins with the prefix of its participant, so the participant's
    // handle can be worked out from the writer's handle alone.
    DDS_InstanceHandle_t participant = DDS_HANDLE_NIL;
    DDS_Entity_instance_handle_to_participant_instance_handle(publication_handle, &participant);
    rc = DDS_DomainParticipant_get_discovered_participant_data(subscriberParticipantOf(self), participant_data,
                                                               &participant);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "discovered_participant_data");
    }
    return rc;
}

DDS_ReturnCode_t DDS_DataReader_get_discovery_snapshot_as_string(DDS_DataReader *self, char *buffer,
                                                                 DDS_UnsignedLong *length) {
    static const char *const METHOD_NAME = "DDS_DataReader_get_discovery_snapshot_as_string";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(length, "length", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // No Call is built, so enablement is not tested on this path. The buffer is not checked here
    // either and goes on exactly as the caller gave it, while length is required.
    qolv::SnapshotSubject subject{};
    const DDS_ReturnCode_t rc = snapshotSubject(self, &subject, METHOD_NAME);
    if (rc != DDS_RETCODE_OK) return rc;
    return qolv::snapshotAsString(subject, buffer, length);
}

DDS_ReturnCode_t DDS_DataReader_take_discovery_snapshot(DDS_DataReader *self, const char *file_name) {
    static const char *const METHOD_NAME = "DDS_DataReader_take_discovery_snapshot";
    if (badParameter(self, "self", METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    // Each time the callback runs, the subject is gathered again from the current QoS. It captures
    // self as a plain pointer, so the reader must outlive this call.
    return qolv::takeSnapshot(
        [self](char *buffer, DDS_UnsignedLong *length) {
            return DDS_DataReader_get_discovery_snapshot_as_string(self, buffer, length);
        },
        file_name, "DataReader", SUBMODULE, METHOD_NAME);
}

}  // extern "C"
