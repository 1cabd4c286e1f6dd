// The topics of a participant: creation, deletion, the list of user
// topics, find_topic with its wait, and the lookup of descriptions by name.
#include <chrono>
#include <cstring>
#include <mutex>
#include <vector>

#include "dds_c/dds_c_content_filtered_topic.h"
#include "domain/domain_participant_impl.h"
#include "domain/domain_participant_topics.h"
#include "infrastructure/activity_scope.h"
#include "qolvcore/pres_group.h"
#include "qolvcore/pres_ps_reader.h"
#include "qolvcore/pres_ps_writer.h"
#include "qolvcore/pres_topic.h"
#include "qolvcore/reda_string.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"
#include "topic/topic_impl.h"

// Topics are created, deleted, listed and found here, each a DDS record tied to a core topic.
// Creation settles the QoS, checks it, asks access control, runs the factory's hooks and then
// builds the record; deletion runs its own hooks around the destroy. The core can show a topic
// before its record is complete, so creation, deletion, listing and name lookup share one
// recursive mutex, and name lookups accept initialized records only. find_topic waits in the core
// without that mutex and then confirms the record under it. Entities can also be looked up by
// built-in topic key.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

// Counted with strlen, so the terminator is not included: 255 characters pass, 256 are refused.
constexpr size_t kNameMaxLength = 255;
// Compared with the low byte of a topic's objectId in get_topics; topics with another low byte are
// left out of the list.
constexpr DDS_Octet kUserTopicKind = 0x0A;

using BeforeCreate = void *(*)(DDS_DomainParticipant *, const char *, const char *, DDS_TopicQos *, DDS_TopicListener *,
                               DDS_StatusMask *, DDS_Long *, void *);
using AfterCreate = void (*)(DDS_DomainParticipant *, DDS_Topic *, DDS_Long, void *, void *);
using BeforeDelete = void *(*)(DDS_DomainParticipant *, DDS_Topic *, DDS_ReturnCode_t *, void *);
using AfterDelete = void (*)(DDS_DomainParticipant *, DDS_Topic *, DDS_ReturnCode_t, void *, void *);

// A name of at most 255 characters.
bool validName(const char *name) { return name != nullptr && std::strlen(name) <= kNameMaxLength; }

DDS_Entity *entityOf(DDS_DomainParticipant *self) { return &self->entity; }
REDAWorker *workerOf(DDS_DomainParticipant *self) { return DDS_DomainParticipant_get_workerI(entityOf(self)); }

// Null when the participant has no factory. Callers also test the single hook they want, as each
// one may be unset.
DDS_DomainParticipantFactoryEntityListener *hooksOf(DDS_DomainParticipant *self) {
    DDS_DomainParticipantFactory *factory = self->entity.participant_factory;
    return factory != nullptr ? DDS_DomainParticipantFactory_get_entity_listener(factory) : nullptr;
}

// The area is the one the caller is about to need: topic creation, deletion and listing pass the
// table's area, lookups the entity's own. Deletion also passes the topic being deleted.
bool legal(DDS_DomainParticipant *self, REDAExclusiveArea *area, void *deleted = nullptr) {
    return DDS_DomainParticipant_is_operation_legalI(entityOf(self), area, DDS_BOOLEAN_TRUE, deleted, workerOf(self)) !=
           DDS_BOOLEAN_FALSE;
}

// Ties finalize to scope, so the many early returns in topic creation need no cleanup of their
// own. Copying is disabled because two objects would otherwise finalize the same contents.
struct LocalQos {
    DDS_TopicQos value;
    LocalQos() { DDS_TopicQos_initialize(&value); }
    ~LocalQos() { DDS_TopicQos_finalize(&value); }
    LocalQos(const LocalQos &) = delete;
    LocalQos &operator=(const LocalQos &) = delete;
};

// Goes from a core topic to its DDS record. Callers test the result for null.
DDS_Topic *topicOf(PRESTopic *core) { return DDS_Topic_get_facadeI(core); }

// The monitoring listener a monitoring library installed, or null.
DDS_MonitoringListener *monitoringOf(DDS_DomainParticipant *self) {
    // The pointer refers to a member of the participant, so it must not be kept beyond the
    // participant's life.
    return self->monitoring_listener_set ? &self->monitoring_listener : nullptr;
}

// Pauses the topic's metrics, its handle read under the entities' lock.
bool pauseMonitoring(DDS_Entity *topic) {
    // The handle goes into a local because the pause call takes its address. A nonzero result from
    // that call becomes true.
    const ZUV_MonitoringResourceHandle handle = DDS_Entity_get_monitoring_resource_handle(topic);
    return ZUV_Monitoring_pause_resource_metrics(0, &handle) != 0;
}

void monitorBeforeDelete(DDS_DomainParticipant *self, DDS_Topic *topic) {
    DDS_MonitoringListener *monitoring = monitoringOf(self);
    // The listener and this callback are both optional. The call is made while the topic is still
    // whole, so the listener can still inspect it.
    if (monitoring != nullptr && monitoring->topic_delete_before != nullptr) {
        monitoring->topic_delete_before(DDS_Topic_as_entity(topic), monitoring->listener_data);
    }
}

// Held while a topic record is filled inside its new core topic (and
// while a creation that fails destroys it again): the core shows the
// topic to lookups and wakes find_topic before the record is complete.
// Lookups and lists hold it too, and so does deletion, so that a record
// they hold is not freed under them.  Recursive: finalize hooks run
// under it and may look topics up.
std::recursive_mutex &recordsMutex() { return qolv::topicRecordsMutex(); }

// The complete record of the topic the core has under that name (and
// type), or null.
// Access control of a secure participant decides; without security every
// topic is allowed.
bool allowedByAccessControl(DDS_DomainParticipant *self, const char *name, const DDS_TopicQos *qos) {
    // Without a security suite there is nobody to ask, and the answer is yes.
    if (self->trust_plugins.suite == nullptr) return true;
    qolv::CategoryScope categories(qolv::kLogCategorySecurity);
    REDAWorker *worker = DDS_DomainParticipant_get_workerI(&self->entity);
    if (DDS_DomainParticipantTrustPlugins_checkCreateTopic(&self->trust_plugins, self->domain_id, name, qos, worker)) {
        return true;
    }
    // Logged under the creating method's name, since a denial makes that method return null.
    DDSLog_exceptionTemplate(SUBMODULE, "DDS_DomainParticipant_create_topic_disabledI",
                             ZUV_LOG_FAILED_TO_CREATE_TEMPLATE, "Topic \"%s\": permission denied.\n", name);
    return false;
}

DDS_Topic *completeTopic(DDS_DomainParticipant *self, const char *name, const char *type_name, REDAWorker *worker) {
    static const ZUVNtpTime kNoWait = {0, 0};
    // Creation fills the record under this same mutex, so taking it first waits out a creation in
    // progress. The lookup below then sees a finished record or none.
    std::lock_guard<std::recursive_mutex> lock(recordsMutex());
    // The no-wait time matters: waiting in the core with the mutex held would block the very
    // creation being waited for.
    PRESTopic *core = PRESParticipant_findTopic(self->presentation.core, name, type_name, &kNoWait, worker);
    DDS_Topic *topic = core != nullptr ? topicOf(core) : nullptr;
    // A record that exists but is not initialized is treated like a missing topic, so callers
    // never receive a half-built one.
    return topic != nullptr && DDS_Topic_is_initialized(topic) ? topic : nullptr;
}

}  // namespace

namespace qolv {

// One mutex serves the whole process, not one per participant, so topic creation and lookup in
// different participants also take turns here.
std::recursive_mutex &topicRecordsMutex() {
    // Allocated and never deleted, so code running during static destruction can still lock it.
    // The language makes the first initialization thread-safe.
    static std::recursive_mutex *m = new std::recursive_mutex();  // lives as long as the process
    return *m;
}

}  // namespace qolv

extern "C" {

DDS_Boolean DDS_TopicQos_fits_key_kindI(const DDS_TopicQos *qos, DDS_Long key_kind, const char *method) {
    const DDS_ResourceLimitsQosPolicy &limits = qos->resource_limits;
    // Applies to key kind 0 only. With max_samples 100, a max_samples_per_instance of 10 is
    // refused, while 100 or unlimited passes.
    if (key_kind == 0 && limits.max_samples_per_instance != limits.max_samples &&
        limits.max_samples_per_instance != DDS_LENGTH_UNLIMITED) {
        DDSLog_exception(DDS_SUBMODULE_MASK_TOPIC, method, DDS_LOG_INCONSISTENT_POLICIES_ss, "max_samples",
                         "max_samples_per_instance");
        DDSLog_exception(DDS_SUBMODULE_MASK_TOPIC, method, DDS_LOG_INCONSISTENT_QOS);
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// ---- Creation and deletion -------------------------------------------------------------------

DDS_Topic *DDS_DomainParticipant_create_topic_disabledI(DDS_DomainParticipant *self, DDS_Boolean *needs_enable,
                                                        const char *topic_name, const char *type_name,
                                                        const DDS_TopicQos *qos, const DDS_TopicListener *listener,
                                                        DDS_StatusMask mask) {
    // Checks come first and change nothing in the participant. The hooks and the creation follow,
    // and the after hook runs whether or not a topic came out. The caller must enable the topic if
    // needs_enable comes back true.
    static const char *const METHOD_NAME = "DDS_DomainParticipant_create_topic_disabledI";
    // Cleared before any check, so every failure path leaves the caller with false.
    if (needs_enable != nullptr) *needs_enable = DDS_BOOLEAN_FALSE;
    // The chain stops at the first bad argument, so the null test on self has to stay in front and
    // only one parameter is reported.
    const char *badParameter = self == nullptr          ? "self"
                               : !validName(topic_name) ? "topic_name"
                               : !validName(type_name)  ? "type_name"
                               : qos == nullptr         ? "qos"
                               : !DDS_Topic_check_listener_maskI(listener, mask, DDS_BOOLEAN_TRUE)
                                   ? "listener (mask mismatch)"
                                   : nullptr;
    if (badParameter != nullptr) {
        DDSLog_warn(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, badParameter);
        return nullptr;
    }
    if (DDS_Builtin_is_builtin_topicI(topic_name)) {
        DDSLog_warn(SUBMODULE, METHOD_NAME, DDS_LOG_RESERVED_TOPIC_NAME_s, topic_name);
        return nullptr;
    }
    qolv::CategoryScope categories(qolv::kLogCategoryLifecycle);
    // Two buffers are needed because a default QoS is resolved into the first and then copied into
    // the second for the hook. The pointer used below may refer to either, so both live until the
    // function returns.
    LocalQos resolved;
    LocalQos hooked;
    const DDS_TopicQos *used = qos;
    // Compared by address: only the DDS_TOPIC_QOS_DEFAULT object itself asks for the default. The
    // default is fetched with the topic's name, so it can differ from topic to topic.
    if (qos == &DDS_TOPIC_QOS_DEFAULT) {
        if (DDS_DomainParticipant_get_default_topic_qos_w_topic_name(self, &resolved.value, topic_name) !=
            DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_GET_FAILURE_s, "default topic qos");
            return nullptr;
        }
        used = &resolved.value;
    }
    // Must follow the default resolution, since the default marker itself is not the QoS that will
    // be used.
    if (!DDS_TopicQos_is_consistentI(used, self)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_INCONSISTENT_QOS);
        return nullptr;
    }
    // The key rule needs the type; an unregistered type is refused below.
    const PRESTypePlugin *plugin = DDS_DomainParticipant_get_type_pluginI(self, type_name);
    // A plug-in without getKeyKind is treated as key kind 0, so the resource limit rule applies to
    // it.
    if (plugin != nullptr &&
        !DDS_TopicQos_fits_key_kindI(used, plugin->getKeyKind != nullptr ? plugin->getKeyKind() : 0, METHOD_NAME)) {
        return nullptr;
    }
    if (!legal(self, self->concurrency.table_ea)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return nullptr;
    }
    if (!allowedByAccessControl(self, topic_name, used)) return nullptr;
    DDS_DomainParticipantFactoryEntityListener *hooks = hooksOf(self);
    // A filled listener with a no-op callback, so the hook has something valid to read even when
    // the application passed none.
    DDS_TopicListener listenerCopy{nullptr, DDS_TopicListener_on_inconsistent_topic_noop};
    const DDS_TopicListener *usedListener = listener;
    DDS_StatusMask usedMask = mask;
    DDS_Long veto = 0;
    void *cookie = nullptr;
    if (hooks != nullptr && hooks->on_before_topic_create != nullptr) {
        if (listener != nullptr) listenerCopy = *listener;
        // The hook gets its own copy to change, so the application's QoS and the resolved default
        // stay untouched.
        if (DDS_TopicQos_copy(&hooked.value, used) != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_COPY_FAILURE_s, "qos");
            return nullptr;
        }
        used = &hooked.value;
        cookie = reinterpret_cast<BeforeCreate>(hooks->on_before_topic_create)(
            self, topic_name, type_name, &hooked.value, &listenerCopy, &usedMask, &veto, hooks->listener_data);
        // Changes the hook makes to the listener count only if the application supplied one;
        // otherwise the listener stays null. Changes to the mask count in both cases.
        if (listener != nullptr) usedListener = &listenerCopy;
    }
    DDS_Topic *topic = nullptr;
    // A nonzero veto skips creation, leaving topic null. The after hook still runs and receives
    // the veto and the cookie from the before hook.
    if (veto == 0) {
        // Held around the creation call only. The before and after hooks run outside this scope.
        std::lock_guard<std::recursive_mutex> lock(recordsMutex());
        topic = DDS_Topic_createI(needs_enable, self, topic_name, type_name, used,
                                  used->protocol.vendor_specific_entity, usedListener, usedMask, 0, monitoringOf(self));
    }
    if (hooks != nullptr && hooks->on_after_topic_create != nullptr) {
        reinterpret_cast<AfterCreate>(hooks->on_after_topic_create)(self, topic, veto, cookie, hooks->listener_data);
    }
    // A veto and a failed creation end the same way for the caller: a warning and null.
    if (topic == nullptr) {
        DDSLog_warn(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "topic");
        return nullptr;
    }
    DDSLog_local(SUBMODULE, METHOD_NAME, DDS_LOG_CREATE_TOPIC_ss, topic_name, type_name);
    // Called after the mutex is released and before the caller enables the topic.
    if (DDS_MonitoringListener *monitoring = monitoringOf(self)) {
        if (monitoring->topic_create_after != nullptr) {
            monitoring->topic_create_after(DDS_Topic_as_entity(topic), monitoring->listener_data);
        }
    }
    DDSLog_messageParamString(DDS_LOG_LEVEL_LOCAL, SUBMODULE, METHOD_NAME, ZUV_LOG_CREATE_TEMPLATE,
                              "Local topic \"%s\" of type %s.\n", topic_name, type_name);
    return topic;
}

// Creates the topic disabled and enables it only if the lower call asks for that. When no enabling
// is needed, a topic that is still disabled is a normal result.
DDS_Topic *DDS_DomainParticipant_create_topic(DDS_DomainParticipant *self, const char *topic_name,
                                              const char *type_name, const DDS_TopicQos *qos,
                                              const DDS_TopicListener *listener, DDS_StatusMask mask) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_create_topic";
    qolv::ActivityScope activity;
    // A null participant is let through here, because the call below checks it and logs the error.
    if (self != nullptr) {
        activity.entity(self, "DP", self->name);
        activity.activity(DDS_ACTIVITY_CREATE_WITH_TOPIC_es, "Topic", topic_name != nullptr ? topic_name : "");
    }
    DDS_Boolean needsEnable = DDS_BOOLEAN_FALSE;
    DDS_Topic *topic =
        DDS_DomainParticipant_create_topic_disabledI(self, &needsEnable, topic_name, type_name, qos, listener, mask);
    if (topic == nullptr || !needsEnable) return topic;
    const DDS_ReturnCode_t rc = DDS_Entity_enable(DDS_Topic_as_entity(topic));
    if (rc != DDS_RETCODE_OK) {
        DDSLog_messageParamString(DDS_LOG_LEVEL_EXCEPTION, SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_ENABLE_TEMPLATE,
                                  "Topic %s with error code %d", topic_name, static_cast<int>(rc));
        // A topic that cannot be enabled is not handed out. It goes through the ordinary deletion,
        // so the delete hooks run for it as well.
        DDS_DomainParticipant_delete_topic(self, topic);
        return nullptr;
    }
    return topic;
}

// The before hook can refuse by setting the result to something other than OK, which skips the
// deletion. The after hook runs either way with the final result, so a pair of hooks always sees
// both calls.
DDS_ReturnCode_t DDS_DomainParticipant_delete_topic(DDS_DomainParticipant *self, DDS_Topic *topic) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_delete_topic";
    if (self == nullptr || topic == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "topic");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    qolv::ActivityScope activity;
    activity.entity(self, "DP", self->name);
    DDS_DomainParticipantFactoryEntityListener *hooks = hooksOf(self);
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    void *cookie = nullptr;
    if (hooks != nullptr && hooks->on_before_topic_delete != nullptr) {
        cookie =
            reinterpret_cast<BeforeDelete>(hooks->on_before_topic_delete)(self, topic, &result, hooks->listener_data);
    }
    if (result == DDS_RETCODE_OK) {
        // Compared before anything is asked of this participant's layers, because the topic may
        // belong to another one.
        if (DDS_Topic_get_participantI(topic) != self) {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_PRECONDITION_TEMPLATE, "%s",
                                     "The topic provided is not owned by the participant.");
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_DESTRUCTION_FAILURE_s, "topic");
            result = DDS_RETCODE_PRECONDITION_NOT_MET;
        } else {
            const char *name = DDS_Topic_get_nameI(topic);
            const char *typeName = DDS_Topic_get_type_nameI(topic);
            activity.activity(DDS_ACTIVITY_DELETE_es, "Topic", name);
            // Passing the topic tells the legality check which entity is about to go. If the
            // operation is legal, the next branch first informs the monitoring listener and then
            // pauses the metrics, while the topic still exists.
            if (!legal(self, self->concurrency.table_ea, DDS_Topic_as_entity(topic))) {
                DDSLog_warn(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
                DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_DESTRUCTION_FAILURE_s, "topic");
                result = DDS_RETCODE_ILLEGAL_OPERATION;
            } else if (monitorBeforeDelete(self, topic); !pauseMonitoring(DDS_Topic_as_entity(topic))) {
                // The topic stays while its metrics cannot be paused.
                DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_PROCESS_TEMPLATE, "%s",
                                         "Pausing monitoring resource");
                result = DDS_RETCODE_ERROR;
            } else {
                // Read before the destroy call, because the record holding the handle is gone
                // afterwards while the handle is still needed to delete the resource.
                const ZUV_MonitoringResourceHandle resource =
                    DDS_Entity_get_monitoring_resource_handle(DDS_Topic_as_entity(topic));
                DDSLog_messageParamString(DDS_LOG_LEVEL_LOCAL, SUBMODULE, METHOD_NAME, ZUV_LOG_DELETE_TEMPLATE,
                                          "Topic: topic=%s, type=%s", name, typeName);
                {
                    // Keeps lookups and lists in other threads from holding this record while it
                    // is freed.
                    std::lock_guard<std::recursive_mutex> lock(recordsMutex());
                    result = DDS_Topic_destroyI(topic);
                }
                // The monitoring resource is deleted only after the topic is really gone; if the
                // destroy fails, the resource stays with the topic.
                if (result != DDS_RETCODE_OK) {
                    DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_DELETE_TEMPLATE, "%s", "Topic");
                } else {
                    ZUV_Monitoring_delete_resource(0, &resource);
                }
            }
        }
    }
    if (hooks != nullptr && hooks->on_after_topic_delete != nullptr) {
        reinterpret_cast<AfterDelete>(hooks->on_after_topic_delete)(self, topic, result, cookie, hooks->listener_data);
    }
    return result;
}

// ---- Listing ---------------------------------------------------------------------------------

DDS_ReturnCode_t DDS_DomainParticipant_get_topics(DDS_DomainParticipant *self, DDS_TopicSeq *topics) {
    // Collects the initialized user topics under the mutex, then fits them into the caller's
    // sequence. A sequence that owns its memory grows as needed, while a loaned one is filled as
    // far as it goes.
    static const char *const METHOD_NAME = "DDS_DomainParticipant_get_topics";
    if (self == nullptr || topics == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "topics");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    PRESParticipant *core = self->presentation.core;
    if (core == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "presentation participant");
        return DDS_RETCODE_ERROR;
    }
    REDAWorker *worker = workerOf(self);
    if (worker == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "worker");
        return DDS_RETCODE_ERROR;
    }
    if (!legal(self, self->concurrency.table_ea)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    // A snapshot of the core's table: topics created or deleted meanwhile
    // are seen or not, never half.
    std::vector<PRESTopic *> all;
    std::vector<DDS_Topic *> user;
    // Held until return, so no record is freed while its pointer is being copied. The caller gets
    // bare pointers that the mutex no longer protects once the call is over.
    std::lock_guard<std::recursive_mutex> lock(recordsMutex());
    // The first call gets the size, the second fills the array. If the second reports more than
    // was counted, say 4 after a count of 3, the table has grown and both calls are repeated.
    for (;;) {
        const int32_t count = PRESParticipant_getTopics(core, nullptr, 0, worker);
        all.resize(static_cast<size_t>(count));
        if (PRESParticipant_getTopics(core, all.data(), count, worker) <= count) break;
    }
    for (PRESTopic *t : all) {
        PRESGuid guid{};
        // Topics without a readable GUID are skipped along with those of another kind.
        if (!PRESTopic_getGuid(t, &guid) || (guid.objectId & 0xFFu) != kUserTopicKind) continue;
        DDS_Topic *record = topicOf(t);
        // A user topic with no record fails the whole call, whereas a record that is not yet
        // initialized is just left out.
        if (record == nullptr) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "ddsTopic conversion");
            return DDS_RETCODE_ERROR;
        }
        if (DDS_Topic_is_initialized(record)) user.push_back(record);
    }
    const DDS_Long wanted = static_cast<DDS_Long>(user.size());
    DDS_Long maximum = DDS_TopicSeq_get_maximum(topics);
    const bool owned = DDS_TopicSeq_has_ownership(topics) != DDS_BOOLEAN_FALSE;
    // Only memory the sequence owns may be reallocated; a loaned buffer keeps the size its lender
    // gave it.
    if (owned && maximum < wanted) {
        if (!DDS_TopicSeq_set_maximum(topics, wanted)) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_SET_FAILURE_s, "maximum");
            return DDS_RETCODE_ERROR;
        }
        maximum = wanted;
    }
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    DDS_Long length = wanted;
    if (wanted > maximum) {
        if (owned) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "length inconsistent with max_length");
            return DDS_RETCODE_ERROR;
        }
        DDSLog_warn(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "sequence out of space");
        result = DDS_RETCODE_OUT_OF_RESOURCES;
        // With 5 topics and a loaned maximum of 3, the length becomes 3, the first 3 pointers are
        // stored and OUT_OF_RESOURCES is returned. The contents are valid but incomplete.
        length = maximum;
    }
    if (!DDS_TopicSeq_set_length(topics, length)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_SET_FAILURE_s, "length");
        return DDS_RETCODE_ERROR;
    }
    for (DDS_Long i = 0; i < length; ++i) *DDS_TopicSeq_get_reference(topics, i) = user[static_cast<size_t>(i)];
    return result;
}

// ---- Find and lookup ----------------------------------------------------------------------------

DDS_Topic *DDS_DomainParticipant_find_topic_w_type_name(DDS_DomainParticipant *self, const char *topic_name,
                                                        const char *type_name, const DDS_Duration_t *timeout) {
    // Alternates a wait in the core with a check of the record until a complete topic is found or
    // the time is up. type_name may be null, as find_topic passes it.
    static const char *const METHOD_NAME = "DDS_DomainParticipant_find_topic_w_type_name";
    const char *badParameter = self == nullptr          ? "self"
                               : !validName(topic_name) ? "topic_name"
                               : timeout == nullptr     ? "timeout"
                                                        : nullptr;
    if (badParameter != nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, badParameter);
        return nullptr;
    }
    REDAWorker *worker = workerOf(self);
    if (worker == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "worker");
        return nullptr;
    }
    qolv::ActivityScope activity;
    activity.entity(self, "DP", self->name);
    activity.activity(DDS_ACTIVITY_FIND_TOPIC_s, topic_name);
    // Finding requires an enabled participant, unlike lookup by name, which makes no such test.
    if (!self->entity.is_enabled(entityOf(self))) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_NOT_ENABLED);
        return nullptr;
    }
    if (!legal(self, self->entity.exclusive_area)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return nullptr;
    }
    // The core wakes the wait as soon as a topic of the name exists; its
    // record may still be filled (or its creation fail), so the answer is
    // the complete record, else the wait goes on for what is left.
    using Clock = std::chrono::steady_clock;
    // The seconds alone mark an infinite wait; the nanoseconds are then ignored.
    const bool forever = timeout->sec == DDS_DURATION_INFINITE_SEC;
    // A fixed deadline keeps repeated rounds from adding up to more than the timeout. The steady
    // clock makes it immune to changes of the system time.
    const Clock::time_point deadline =
        forever ? Clock::time_point::max()
                : Clock::now() + std::chrono::seconds(timeout->sec) + std::chrono::nanoseconds(timeout->nanosec);
    for (;;) {
        DDS_Duration_t left = *timeout;
        if (!forever) {
            // With a timeout of 2.5 s and 1 s already spent, ns is 1500000000, which gives 1 s and
            // 500000000 ns. A passed deadline is clamped to 0, so the wait never turns negative.
            const auto rest = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now());
            const int64_t ns = rest.count() > 0 ? rest.count() : 0;
            left.sec = static_cast<DDS_Long>(ns / 1000000000);
            left.nanosec = static_cast<DDS_UnsignedLong>(ns % 1000000000);
        }
        ZUVNtpTime wait{};
        DDS_Duration_to_ntp_time(&left, &wait);
        // Waits without the records mutex on purpose: another thread needs it to create the topic.
        // Null means the core found no topic, and the search ends.
        if (PRESParticipant_findTopic(self->presentation.core, topic_name, type_name, &wait, worker) == nullptr) {
            return nullptr;
        }
        // Blocks while a creation is filling the record. Null here means that the creation failed
        // or the topic has gone again, so the loop waits for the next one.
        if (DDS_Topic *topic = completeTopic(self, topic_name, type_name, worker)) return topic;
        // With a zero timeout this ends the loop after a single round.
        if (!forever && Clock::now() >= deadline) return nullptr;
    }
}

// The arguments are checked here as well as in the call below, so that the log names the method
// the application used.
DDS_Topic *DDS_DomainParticipant_find_topic(DDS_DomainParticipant *self, const char *topic_name,
                                            const DDS_Duration_t *timeout) {
    const char *badParameter = self == nullptr          ? "self"
                               : !validName(topic_name) ? "topic_name"
                               : timeout == nullptr     ? "timeout"
                                                        : nullptr;
    if (badParameter != nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_DomainParticipant_find_topic", DDS_LOG_BAD_PARAMETER_s, badParameter);
        return nullptr;
    }
    return DDS_DomainParticipant_find_topic_w_type_name(self, topic_name, nullptr, timeout);
}

// Searches in a fixed order: built-in topics, then ordinary topics, then content-filtered ones.
// Enabling is left to the caller, who learns from needs_enable whether it is due.
DDS_TopicDescription *DDS_DomainParticipant_lookup_topicdescriptionI(DDS_DomainParticipant *self, DDS_Boolean *created,
                                                                     DDS_Boolean *needs_enable,
                                                                     DDS_Boolean create_builtin, const char *name) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_lookup_topicdescriptionI";
    if (self == nullptr || name == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "topic_name");
        return nullptr;
    }
    // Internal built-in names are refused with an error, unlike the other built-in names, which
    // are served further down.
    if (DDS_Builtin_is_builtin_internal_topicI(name)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_RESERVED_TOPIC_NAME_s, name);
        return nullptr;
    }
    if (!legal(self, self->entity.exclusive_area)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return nullptr;
    }
    // Cleared after the refusals above, so a caller that reads the flags after a null result has
    // to initialize them itself.
    if (created != nullptr) *created = DDS_BOOLEAN_FALSE;
    if (needs_enable != nullptr) *needs_enable = DDS_BOOLEAN_FALSE;
    // The built-in topics live in the registry, made on their first lookup.
    if (DDS_Builtin_is_builtin_topicI(name)) {
        DDS_Topic *topic =
            DDS_DomainParticipant_lookup_builtin_topicI(self, created, needs_enable, create_builtin, name);
        return topic != nullptr ? DDS_Topic_as_topicdescription(topic) : nullptr;
    }
    DDS_Topic *topic = completeTopic(self, name, nullptr, workerOf(self));
    if (topic != nullptr) return DDS_Topic_as_topicdescription(topic);
    // Asked only when no plain topic has the name, so a plain topic wins over a filtered one.
    DDS_ContentFilteredTopic *filtered = DDS_DomainParticipant_lookup_contentfilteredtopic(self, name);
    return filtered != nullptr ? DDS_ContentFilteredTopic_as_topicdescription(filtered) : nullptr;
}

// The public form allows built-in topics to be created and enables the result if needed, so
// looking one up for the first time can change the participant.
DDS_TopicDescription *DDS_DomainParticipant_lookup_topicdescription(DDS_DomainParticipant *self, const char *name) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_lookup_topicdescription";
    qolv::ActivityScope activity;
    if (self != nullptr) {
        activity.entity(self, "DP", self->name);
        activity.activity(DDS_ACTIVITY_LOOKUP_TOPICDESC_s, name != nullptr ? name : "");
    }
    DDS_Boolean created = DDS_BOOLEAN_FALSE;
    DDS_Boolean needsEnable = DDS_BOOLEAN_FALSE;
    DDS_TopicDescription *description =
        DDS_DomainParticipant_lookup_topicdescriptionI(self, &created, &needsEnable, DDS_BOOLEAN_TRUE, name);
    if (description == nullptr || !needsEnable) return description;
    // Narrowing fits here because needsEnable can become true only on the built-in branch, whose
    // result is a topic.
    DDS_Topic *topic = DDS_Topic_narrow(description);
    const DDS_ReturnCode_t rc = DDS_Entity_enable(DDS_Topic_as_entity(topic));
    if (rc != DDS_RETCODE_OK) {
        DDSLog_messageParamString(DDS_LOG_LEVEL_EXCEPTION, SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_ENABLE_TEMPLATE,
                                  "Topic %s with error code %d", name, static_cast<int>(rc));
        // The registry forgets the topic, so that the next lookup makes it
        // again.
        if (created) DDS_DomainParticipant_forget_builtin_topicI(self, name);
        DDS_DomainParticipant_delete_topic(self, topic);
        return nullptr;
    }
    return description;
}

// ---- Entities by built-in topic key ----------------------------------------------------------

DDS_Entity *DDS_DomainParticipant_lookup_entityI(DDS_DomainParticipant *self, const DDS_BuiltinTopicKey_t *key) {
    // The entity kind is taken from the key itself. Unknown kinds and participant keys give null
    // without a log message, as does a key from another participant.
    const DDS_EntityKindCode kind = DDS_Entity_get_entity_kind_by_builtin_topic_keyI(key->value);
    if (kind == DDS_UNKNOWN_ENTITY_KIND || kind == DDS_PARTICIPANT_ENTITY_KIND) return nullptr;
    if (!legal(self, self->entity.exclusive_area)) {
        DDSLog_exception(SUBMODULE, "DDS_DomainParticipant_lookup_entityI", DDS_LOG_ILLEGAL_OPERATION);
        return nullptr;
    }
    // Only the participant's own entities are found.
    if (key->value[0] != self->guid[0] || key->value[1] != self->guid[1] || key->value[2] != self->guid[2]) {
        return nullptr;
    }
    // The first three words of the key have matched the participant's own; the fourth picks the
    // entity within it.
    void *core = PRESParticipant_lookupEntity(self->presentation.core, key->value[3]);
    if (core == nullptr) return nullptr;
    // The core returns an untyped pointer, so the kind read from the key decides the cast. A new
    // kind needs a case with the matching core type.
    switch (kind) {
        case DDS_TOPIC_ENTITY_KIND: {
            DDS_Topic *topic = topicOf(static_cast<PRESTopic *>(core));
            return topic != nullptr ? DDS_Topic_as_entity(topic) : nullptr;
        }
        case DDS_PUBLISHER_ENTITY_KIND:
        case DDS_SUBSCRIBER_ENTITY_KIND:
            // Publishers and subscribers share one case because the core represents both as a
            // group, which keeps the DDS entity as its user object.
            return static_cast<DDS_Entity *>(PRESGroup_getUserObject(static_cast<PRESGroup *>(core)));
        case DDS_DATAWRITER_ENTITY_KIND:
            return static_cast<DDS_Entity *>(PRESPsWriter_getUserObject(static_cast<PRESPsWriter *>(core)));
        case DDS_DATAREADER_ENTITY_KIND:
            return static_cast<DDS_Entity *>(PRESPsReader_getUserObject(static_cast<PRESPsReader *>(core)));
        // Kinds without a case are reported as not found.
        default: return nullptr;
    }
}

// Does the null checks that the internal form leaves out; that one reads the key straight away.
DDS_Entity *DDS_DomainParticipant_lookup_entity(DDS_DomainParticipant *self, const DDS_BuiltinTopicKey_t *key) {
    if (self == nullptr || key == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_DomainParticipant_lookup_entity", DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr ? "self" : "key");
        return nullptr;
    }
    qolv::ActivityScope activity;
    activity.entity(self, "DP", self->name);
    activity.activity(DDS_ACTIVITY_LOOKUP_ENTITY);
    return DDS_DomainParticipant_lookup_entityI(self, key);
}

}  // extern "C"
