// The factory's participants: creation (argument and QoS checks, the
// entity-listener hooks, construction, the list and the count, monitoring,
// automatic enabling), deletion, lookup and listing.
#include <cstring>
#include <memory>
#include <new>

#include "builtin/builtin_registry.h"
#include "dds_c/dds_c_builtin_type_registration.h"
#include "domain/domain_participant_factory_profiles.h"
#include "domain/domain_participant_impl.h"
#include "domain/domain_participant_topics.h"
#include "factory_plugin/factory_xml_plugin.h"
#include "infrastructure/activity_scope.h"
#include "infrastructure/sequence_impl.h"
#include "monitoring/monitoring_collect.h"
#include "topic/content_filtered_topic_impl.h"
#include "qolvcore/log_advanced.h"
#include "qolvcore/osapi.h"
#include "qolvcore/reda_string.h"
#include "runtime/log_private.h"

// Keeps the factory's participants in an intrusive list guarded by the factory mutex, beside an
// atomic count that rises right after construction and falls after a successful destruction. The
// create calls funnel into one routine that settles a private QoS copy, runs the hooks,
// constructs, registers types and filters, and only then links the participant, so the lookups do
// not meet one that is half registered. Once a participant exists, a failed step is undone through
// the delete call, which runs the delete hooks too. Lookups and listing walk the list under the
// mutex, newest entry first.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

// Elements are bare pointers, so a sequence filled by the listing below refers to the factory's
// own participants and holds no copies of them.
struct DDS_DomainParticipantPtr_ElementTraits : qolv::seq::PlainTraits<DDS_DomainParticipantPtr> {
    static constexpr const char *typeName = "DDS_DomainParticipant*";
};

// The creation helpers log under this name too, so a failure inside the shared routine shows it
// whichever public create call was used.
constexpr const char *kCreateMethod = "DDS_DomainParticipantFactory_create_participant_disabledI";
constexpr const char *kDeleteMethod = "DDS_DomainParticipantFactory_delete_participant";
constexpr const char *kBacktraceProperty = "dds.participant.enable_backtrace_upon_sigsegv";

// The entity listener's participant hooks.
using BeforeCreate = void *(*)(DDS_DomainId_t domain_id, DDS_DomainParticipantQos *qos,
                               DDS_DomainParticipantListener *listener, DDS_StatusMask *mask, DDS_Long *veto,
                               void *listener_data);
using AfterCreate = void (*)(DDS_DomainParticipant *participant, DDS_Long veto, void *token, void *listener_data);
using BeforeDelete = void *(*)(DDS_DomainParticipant *participant, DDS_ReturnCode_t *return_code, void *listener_data);
using AfterDelete = void (*)(DDS_DomainParticipant *participant, DDS_ReturnCode_t return_code, void *token,
                             void *listener_data);

// A participant QoS that is finalized on every exit.
class QosCopy {
public:
    // A failed initialize is only remembered here; the owner must ask ok() before using get().
    QosCopy() { ok_ = DDS_DomainParticipantQos_initialize(&qos_) == DDS_RETCODE_OK; }
    // Finalizes only what was initialized. A failure is just a warning, because the return value
    // of the creation is already settled when this runs.
    ~QosCopy() {
        if (ok_ && DDS_DomainParticipantQos_finalize(&qos_) != DDS_RETCODE_OK) {
            DDSLog_warn(SUBMODULE, kCreateMethod, DDS_LOG_FINALIZE_FAILURE_s, "DomainParticipant qos (copy)");
        }
    }
    // A memberwise copy would share whatever the QoS has allocated, and both destructors would
    // finalize it.
    QosCopy(const QosCopy &) = delete;
    QosCopy &operator=(const QosCopy &) = delete;
    bool ok() const { return ok_; }
    // Hands out the QoS itself, not a copy: the before-create hook writes through this pointer and
    // construction then reads the changed values.
    DDS_DomainParticipantQos *get() { return &qos_; }

private:
    DDS_DomainParticipantQos qos_;
    bool ok_;
};

// Pauses the participant's metrics, its handle read under the entities'
// lock.
bool pauseParticipantMonitoring(DDS_Entity *participant) {
    const ZUV_MonitoringResourceHandle handle = DDS_Entity_get_monitoring_resource_handle(participant);
    // Success is non-zero here, the opposite of the factory's lock calls, where 0 is success.
    return ZUV_Monitoring_pause_resource_metrics(0, &handle) != 0;
}

// True means the mutex is held and the caller must pair it with unlockList; false means it was not
// taken and the failure is already logged.
bool lockList(DDS_DomainParticipantFactory *self, const char *method) {
    if (DDS_DomainParticipantFactory_lockI(self) != 0) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_MUTEX_TAKE_FAILURE);
        return false;
    }
    return true;
}

// A failed give is only logged: the callers have their result by then and carry on with it.
void unlockList(DDS_DomainParticipantFactory *self, const char *method) {
    if (DDS_DomainParticipantFactory_unlockI(self) != 0)
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_MUTEX_GIVE_FAILURE);
}

// "dds.participant.enable_backtrace_upon_sigsegv": unless absent or
// "auto", a boolean for the core's crash handler.  False after logging
// when the value is not a boolean.
bool applyBacktraceProperty(const DDS_DomainParticipantQos &qos) {
    const DDS_Property_t *p = DDS_PropertyQosPolicyHelper_lookup_property(&qos.property, kBacktraceProperty);
    // The comparison ignores case. Returning here leaves the global flag as an earlier creation
    // set it; it is not reset to a default.
    if (p == nullptr || p->value == nullptr || REDAString_iCompare(p->value, "auto") == 0) return true;
    DDS_Boolean enable = DDS_BOOLEAN_FALSE;
    if (DDSPropertyQosPolicy_propertyValueToBoolean(p->value, &enable) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kCreateMethod, DDS_LOG_GET_FAILURE_s,
                         "dds.participant.enable_backtrace_upon_sigsegv property. Invalid value.");
        return false;
    }
    // The flag belongs to the process, not to one participant: the latest creation with an
    // explicit value decides for all. It is set before the participant exists and stays set if a
    // later step fails.
    ZUVLog_g_enable_backtrace_upon_sigsegv = enable ? 1 : 0;
    return true;
}

// With a domain gain not above the participant gain, the domains must not
// reach into the ports of the next domain's participants.
bool domainFitsPorts(const DDS_DomainParticipantQos &qos, DDS_DomainId_t domainId) {
    const DDS_RtpsWellKnownPorts_t &ports = qos.wire_protocol.rtps_well_known_ports;
    // A domain gain of 0 or less passes, which also keeps the division below from dividing by
    // zero. A domain gain above the participant gain, such as 250 against 2, passes as well.
    if (ports.domain_id_gain > ports.participant_id_gain || ports.domain_id_gain <= 0) return true;
    // With a domain gain of 2 and a participant gain of 250 the quotient is 125: domains 0 to 124
    // pass and 125 is refused, since its offset of 250 is where the ports of the next participant
    // in domain 0 begin. The division drops the remainder, so gains of 10 and 25 give 2 and let
    // only domains 0 and 1 through.
    return domainId < ports.participant_id_gain / ports.domain_id_gain;
}

// Puts the participant at the head of the list; the caller must hold the factory mutex. The node
// comes from the participant and is not allocated here, so this step cannot run out of memory.
// Adding A and then B gives the order B, A, which is why the lookups meet the newest first.
void linkNode(DDS_DomainParticipantFactory *self, DDS_DomainParticipant *participant, DDS_DomainId_t domainId) {
    DDS_DomainParticipantFactoryParticipantNode *node = DDS_DomainParticipant_get_participant_node(participant);
    DDS_DomainParticipantFactoryParticipantList &list = self->participant_list;
    node->list = &list;
    node->participant = participant;
    node->domain_id = domainId;
    node->prev = nullptr;
    node->next = list.head;
    // The old head must point back at the new node, because removal uses prev to tell the first
    // node from the others.
    if (list.head != nullptr) list.head->prev = node;
    list.head = node;
    ++list.count;
}

// The topics of the participant-to-participant messages a secure
// participant exchanges with its peers; made disabled, enabled with the
// participant, which then makes their readers and writers.
bool createSecureChannelTopics(DDS_DomainParticipant *participant) {
    qolv::CategoryScope categories(qolv::kLogCategorySecurity);
    const struct {
        const char *topic;
        const char *what;
    } topics[] = {{"DCPSParticipantStatelessMessage", "participant stateless message topic"},
                  {"DCPSParticipantVolatileMessageSecure", "participant volatile message secure topic"}};
    // Stops at the first failure and leaves a topic already made in place; the caller answers by
    // deleting the whole participant.
    for (const auto &t : topics) {
        if (DDS_DomainParticipant_create_builtin_topic_disabledI(participant, nullptr, t.topic) == nullptr) {
            DDSLog_exception(SUBMODULE, kCreateMethod, ZUV_LOG_CREATION_FAILURE_s, t.what);
            return false;
        }
    }
    return true;
}

}  // namespace

DDS_SEQUENCE_DEFINE(DDS_DomainParticipantSeq, DDS_DomainParticipantPtr_ElementTraits)

extern "C" {

// Returns a disabled participant, or null after logging. Before construction a failure simply
// returns; after it, each failing step goes through delete_participant, so that the count and the
// hooks see the removal. autoenable_out may be null; when given, it tells the caller whether the
// factory's policy asks for the participant to be enabled.
DDS_DomainParticipant *DDS_DomainParticipantFactory_create_participant_disabledI(
    DDS_DomainParticipantFactory *self, DDS_Boolean *autoenable_out, DDS_DomainId_t domain_id,
    const DDS_DomainParticipantQos *qos, const DDS_DomainParticipantListener *listener, DDS_StatusMask mask,
    ZUVOsapiThreadFactory *thread_factory_1, ZUVOsapiThreadFactory *thread_factory_2,
    ZUVOsapiThreadFactory *thread_factory_3, ZUVOsapiThreadFactory *thread_factory_4,
    DDS_Boolean register_builtin_types, DDS_Boolean register_builtin_filters) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, kCreateMethod, DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    // Only the lower bound needs a test: the upper one in the message is the largest signed 32-bit
    // value.
    if (domain_id < 0) {
        DDSLog_exceptionTemplate(SUBMODULE, kCreateMethod, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, "%s",
                                 "domainId must be between 0 and 2147483647.");
        return nullptr;
    }
    if (qos == nullptr) {
        DDSLog_exception(SUBMODULE, kCreateMethod, DDS_LOG_BAD_PARAMETER_s, "qos");
        return nullptr;
    }
    if (!DDS_DomainParticipant_check_listener_maskI(listener, mask, DDS_BOOLEAN_TRUE, nullptr)) {
        DDSLog_exception(SUBMODULE, kCreateMethod, DDS_LOG_BAD_PARAMETER_s, "listener (mask mismatch)");
        return nullptr;
    }
    // The default QoS constant is a marker recognized by its address. Its own contents are not the
    // values used, so the property is not looked up in it; in a caller's QoS it is, and a bad
    // value ends the creation before anything is built.
    if (qos != &DDS_PARTICIPANT_QOS_DEFAULT && !applyBacktraceProperty(*qos)) return nullptr;

    self->worker_factory_requested.store(1);
    if (DDS_DomainParticipantFactory_get_worker_factoryI(self, nullptr) == nullptr) {
        DDSLog_exception(SUBMODULE, kCreateMethod, ZUV_LOG_GET_FAILURE_s, "worker factory");
        return nullptr;
    }
    DDS_DomainParticipantGlobals *globals = DDS_DomainParticipantGlobals_get_instanceI();
    REDAWorker *worker = DDS_DomainParticipantGlobals_get_worker_per_threadI(globals);
    qolv::CategoryScope categories(qolv::kLogCategoryLifecycle);
    qolv::ActivityScope activity;
    activity.activity(DDS_ACTIVITY_CREATE_e, "DP");
    // There is no participant yet, hence the nulls; deletion makes the same check with its
    // participant filled in.
    if (!DDS_DomainParticipantGlobals_is_operation_legalI(globals, nullptr, nullptr, worker)) {
        DDSLog_exception(SUBMODULE, kCreateMethod, DDS_LOG_ILLEGAL_OPERATION);
        return nullptr;
    }
    if (DDS_DomainParticipantFactory_load_profilesI(self, DDS_BOOLEAN_FALSE, DDS_BOOLEAN_TRUE) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kCreateMethod, DDS_LOG_LOAD_PROFILE_FAILURE);
        return nullptr;
    }

    // The QoS the participant is made with: a copy the hooks may change.
    QosCopy used;
    if (!used.ok()) {
        DDSLog_exception(SUBMODULE, kCreateMethod, DDS_LOG_COPY_FAILURE_s, "qos");
        return nullptr;
    }
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    // The marker stands for the factory's current default, which is shared state and so is copied
    // under the mutex. rc keeps the outcome so that the mutex is given back before the error
    // return.
    if (qos == &DDS_PARTICIPANT_QOS_DEFAULT) {
        if (!lockList(self, kCreateMethod)) return nullptr;
        rc = DDS_DomainParticipantQos_copy(used.get(), &self->default_participant_qos);
        unlockList(self, kCreateMethod);
        if (rc != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, kCreateMethod, ZUV_LOG_GET_FAILURE_s, "Default DDS_DomainParticipantQos\n");
            return nullptr;
        }
    } else if (DDS_DomainParticipantQos_copy(used.get(), qos) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kCreateMethod, DDS_LOG_COPY_FAILURE_s, "qos");
        return nullptr;
    }
    // Tests the copy and not the argument, so a factory default has to pass the same check as a
    // caller's QoS.
    if (DDS_DomainParticipantQos_is_consistentI(used.get(), nullptr, domain_id) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kCreateMethod, DDS_LOG_INCONSISTENT_QOS);
        return nullptr;
    }
    if (!domainFitsPorts(*used.get(), domain_id)) {
        DDSLog_exception(SUBMODULE, kCreateMethod, DDS_LOG_BAD_PARAMETER_s, "domainId");
        return nullptr;
    }

    DDS_DomainParticipantFactoryEntityListener *hooks = &self->entity_listener;
    // Gives the hook a listener it can edit without touching the caller's struct; with no listener
    // given it starts from the no-op one.
    DDS_DomainParticipantListener listenerCopy = listener != nullptr ? *listener : DDS_DOMAIN_PARTICIPANT_LISTENER_NOOP;
    const DDS_DomainParticipantListener *usedListener = listener;
    DDS_StatusMask usedMask = mask;
    DDS_Long veto = 0;
    void *token = nullptr;
    // The returned token goes unchanged to the after hook, so the two can share state for this one
    // creation. Once the hook has run, the copy replaces the caller's listener even if nothing was
    // edited, so a null listener becomes the no-op copy. Without a hook the caller's pointer is
    // passed on as it is, null included.
    if (hooks->on_before_participant_create != nullptr) {
        token = reinterpret_cast<BeforeCreate>(hooks->on_before_participant_create)(
            domain_id, used.get(), &listenerCopy, &usedMask, &veto, hooks->listener_data);
        usedListener = &listenerCopy;
    }
    DDS_DomainParticipant *participant = nullptr;
    // Any non-zero veto skips construction; participant then stays null and the call ends below as
    // a failed creation.
    if (veto == 0) {
        participant = DDS_DomainParticipant_createI(
            self, domain_id, used.get(), usedListener, usedMask, globals,
            static_cast<const DDS_DomainParticipantFactoryThreadListener *>(self->thread_listener), thread_factory_1,
            thread_factory_2, thread_factory_3, thread_factory_4);
    }
    // Also runs after a veto or a failed construction, with a null participant, so the token from
    // the before hook still reaches it. At this point the participant is not in the list and its
    // types are not registered.
    if (hooks->on_after_participant_create != nullptr) {
        reinterpret_cast<AfterCreate>(hooks->on_after_participant_create)(participant, veto, token,
                                                                          hooks->listener_data);
    }
    if (participant == nullptr) {
        DDSLog_exception(SUBMODULE, kCreateMethod, ZUV_LOG_CREATION_FAILURE_s, "participant");
        return nullptr;
    }
    // Must come before the next step that can fail: the error paths below call delete_participant,
    // which lowers the count when it succeeds. Raised later, the count would drop for a
    // participant it had never included.
    self->participant_count.fetch_add(1);
    if (autoenable_out != nullptr) {
        // A mutex failure is not fatal here. The participant is kept and the policy reported as
        // off, so the caller gets it disabled.
        if (lockList(self, kCreateMethod)) {
            *autoenable_out = self->qos.entity_factory.autoenable_created_entities;
            unlockList(self, kCreateMethod);
        } else {
            *autoenable_out = DDS_BOOLEAN_FALSE;
        }
    }
    // The discovery and message types of the built-in entities.
    if (DDS_Builtin_register_typesI(participant, DDS_BOOLEAN_TRUE) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kCreateMethod, ZUV_LOG_CREATION_FAILURE_s, "register builtin types");
        // The participant is not in the list yet, and delete_participant does not look for it
        // there. Going through it also runs the delete hooks, so a listener told of the creation
        // is told of the removal.
        DDS_DomainParticipantFactory_delete_participant(self, participant);
        return nullptr;
    }
    // Asks the copy, which the hook may have changed, and not the caller's QoS. Without security
    // the topics are not made and creation goes on.
    if (DDS_DomainParticipantQos_is_security_enabled(used.get()) && !createSecureChannelTopics(participant)) {
        DDS_DomainParticipantFactory_delete_participant(self, participant);
        return nullptr;
    }
    // The built-in data types, unless the participant's properties say no,
    // and the built-in content filters.
    if (register_builtin_filters && DDS_ContentFilter_register_builtinsI(participant, used.get()) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kCreateMethod, ZUV_LOG_CREATION_FAILURE_s, "register builtin filters");
        DDS_DomainParticipantFactory_delete_participant(self, participant);
        return nullptr;
    }
    // Tested left to right: the caller's flag, the participant's property, then the registration
    // itself. If either of the first two is false, registration is skipped, which is not an error.
    if (register_builtin_types && DDS_BuiltinTypes_auto_register_enabledI(&used.get()->property) &&
        DDS_BuiltinTypes_register_typesI(participant) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kCreateMethod, ZUV_LOG_CREATION_FAILURE_s, "register predef types");
        DDS_DomainParticipantFactory_delete_participant(self, participant);
        return nullptr;
    }
    DDSLog_messageParamString(DDS_LOG_LEVEL_LOCAL, SUBMODULE, kCreateMethod, ZUV_LOG_CREATE_TEMPLATE,
                              "Local participant: domain = %d, index=%d.\n", domain_id,
                              used.get()->wire_protocol.participant_id);
    // Linking waits until the registrations are done, because from then on other threads can find
    // the participant through the lookups.
    if (!lockList(self, kCreateMethod)) {
        DDS_DomainParticipantFactory_delete_participant(self, participant);
        return nullptr;
    }
    linkNode(self, participant, domain_id);
    unlockList(self, kCreateMethod);
    // Runs after the mutex is given back, so the participant can already be looked up while its
    // monitoring is being turned on.
    if (DDS_DomainParticipant_enableMonitoringI(participant) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kCreateMethod, ZUV_LOG_ENABLE_FAILURE_s, "monitoring");
        DDS_DomainParticipantFactory_delete_participant(self, participant);
        return nullptr;
    }
    return participant;
}

// With a null autoenable_out the factory's policy is not even read: the participant comes back
// disabled whatever the policy says, and enabling it is left to the caller. Built-in types and
// filters are both requested.
DDS_DomainParticipant *DDS_DomainParticipantFactory_create_participant_disabled(
    DDS_DomainParticipantFactory *self, DDS_DomainId_t domain_id, const DDS_DomainParticipantQos *qos,
    const DDS_DomainParticipantListener *listener, DDS_StatusMask mask) {
    return DDS_DomainParticipantFactory_create_participant_disabledI(self, nullptr, domain_id, qos, listener, mask,
                                                                     nullptr, nullptr, nullptr, nullptr,
                                                                     DDS_BOOLEAN_TRUE, DDS_BOOLEAN_TRUE);
}

DDS_DomainParticipant *DDS_DomainParticipantFactory_create_participant(DDS_DomainParticipantFactory *self,
                                                                       DDS_DomainId_t domain_id,
                                                                       const DDS_DomainParticipantQos *qos,
                                                                       const DDS_DomainParticipantListener *listener,
                                                                       DDS_StatusMask mask) {
    DDS_Boolean autoenable = DDS_BOOLEAN_FALSE;
    DDS_DomainParticipant *participant = DDS_DomainParticipantFactory_create_participant_disabledI(
        self, &autoenable, domain_id, qos, listener, mask, nullptr, nullptr, nullptr, nullptr, DDS_BOOLEAN_TRUE,
        DDS_BOOLEAN_TRUE);
    // A participant returned here is still disabled, either because the policy is off or because
    // it could not be read under the mutex.
    if (participant == nullptr || !autoenable) return participant;
    qolv::ActivityScope activity;
    activity.entity(participant, "DP", DDS_DomainParticipant_get_nameI(participant));
    activity.activity(DDS_ACTIVITY_ENABLE);
    // A participant that cannot be enabled is not handed out but deleted, so null covers failed
    // creation and failed enabling alike.
    if (DDS_Entity_enable(DDS_DomainParticipant_as_entity(participant)) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, "DDS_DomainParticipantFactory_create_participant", DDS_LOG_AUTO_ENABLE_FAILURE);
        DDS_DomainParticipantFactory_delete_participant(self, participant);
        return nullptr;
    }
    return participant;
}

// Goes through the before hook, the legality check, the monitoring pause and the destruction. rc
// carries the first failure past the steps that are left, but the after hook still runs. The count
// falls only when the destruction succeeded.
DDS_ReturnCode_t DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory *self,
                                                                 DDS_DomainParticipant *participant) {
    // Tested before self, so deleting null succeeds even with a null factory.
    if (participant == nullptr) return DDS_RETCODE_OK;
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, kDeleteMethod, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    qolv::ActivityScope activity;
    activity.activity(DDS_ACTIVITY_DELETE_e, "DP");
    DDS_DomainParticipantFactoryEntityListener *hooks = &self->entity_listener;
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    void *token = nullptr;
    if (hooks->on_before_participant_delete != nullptr) {
        token =
            reinterpret_cast<BeforeDelete>(hooks->on_before_participant_delete)(participant, &rc, hooks->listener_data);
        // The hook refuses the deletion by writing any code other than OK to rc, and that code
        // becomes the return value.
        if (rc != DDS_RETCODE_OK) {
            DDSLog_exceptionTemplate(SUBMODULE, kDeleteMethod, ZUV_LOG_FAILED_TO_DELETE_TEMPLATE, "%s",
                                     "on_before_delete");
        }
    }
    if (rc == DDS_RETCODE_OK) {
        REDAWorker *worker = DDS_DomainParticipant_get_workerI(DDS_DomainParticipant_as_entity(participant));
        DDS_Entity *entity = DDS_DomainParticipant_as_entity(participant);
        // No collect walks the participant while it goes.
        const qolv::monitoring::DeletionScope deleting;
        if (!DDS_DomainParticipantGlobals_is_operation_legalI(DDS_DomainParticipantGlobals_get_instanceI(), nullptr,
                                                              participant, worker)) {
            DDSLog_warn(SUBMODULE, kDeleteMethod, DDS_LOG_ILLEGAL_OPERATION);
            DDSLog_exception(SUBMODULE, kDeleteMethod, ZUV_LOG_DESTRUCTION_FAILURE_s, "participant");
            rc = DDS_RETCODE_ILLEGAL_OPERATION;
        } else if (!pauseParticipantMonitoring(entity)) {
            DDSLog_exceptionTemplate(SUBMODULE, kDeleteMethod, ZUV_LOG_FAILED_TO_PROCESS_TEMPLATE, "%s",
                                     "Pausing monitoring resource");
            rc = DDS_RETCODE_ERROR;
        } else {
            // Read before the destruction, because the participant must not be touched afterwards,
            // while the log line and the removal of the monitoring resource still need these
            // values.
            const DDS_DomainId_t domainId = DDS_DomainParticipant_get_domain_id(participant);
            const DDS_Long index = DDS_DomainParticipant_get_participant_indexI(participant);
            const ZUV_MonitoringResourceHandle resource = DDS_Entity_get_monitoring_resource_handle(entity);
            rc = DDS_DomainParticipant_destroyI(participant, self);
            if (rc == DDS_RETCODE_OK) {
                ZUV_Monitoring_delete_resource(0, &resource);
                DDSLog_local(SUBMODULE, kDeleteMethod, DDS_LOG_DELETE_PARTICIPANT_dd, domainId, index);
                self->participant_count.fetch_sub(1);
            } else {
                DDSLog_exception(SUBMODULE, kDeleteMethod, ZUV_LOG_DESTRUCTION_FAILURE_s, "participant");
            }
        }
    }
    // Told of a refused or failed deletion as well, through rc. After a success the pointer no
    // longer names a live participant and can serve only to identify it.
    if (hooks->on_after_participant_delete != nullptr) {
        reinterpret_cast<AfterDelete>(hooks->on_after_participant_delete)(participant, rc, token, hooks->listener_data);
    }
    return rc;
}

// Takes the mutex itself. A participant that was never linked does no harm: the search ends
// without a match, and list and count stay as they were.
void DDS_DomainParticipantFactory_remove_participant_node(DDS_DomainParticipantFactory *self,
                                                          DDS_DomainParticipant *participant) {
    static const char *const METHOD_NAME = "DDS_DomainParticipantFactory_remove_participant_node";
    if (self == nullptr || participant == nullptr || !lockList(self, METHOD_NAME)) return;
    // The type registrations made for the participant go with it.
    const DDS_InstanceHandle_t handle = DDS_Entity_get_instance_handle(DDS_DomainParticipant_as_entity(participant));
    // Done before the search, so the registrations go whether or not the participant is in the
    // list.
    DDS_FactoryXmlPlugin_removeParticipantTypeInfosI(static_cast<DDS_FactoryXmlPlugin *>(self->factory_xml_plugin),
                                                     &handle);
    DDS_DomainParticipantFactoryParticipantList &list = self->participant_list;
    for (auto *node = list.head; node != nullptr; node = node->next) {
        if (node->participant != participant) continue;
        // A node without prev is the first, so the head moves instead. Removing B from B, A makes
        // A the head, and the line after sets A's prev to null.
        if (node->prev != nullptr) {
            node->prev->next = node->next;
        } else {
            list.head = node->next;
        }
        if (node->next != nullptr) node->next->prev = node->prev;
        // The loop must break after this, since its step would read the cleared next and end on
        // it.
        node->next = node->prev = nullptr;
        node->list = nullptr;
        --list.count;
        break;
    }
    unlockList(self, METHOD_NAME);
}

// Returns the newest participant of the domain that is not vendor-specific, or null. Null also
// stands for a bad argument or a mutex failure, which only the log tells apart. The mutex is given
// back before the return, so it does not protect the participant from deletion while the caller
// uses it.
DDS_DomainParticipant *DDS_DomainParticipantFactory_lookup_participant(DDS_DomainParticipantFactory *self,
                                                                       DDS_DomainId_t domain_id) {
    static const char *const METHOD_NAME = "DDS_DomainParticipantFactory_lookup_participant";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    qolv::ActivityScope activity;
    activity.activity(DDS_ACTIVITY_LOOKUP_e, "DP");
    if (!lockList(self, METHOD_NAME)) return nullptr;
    DDS_DomainParticipant *found = nullptr;
    for (auto *node = self->participant_list.head; node != nullptr && found == nullptr; node = node->next) {
        auto *p = static_cast<DDS_DomainParticipant *>(node->participant);
        if (node->domain_id == domain_id && !DDS_DomainParticipant_is_vendor_specificI(&p->entity)) found = p;
    }
    unlockList(self, METHOD_NAME);
    return found;
}

DDS_DomainParticipant *DDS_DomainParticipantFactory_lookup_participant_by_builtin_topic_key(
    DDS_DomainParticipantFactory *self, const DDS_BuiltinTopicKey_t *key) {
    static const char *const METHOD_NAME = "DDS_DomainParticipantFactory_lookup_participant_by_builtin_topic_key";
    if (self == nullptr || key == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "key");
        return nullptr;
    }
    qolv::ActivityScope activity;
    activity.activity(DDS_ACTIVITY_LOOKUP_e, "DP");
    if (!lockList(self, METHOD_NAME)) return nullptr;
    DDS_DomainParticipant *found = nullptr;
    for (auto *node = self->participant_list.head; node != nullptr && found == nullptr; node = node->next) {
        auto *p = static_cast<DDS_DomainParticipant *>(node->participant);
        // Compares raw bytes over the whole GUID, so the key must use the same layout, and its
        // entity part has to match too. A key of some other entity in the participant does not
        // match here.
        if (std::memcmp(p->guid, key->value, sizeof p->guid) == 0) found = p;
    }
    unlockList(self, METHOD_NAME);
    return found;
}

// Searches in two steps: first the participant that shares the key's leading three values, then
// the entity inside it.
DDS_Entity *DDS_DomainParticipantFactory_lookup_entity(DDS_DomainParticipantFactory *self,
                                                       const DDS_BuiltinTopicKey_t *key) {
    static const char *const METHOD_NAME = "DDS_DomainParticipantFactory_lookup_entity";
    if (self == nullptr || key == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "key");
        return nullptr;
    }
    constexpr DDS_UnsignedLong kParticipantEntityId = 0x1c1;
    // Changes a copy, because the second step needs the full key. A key {a, b, c, x} is looked up
    // as {a, b, c, 0x1c1} to find the participant, and then as {a, b, c, x} within it.
    DDS_BuiltinTopicKey_t participantKey = *key;
    participantKey.value[3] = kParticipantEntityId;
    DDS_DomainParticipant *participant =
        DDS_DomainParticipantFactory_lookup_participant_by_builtin_topic_key(self, &participantKey);
    if (participant == nullptr) return nullptr;
    // The key named the participant itself, so its own entity is the answer.
    if (key->value[3] == kParticipantEntityId) return &participant->entity;
    return DDS_DomainParticipant_lookup_entityI(participant, key);
}

// Stores pointers newest first under a single hold of the mutex, so the list cannot change halfway
// through.
DDS_ReturnCode_t DDS_DomainParticipantFactory_get_participants(DDS_DomainParticipantFactory *self,
                                                               DDS_DomainParticipantSeq *participants) {
    static const char *const METHOD_NAME = "DDS_DomainParticipantFactory_get_participants";
    if (self == nullptr || participants == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "participants");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    qolv::ActivityScope activity;
    activity.activity(DDS_ACTIVITY_LOOKUP_e, "DP");
    if (DDS_DomainParticipantFactory_lockI(self) != 0) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "lock factory");
        return DDS_RETCODE_ERROR;
    }
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    const DDS_Long count = self->participant_list.count;
    // Only a sequence that owns its buffer is grown; a loaned one keeps its size and takes what
    // fits. A failed growth sets rc but does not stop the filling.
    if (DDS_DomainParticipantSeq_has_ownership(participants) &&
        DDS_DomainParticipantSeq_get_maximum(participants) < count &&
        !DDS_DomainParticipantSeq_set_maximum(participants, count)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_SET_FAILURE_s, "maximum");
        rc = DDS_RETCODE_OUT_OF_RESOURCES;
    }
    const DDS_Long maximum = DDS_DomainParticipantSeq_get_maximum(participants);
    DDS_Long length = 0;
    // Reset first, so that entries from an earlier use are not counted when the loop stops early.
    DDS_DomainParticipantSeq_set_length(participants, 0);
    for (auto *node = self->participant_list.head; node != nullptr; node = node->next) {
        // With three participants and a loaned buffer for two, two pointers are stored and the
        // third pass ends here: length stays 2 and the caller gets OUT_OF_RESOURCES with a partial
        // list.
        if (length >= maximum) {
            DDSLog_warn(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "sequence out of space");
            rc = DDS_RETCODE_OUT_OF_RESOURCES;
            break;
        }
        // The length is raised first so that the new slot lies inside the sequence when its
        // reference is taken.
        DDS_DomainParticipantSeq_set_length(participants, length + 1);
        *DDS_DomainParticipantSeq_get_reference(participants, length) =
            static_cast<DDS_DomainParticipant *>(node->participant);
        ++length;
    }
    DDS_DomainParticipantFactory_unlockI(self);
    return rc;
}

// Reports the list's count and not the atomic participant_count, which already includes a
// participant still being registered. A null factory or a mutex failure gives 0 as well, so 0
// alone does not prove that there are none.
DDS_Long DDS_DomainParticipantFactory_get_participant_count(DDS_DomainParticipantFactory *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_DomainParticipantFactory_get_participant_count", DDS_LOG_BAD_PARAMETER_s,
                         "self");
        return 0;
    }
    if (DDS_DomainParticipantFactory_lockI(self) != 0) return 0;
    const DDS_Long count = self->participant_list.count;
    DDS_DomainParticipantFactory_unlockI(self);
    return count;
}

}  // extern "C"
