// The publisher's writers: the default writer QoS, creation, deletion,
// lookup and listing.  The core writer group keeps the writers; the
// publisher keeps no list of its own.
#include <cstring>

#include "dds_c/dds_c_domain_profiles.h"
#include "dds_c/dds_c_monitoring_listener.h"
#include "domain/domain_participant_impl.h"
#include "domain/domain_participant_topics.h"
#include "infrastructure/participant_access.h"
#include "infrastructure/activity_scope.h"
#include "infrastructure/entity_hooks.h"
#include "infrastructure/noop_listeners.h"
#include "publication/datawriter_impl.h"
#include "publication/publication_helpers.h"
#include "publication/publisher_impl.h"
#include "qolvcore/pres_group.h"
#include "qolvcore/pres_ps_writer.h"
#include "qolvcore/result.h"
#include "monitoring/monitoring_contained.h"
#include "runtime/log_private.h"
#include "topic/topic_impl.h"

// Creates, deletes and finds a publisher's writers on top of the core writer group. Creation
// settles on one effective QoS, from the caller, the stored default, a profile or the topic,
// checks it, and lets the factory's hooks change or veto the request before the writer is made.
// Deletion mirrors this with its own pair of hooks. Lookup and listing share one walk over the
// group, which pairs the opening and closing calls on the core's iterator. The publisher's default
// QoS and its from-profile flag are the state shared between the default setters and creation.
#define SUBMODULE DDS_SUBMODULE_MASK_PUBLICATION

namespace {

// The signatures under which the factory listener's hooks are called. Whatever a before hook
// returns is handed to its after hook as cookie, and a nonzero veto stops the creation.
typedef void *(*BeforeCreateHook)(DDS_Publisher *publisher, DDS_Topic *topic, DDS_DataWriterQos *qos,
                                  DDS_DataWriterListener *listener, DDS_StatusMask *mask, DDS_Long *veto,
                                  void *listener_data);
typedef void (*AfterCreateHook)(DDS_DataWriter *writer, DDS_Long veto, void *cookie, void *listener_data);
// Here the veto travels through result: any code other than OK stops the deletion and becomes its
// return value.
typedef void *(*BeforeDeleteHook)(DDS_Publisher *publisher, DDS_DataWriter *writer, DDS_ReturnCode_t *result,
                                  void *listener_data);
typedef void (*AfterDeleteHook)(DDS_Publisher *publisher, DDS_DataWriter *writer, DDS_ReturnCode_t result, void *cookie,
                                void *listener_data);

using qolv::hookOf;
using qolv::workerOf;
using qolv::publication::badParameter;
using qolv::publication::entityListenerOf;
using qolv::publication::LocalWriterQos;
using qolv::publication::participantOf;

// Creation and deletion pass tableArea as true, while lookup and listing pass false. Deletion also
// names the writer that is about to go, which the other callers leave null.
bool legal(DDS_Publisher *self, bool tableArea, void *beingDeleted, REDAWorker *worker) {
    return DDS_DomainParticipant_is_operation_legalI(self->as_entity.participant, self->as_entity.exclusive_area,
                                                     tableArea ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE, beingDeleted,
                                                     worker) != 0;
}

const char *topicNameOf(DDS_Topic *topic) {
    return topic != nullptr ? DDS_TopicDescription_get_name(DDS_Topic_as_topicdescription(topic)) : nullptr;
}

// Walks the writers of the group; visit returns false to stop.  The walk
// is closed on every exit.
template <class Visit>
DDS_ReturnCode_t forEachWriter(DDS_Publisher *self, DDS_Long *count, Visit visit, const char *method) {
    // The return code has three sources: the core's reason when the walk ends, a code set by
    // visit, and a failure to close the iterator. A visitor that stops early without setting a
    // code leaves OK.
    REDAWorker *worker = workerOf(self);
    void *iterator = nullptr;
    int32_t n = 0;
    // If the walk cannot be opened there is nothing to close, so this is the one exit that skips
    // the end call.
    if (!PRESPsWriterGroup_beginGetPsWriters(self->presPublisher, &iterator, &n, worker)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "PRESPsWriterGroup_beginGetPsWriters");
        return DDS_RETCODE_ERROR;
    }
    if (count != nullptr) *count = n;
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    for (;;) {
        int reason = ZUV_RESULT_OK;
        PRESPsWriter *core = PRESPsWriterGroup_getNextPsWriter(self->presPublisher, &reason, iterator, worker);
        if (core == nullptr) {
            // Null means either the end of the list or an error, and only reason tells them apart.
            // It is reset to OK on each round, so a normal end converts to OK.
            rc = DDS_ReturnCode_from_presentation_return_codeI(reason);
            break;
        }
        DDS_DataWriter *writer = DDS_DataWriter_get_facadeI(core);
        // A core writer without a public record cannot be shown to the visitor, so it is passed
        // over and the walk goes on.
        if (writer == nullptr) continue;
        if (!visit(writer, &rc)) break;
    }
    if (!PRESPsWriterGroup_endGetPsWriters(self->presPublisher, iterator, worker)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "PRESPsWriterGroup_endGetPsWriters");
        // An earlier failure is kept; the closing error is reported only if nothing went wrong
        // before it.
        if (rc == DDS_RETCODE_OK) rc = DDS_RETCODE_ERROR;
    }
    return rc;
}

}  // namespace

extern "C" {

// ---- Default writer QoS ------------------------------------------------------------------

DDS_ReturnCode_t DDS_Publisher_get_default_datawriter_qos_w_topic_name(DDS_Publisher *self, DDS_DataWriterQos *qos,
                                                                       const char *topic_name) {
    static const char *const METHOD_NAME = "DDS_Publisher_get_default_datawriter_qos_w_topic_name";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(qos, "qos", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    qolv::ActivityScope scope;
    scope.entity(self, "Pu", nullptr);
    scope.activity(DDS_ACTIVITY_GET_DEFAULT_QOS_e, "DW");
    // In profile mode the QoS is looked up on each call, because the answer may depend on the
    // topic name. The stored record is ignored until an explicit default clears the flag.
    if (self->default_datawriter_qos_from_profile) {
        const DDS_ReturnCode_t rc = DDS_DomainParticipantFactory_get_datawriter_qos_from_profile_w_topic_name(
            self->as_entity.participant_factory, qos, self->default_datawriter_qos_library,
            self->default_datawriter_qos_profile, topic_name);
        if (rc != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_s, "get datawriter qos from profile with topic name");
        }
        return rc;
    }
    return DDS_DataWriterQos_copy(qos, &self->default_datawriter_qos);
}

DDS_ReturnCode_t DDS_Publisher_get_default_datawriter_qos(DDS_Publisher *self, DDS_DataWriterQos *qos) {
    // A null topic name asks for the default without regard to a topic.
    return DDS_Publisher_get_default_datawriter_qos_w_topic_name(self, qos, nullptr);
}

DDS_ReturnCode_t DDS_Publisher_set_default_datawriter_qos(DDS_Publisher *self, const DDS_DataWriterQos *qos) {
    static const char *const METHOD_NAME = "DDS_Publisher_set_default_datawriter_qos";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(qos, "qos", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    qolv::ActivityScope scope;
    scope.entity(self, "Pu", nullptr);
    scope.activity(DDS_ACTIVITY_SET_DEFAULT_QOS_e, "DW");
    LocalWriterQos builtin;
    // The constant is recognized by its address, not its contents. It stands for the built-in
    // default, which is fetched into a local record that is finalized on return.
    if (qos == &DDS_DATAWRITER_QOS_DEFAULT) {
        if (DDS_DataWriterQos_get_defaultI(&builtin.value) != DDS_RETCODE_OK) return DDS_RETCODE_ERROR;
        qos = &builtin.value;
    }
    // Both checks come before the copy, so a refused QoS leaves the current default and its
    // profile flag as they were.
    if (!DDS_DataWriterQos_is_consistentI(qos, nullptr, participantOf(self), nullptr, nullptr)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_INCONSISTENT_QOS);
        return DDS_RETCODE_INCONSISTENT_POLICY;
    }
    if (!DDS_DataWriterQos_is_supportedI(qos)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_UNSUPPORTED);
        return DDS_RETCODE_UNSUPPORTED;
    }
    const DDS_ReturnCode_t rc = DDS_DataWriterQos_copy(&self->default_datawriter_qos, qos);
    // Ends profile mode: from here on the default lookup copies the stored record and no longer
    // consults the profile.
    self->default_datawriter_qos_from_profile = DDS_BOOLEAN_FALSE;
    return rc;
}

DDS_ReturnCode_t DDS_Publisher_copy_from_topic_qos(DDS_Publisher *self, DDS_DataWriterQos *datawriter_qos,
                                                   const DDS_TopicQos *topic_qos) {
    if (badParameter(self, "self", "DDS_Publisher_copy_from_topic_qos")) return DDS_RETCODE_BAD_PARAMETER;
    DDS_DataWriterQos_copy_from_topic_qosI(datawriter_qos, topic_qos);
    return DDS_RETCODE_OK;
}

// ---- Creation ------------------------------------------------------------------------------

DDS_DataWriter *DDS_Publisher_create_datawriter_disabledI(DDS_Publisher *self, DDS_Boolean *needs_enable,
                                                          DDS_Topic *topic, const DDS_DataWriterQos *qos,
                                                          const DDS_DataWriterListener *listener, DDS_StatusMask mask) {
    static const char *const METHOD_NAME = "DDS_Publisher_create_datawriter_disabledI";
    // The steps below run from cheap argument checks through QoS resolution and legality to the
    // hooks. The writer is made only after all of them, so a refusal before the hooks has no
    // writer to undo.
    if (badParameter(self, "self", METHOD_NAME) || badParameter(topic, "topic", METHOD_NAME) ||
        badParameter(qos, "qos", METHOD_NAME)) {
        return nullptr;
    }
    if (!DDS_DataWriter_check_listener_maskI(listener, mask, DDS_BOOLEAN_TRUE)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "listener (mask mismatch)");
        return nullptr;
    }
    const char *topicName = topicNameOf(topic);
    DDS_DomainParticipant *participant = participantOf(self);

    // Declared at function level because effective may point into it until the writer has been
    // created; declared in the block below, it would be gone too early.
    LocalWriterQos resolved;
    const DDS_DataWriterQos *effective = qos;
    // Both constants are recognized by address. Either way the publisher's default is fetched
    // first; for the topic variant, the topic's policies are then laid over it, so settings that a
    // topic does not carry still come from the default.
    if (qos == &DDS_DATAWRITER_QOS_DEFAULT || qos == &DDS_DATAWRITER_QOS_USE_TOPIC_QOS) {
        if (DDS_Publisher_get_default_datawriter_qos_w_topic_name(self, &resolved.value, topicName) != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "default writer qos");
            return nullptr;
        }
        if (qos == &DDS_DATAWRITER_QOS_USE_TOPIC_QOS) {
            DDS_TopicQos topicQos;
            DDS_TopicQos_initialize(&topicQos);
            const bool got = DDS_Topic_get_qosI(topic, &topicQos, DDS_BOOLEAN_FALSE) == DDS_RETCODE_OK;
            if (got) DDS_DataWriterQos_copy_from_topic_qosI(&resolved.value, &topicQos);
            // Finalized before the result is tested, so that the failure return does not leak what
            // the topic QoS holds.
            DDS_TopicQos_finalize(&topicQos);
            if (!got) {
                DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "topic qos");
                return nullptr;
            }
        }
        effective = &resolved.value;
    }
    // The topic is passed along so that the QoS can be judged against it; when a default is set,
    // no topic is known and null is passed instead.
    if (!DDS_DataWriterQos_is_consistentI(effective, nullptr, participant, nullptr,
                                          DDS_Topic_as_topicdescription(topic))) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_INCONSISTENT_QOS);
        return nullptr;
    }
    if (!DDS_DataWriterQos_is_supportedI(effective)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_UNSUPPORTED);
        return nullptr;
    }
    // Ties back to the publisher's own QoS: with asynchronous writing disabled there, an
    // asynchronous writer is refused even though its QoS is consistent in itself.
    if (self->disable_asynchronous_write && effective->publish_mode.kind == DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_INCONSISTENT_POLICY_s, "publish_mode");
        return nullptr;
    }
    // A topic belongs to one participant, so a writer cannot join a publisher and a topic from
    // different ones.
    if (DDS_Topic_get_participantI(topic) != participant) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "topic (different participant)");
        return nullptr;
    }
    // An enabled publisher needs an enabled topic. Under a disabled publisher the topic may still
    // be disabled, so an application can build its entities first and enable them afterwards.
    if (DDS_Entity_is_enabled(&self->as_entity) && !DDS_Entity_is_enabled(DDS_Topic_as_entityI(topic))) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_NOT_ENABLED_ERROR_s, "topic");
        return nullptr;
    }
    REDAWorker *worker = workerOf(self);
    if (!legal(self, true, nullptr, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return nullptr;
    }

    DDS_DomainParticipantFactoryEntityListener *hooks = entityListenerOf(self);
    auto before =
        hookOf<BeforeCreateHook>(hooks, &DDS_DomainParticipantFactoryEntityListener::on_before_datawriter_create);
    LocalWriterQos hooked;
    DDS_DataWriterListener hookedListener;
    DDS_StatusMask hookedMask = mask;
    DDS_Long veto = 0;
    void *cookie = nullptr;
    if (before != nullptr) {
        // The hook gets private copies of the QoS, the listener and the mask, so it can change
        // them without touching the caller's records. With no listener given, a do-nothing one is
        // used, so the hook has a real table to edit.
        hookedListener = listener != nullptr ? *listener : qolv::kNoopDataWriterListener;
        if (DDS_DataWriterQos_copy(&hooked.value, effective) != DDS_RETCODE_OK) {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_COPY_TEMPLATE, "%s", "DataWriter QoS");
            return nullptr;
        }
        cookie = before(self, topic, &hooked.value, &hookedListener, &hookedMask, &veto, hooks->listener_data);
        // From here on the hook's versions replace the caller's, and the writer is created from
        // whatever the hook left in them.
        effective = &hooked.value;
        listener = &hookedListener;
        mask = hookedMask;
    }
    DDS_DataWriter *writer = nullptr;
    // With a veto of 1, say, the writer stays null, the after hook still runs, and the call then
    // fails in the same way as a failed creation.
    if (veto == 0) {
        writer = DDS_DataWriter_createI(needs_enable, self, topic, effective, listener, mask, self->monitoring_listener,
                                        worker);
    }
    auto after =
        hookOf<AfterCreateHook>(hooks, &DDS_DomainParticipantFactoryEntityListener::on_after_datawriter_create);
    // Runs on success, failure and veto alike, so a hook can release its cookie every time. It
    // must expect a null writer.
    if (after != nullptr) after(writer, veto, cookie, hooks->listener_data);
    if (writer == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "DataWriter");
        return nullptr;
    }
    // Unlike the after hook, monitoring hears only of writers that exist, so this comes after the
    // null check.
    if (self->monitoring_listener != nullptr && self->monitoring_listener->datawriter_create_after != nullptr) {
        self->monitoring_listener->datawriter_create_after(writer, self->monitoring_listener->listener_data);
    }
    DDSLog_local(SUBMODULE, METHOD_NAME, DDS_LOG_CREATE_WRITER_s, topicName);
    return writer;
}

DDS_DataWriter *DDS_Publisher_create_datawriter(DDS_Publisher *self, DDS_Topic *topic, const DDS_DataWriterQos *qos,
                                                const DDS_DataWriterListener *listener, DDS_StatusMask mask) {
    // Wraps the creation of a disabled writer with the activity record for logging and the
    // automatic enabling.
    static const char *const METHOD_NAME = "DDS_Publisher_create_datawriter";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(topic, "topic", METHOD_NAME) ||
        badParameter(qos, "qos", METHOD_NAME)) {
        return nullptr;
    }
    qolv::ActivityScope scope;
    scope.entity(self, "Pu", nullptr);
    scope.activity(DDS_ACTIVITY_CREATE_WITH_TOPIC_es, "DW", topicNameOf(topic));
    DDS_Boolean needsEnable = DDS_BOOLEAN_FALSE;
    DDS_DataWriter *writer = DDS_Publisher_create_datawriter_disabledI(self, &needsEnable, topic, qos, listener, mask);
    if (writer == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_CREATE_TEMPLATE, "%s", "DataWriter");
        return nullptr;
    }
    // The writer is enabled only if creation asked for it. If enabling fails the writer is deleted
    // again, so the caller gets either a writer that came through this step or null.
    if (needsEnable && DDS_Entity_enable(&writer->as_entity) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_AUTO_ENABLE_FAILURE);
        DDS_Publisher_delete_datawriter(self, writer);
        return nullptr;
    }
    return writer;
}

// ---- Deletion --------------------------------------------------------------------------------

DDS_ReturnCode_t DDS_Publisher_delete_datawriter(DDS_Publisher *self, DDS_DataWriter *writer) {
    static const char *const METHOD_NAME = "DDS_Publisher_delete_datawriter";
    if (badParameter(self, "self", METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    // Deleting nothing is a success, while a null publisher is an error.
    if (writer == nullptr) return DDS_RETCODE_OK;
    // Fetched while the writer still exists; the log line after the deletion uses the name, and
    // the writer's topic field can no longer be read by then.
    const char *topicName = topicNameOf(writer->topic);
    qolv::ActivityScope scope;
    scope.entity(self, "Pu", nullptr);
    scope.activity(DDS_ACTIVITY_DELETE_WITH_TOPIC_es, "DW", topicName);
    DDS_DomainParticipantFactoryEntityListener *hooks = entityListenerOf(self);
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    void *cookie = nullptr;
    auto before =
        hookOf<BeforeDeleteHook>(hooks, &DDS_DomainParticipantFactoryEntityListener::on_before_datawriter_delete);
    // The hook sees the writer before any check has been made and can stop the deletion by setting
    // result to something other than OK.
    if (before != nullptr) cookie = before(self, writer, &result, hooks->listener_data);
    if (result == DDS_RETCODE_OK) {
        REDAWorker *worker = workerOf(self);
        // A writer may be deleted only through the publisher that created it; otherwise the
        // precondition code is returned and the writer is left alone.
        if (DDS_DataWriter_get_publisherI(writer) != self) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_DESTRUCTION_FAILURE_s, "writer");
            result = DDS_RETCODE_PRECONDITION_NOT_MET;
        } else if (!legal(self, true, writer, worker)) {
            DDSLog_warn(SUBMODULE, "DDS_Publisher_get_delete_datawriter_permissionI", DDS_LOG_ILLEGAL_OPERATION);
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_DESTRUCTION_FAILURE_s, "writer");
            result = DDS_RETCODE_ILLEGAL_OPERATION;
        } else {
            // Monitoring is told while the writer can still be read, and only after the ownership
            // and permission checks have passed. The destruction that follows may still fail.
            if (self->monitoring_listener != nullptr &&
                self->monitoring_listener->datawriter_delete_before != nullptr) {
                self->monitoring_listener->datawriter_delete_before(writer, self->monitoring_listener->listener_data);
            }
            result = qolv::monitoring::deleteWhilePaused(DDS_DataWriter_as_entity(writer), SUBMODULE, METHOD_NAME,
                                                         [writer] { return DDS_DataWriter_destroyI(writer); });
            if (result != DDS_RETCODE_OK) {
                DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_DESTRUCTION_FAILURE_s, "writer");
            } else {
                DDSLog_local(SUBMODULE, METHOD_NAME, DDS_LOG_DELETE_WRITER_s, topicName);
            }
        }
    }
    auto after =
        hookOf<AfterDeleteHook>(hooks, &DDS_DomainParticipantFactoryEntityListener::on_after_datawriter_delete);
    // Runs whatever the outcome. After a successful deletion the writer pointer only identifies
    // which one it was, and the hook must not read through it.
    if (after != nullptr) after(self, writer, result, cookie, hooks->listener_data);
    return result;
}

// ---- A writer together with its topic --------------------------------------------------------

DDS_DataWriter *DDS_Publisher_assert_topic_and_create_datawriterI(DDS_Publisher *self, const char *method,
                                                                  const char *entity_label, const char *topic_name,
                                                                  const char *type_name, const DDS_DataWriterQos *qos,
                                                                  const DDS_DataWriterListener *listener,
                                                                  DDS_StatusMask mask) {
    if (badParameter(self, "self", method) || badParameter(topic_name, "topic_name", method) ||
        badParameter(qos, "qos", method)) {
        return nullptr;
    }
    // An existing topic of this name is reused; otherwise one is created and enabled, so it meets
    // the enabled-topic check in writer creation.
    DDS_Topic *topic =
        DDS_DomainParticipant_check_create_and_enable_topic_if_no_existI(participantOf(self), topic_name, type_name);
    if (topic == nullptr) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_CREATION_FAILURE_s, "topic");
        return nullptr;
    }
    // Goes through the public creation call, so the writer is enabled here too when its creation
    // asks for it.
    DDS_DataWriter *writer = DDS_Publisher_create_datawriter(self, topic, qos, listener, mask);
    if (writer == nullptr) DDSLog_exception(SUBMODULE, method, ZUV_LOG_CREATION_FAILURE_s, entity_label);
    return writer;
}

DDS_ReturnCode_t DDS_Publisher_release_topic_and_delete_datawriterI(DDS_Publisher *self, const char *method,
                                                                    const char *entity_label, DDS_DataWriter *writer) {
    if (badParameter(self, "self", method)) return DDS_RETCODE_BAD_PARAMETER;
    if (badParameter(writer, entity_label, method)) return DDS_RETCODE_BAD_PARAMETER;
    // Saved first, because the writer's record must not be read once it has been deleted.
    DDS_Topic *topic = writer->topic;
    const DDS_ReturnCode_t rc = DDS_Publisher_delete_datawriter(self, writer);
    // The topic is kept when the writer could not be deleted, since that writer still uses it.
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_DESTRUCTION_FAILURE_s, entity_label);
        return rc;
    }
    // The result is now that of the topic deletion. An error returned from here can therefore mean
    // that the writer is gone while the topic remains.
    return DDS_DomainParticipant_delete_topic(participantOf(self), topic);
}

// ---- Lookup and listing -----------------------------------------------------------------------

DDS_DataWriter *DDS_Publisher_lookup_datawriter(DDS_Publisher *self, const char *topic_name) {
    static const char *const METHOD_NAME = "DDS_Publisher_lookup_datawriter";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(topic_name, "topic_name", METHOD_NAME)) {
        return nullptr;
    }
    if (!legal(self, false, nullptr, workerOf(self))) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return nullptr;
    }
    qolv::ActivityScope scope;
    scope.entity(self, "Pu", nullptr);
    scope.activity(DDS_ACTIVITY_LOOKUP_DATAWRITER_s, topic_name);
    // The first initialized writer of the topic, in the group's order.
    DDS_DataWriter *found = nullptr;
    // The walk's return code is dropped: a walk that fails before a match gives null, just as a
    // topic without a writer does.
    forEachWriter(
        self, nullptr,
        [&](DDS_DataWriter *writer, DDS_ReturnCode_t *) {
            const char *name = topicNameOf(writer->topic);
            // Returning true moves on to the next writer. Those not yet fully set up, without a
            // topic name or with another name are skipped; the comparison is exact and
            // case-sensitive.
            if (!writer->initialized || name == nullptr || std::strcmp(name, topic_name) != 0) return true;
            found = writer;
            return false;
        },
        METHOD_NAME);
    return found;
}

DDS_ReturnCode_t DDS_Publisher_get_all_datawriters(DDS_Publisher *self, DDS_DataWriterSeq *writers) {
    static const char *const METHOD_NAME = "DDS_Publisher_get_all_datawriters";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(writers, "writer", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    qolv::ActivityScope scope;
    scope.entity(self, "Pu", nullptr);
    scope.activity(DDS_ACTIVITY_GET_ALL_DATAWRITERS);
    if (!legal(self, false, nullptr, workerOf(self))) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    // Ownership decides what happens when the sequence is full: memory that it owns may be
    // enlarged, while loaned memory belongs to the caller and must keep its size.
    const bool owns = DDS_DataWriterSeq_has_ownership(writers);
    // Empties the sequence, so entries from an earlier call do not remain ahead of the new ones.
    if (!DDS_DataWriterSeq_set_length(writers, 0)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_SET_FAILURE_s, "length");
        return DDS_RETCODE_ERROR;
    }
    // The count is known inside the walk only: an owning sequence grows
    // as writers come.
    return forEachWriter(
        self, nullptr,
        [&](DDS_DataWriter *writer, DDS_ReturnCode_t *rc) {
            // Writers still being created and meta writers are left out of the list. The acquire
            // load makes sure that a writer seen as initialized is also seen with its fields
            // filled in.
            if (!__atomic_load_n(&writer->initialized, __ATOMIC_ACQUIRE) || DDS_DataWriter_is_meta(writer)) return true;
            const DDS_Long length = DDS_DataWriterSeq_get_length(writers);
            if (length >= DDS_DataWriterSeq_get_maximum(writers)) {
                // A loaned sequence with room for 2 and a group of 3 listable writers ends with
                // the first 2 stored and an out-of-resources result, so the caller can still read
                // those entries.
                if (!owns) {
                    DDSLog_warn(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "sequence out of space");
                    *rc = DDS_RETCODE_OUT_OF_RESOURCES;
                    return false;
                }
                // Asks for about half as much room again, to avoid growing for each writer. An
                // empty sequence with no room asks for 0 + 1 + 0 + 4 = 5 places; once those are
                // full, length 5 asks for 5 + 1 + 2 + 4 = 12.
                if (!DDS_DataWriterSeq_ensure_length(writers, length + 1, length + 1 + length / 2 + 4)) {
                    DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_SET_FAILURE_s, "maximum");
                    *rc = DDS_RETCODE_ERROR;
                    return false;
                }
            } else if (!DDS_DataWriterSeq_set_length(writers, length + 1)) {
                DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_SET_FAILURE_s, "length");
                *rc = DDS_RETCODE_ERROR;
                return false;
            }
            *DDS_DataWriterSeq_get_reference(writers, length) = writer;
            return true;
        },
        METHOD_NAME);
}

}  // extern "C"
