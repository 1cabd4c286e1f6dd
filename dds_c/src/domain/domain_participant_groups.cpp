// A participant's publishers and subscribers: creation (with the factory's
// entity-listener hooks), deletion, listing, the lock over all of them,
// and the implicit publisher and subscriber bookkeeping.  Publishers and
// subscribers are twins: one template road serves both.
#include "domain/domain_participant_groups.h"

#include <vector>

#include "domain/domain_participant_impl.h"
#include "domain/domain_participant_parts.h"
#include "infrastructure/activity_scope.h"
#include "infrastructure/noop_listeners.h"
#include "infrastructure/sequence_impl.h"
#include "monitoring/monitoring_collect.h"
#include "publication/publisher_impl.h"
#include "qolvcore/pres_group.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"
#include "subscription/subscriber_impl.h"

namespace {
// The sequences store bare pointers, so a listing hands out the participant's own entities rather
// than copies; typeName supplies the element's name as text.
struct DDS_PublisherPtr_ElementTraits : qolv::seq::PlainTraits<DDS_PublisherPtr> {
    static constexpr const char *typeName = "DDS_Publisher*";
};
struct DDS_SubscriberPtr_ElementTraits : qolv::seq::PlainTraits<DDS_SubscriberPtr> {
    static constexpr const char *typeName = "DDS_Subscriber*";
};
}  // namespace

DDS_SEQUENCE_DEFINE(DDS_PublisherSeq, DDS_PublisherPtr_ElementTraits)
DDS_SEQUENCE_DEFINE(DDS_SubscriberSeq, DDS_SubscriberPtr_ElementTraits)

#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

using Listener = DDS_DomainParticipantFactoryEntityListener;
using HookSlot = DDS_DomainParticipantFactoryEntityListener_HookFunction Listener::*;
using MonitoringSlot = DDS_MonitoringListener_EntityCallback DDS_MonitoringListener::*;

// The participant's monitoring listener while it has one.
const DDS_MonitoringListener *monitoringOf(DDS_DomainParticipant *p) {
    // The pointer leads into the participant itself, so it is good only as long as the participant
    // lives. Null means no monitoring listener is set, and the create roads below pass that null
    // straight on.
    return p->monitoring_listener_set ? &p->monitoring_listener : nullptr;
}

// Calls one monitoring callback, chosen by member pointer. A participant without a monitoring
// listener, or a listener that leaves this slot null, makes the call a no-op, so callers need no
// check of their own.
void tellMonitoring(DDS_DomainParticipant *p, MonitoringSlot slot, void *entity) {
    const DDS_MonitoringListener *monitoring = monitoringOf(p);
    if (monitoring != nullptr && monitoring->*slot != nullptr) (monitoring->*slot)(entity, monitoring->listener_data);
}

// What differs between the publisher and the subscriber roads.
struct PublisherKind {
    using Entity = DDS_Publisher;
    using Qos = DDS_PublisherQos;
    using EntityListener = DDS_PublisherListener;
    using Seq = DDS_PublisherSeq;
    using BeforeCreate = DDS_PublisherOnBeforeCreateHook;
    using AfterCreate = DDS_PublisherOnAfterCreateHook;
    using BeforeDelete = DDS_PublisherOnBeforeDeleteHook;
    using AfterDelete = DDS_PublisherOnAfterDeleteHook;
    static constexpr const char *kTag = "Pu";
    static constexpr const char *kWord = "publisher";
    static constexpr const char *kSequenceWord = "publishers";
    // The %d receives the return code of DDS_Entity_enable, passed by create<K>.
    static constexpr const char *kEnableFailure = "Publisher with error code %d";
    // The permission warning in deleteGroup is logged under this name instead of the public delete
    // method's, so one refused delete can log under two method names.
    static constexpr const char *kPermissionMethod = "DDS_DomainParticipant_get_delete_publisher_permissionI";
    // Chooses which check deleteGroup makes first, and so which code a caller sees when both would
    // fail. The twins differ here: false tests permission before ownership, true tests ownership
    // before permission.
    static constexpr bool kOwnershipFirst = false;
    // The core knows a publisher as a writer group and a subscriber as a reader group; the count
    // and the enumeration in list<K> both use this kind, so they must agree.
    static constexpr uint8_t kCoreKind = PRES_ENTITY_KIND_WRITER_GROUP;
    static constexpr HookSlot kBeforeCreate = &Listener::on_before_publisher_create;
    static constexpr HookSlot kAfterCreate = &Listener::on_after_publisher_create;
    static constexpr HookSlot kBeforeDelete = &Listener::on_before_publisher_delete;
    static constexpr HookSlot kAfterDelete = &Listener::on_after_publisher_delete;
    // Recognized by address, not by content: createDisabled compares the caller's pointer with
    // this one and then substitutes the participant's default.
    static const Qos *sentinel() { return &DDS_PUBLISHER_QOS_DEFAULT; }
    static DDS_ReturnCode_t participantDefault(DDS_DomainParticipant *p, Qos *out) {
        return DDS_DomainParticipant_get_default_publisher_qos(p, out);
    }
    // Seeds the listener copy a before-create hook may edit, so the hook has a full listener to
    // work on even when the caller passed null.
    static const EntityListener &noop() { return qolv::kNoopPublisherListener; }
    static const ZUVLogMessageTemplate *deleted() { return DDS_LOG_DELETE_PUBLISHER; }
    static const ZUVLogMessageTemplate *listing() { return DDS_ACTIVITY_GET_PUBLISHERS; }
    static DDS_ReturnCode_t initialize(Qos *q) { return DDS_PublisherQos_initialize(q); }
    static DDS_ReturnCode_t finalize(Qos *q) { return DDS_PublisherQos_finalize(q); }
    static DDS_ReturnCode_t copy(Qos *out, const Qos *in) { return DDS_PublisherQos_copy(out, in); }
    static bool consistent(const Qos *q, DDS_DomainParticipant *p) { return DDS_PublisherQos_is_consistentI(q, p); }
    // Refuses a QoS that leaves asynchronous batching enabled with a blocking kind other than
    // DDS_SEMAPHORE_BLOCKING_KIND. When disable_asynchronous_batch is set, the blocking kind is
    // not looked at. It logs its own reason, so the caller only returns.
    static bool supported(const Qos *q, const char *method) {
        if (!q->asynchronous_publisher.disable_asynchronous_batch &&
            q->asynchronous_publisher.asynchronous_batch_blocking_kind != DDS_SEMAPHORE_BLOCKING_KIND) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_UNSUPPORTED_s, "batch blocking kind");
            return false;
        }
        return true;
    }
    static bool listenerFits(const EntityListener *l, DDS_StatusMask mask) {
        return DDS_Publisher_check_listener_maskI(l, mask, DDS_BOOLEAN_TRUE);
    }
    static constexpr MonitoringSlot kCreateAfter = &DDS_MonitoringListener::publisher_create_after;
    static constexpr MonitoringSlot kDeleteBefore = &DDS_MonitoringListener::publisher_delete_before;
    // The twins differ in the argument after the QoS: a publisher passes a fixed false, while a
    // subscriber passes its QoS's vendor_specific_entity.
    static Entity *create(DDS_Boolean *needsEnable, DDS_DomainParticipant *p, const Qos *q, const EntityListener *l,
                          DDS_StatusMask mask, REDAWorker *worker) {
        return DDS_Publisher_createI(needsEnable, p, q, DDS_BOOLEAN_FALSE, l, mask, 0, monitoringOf(p), worker);
    }
    static DDS_ReturnCode_t destroy(Entity *e) { return DDS_Publisher_destroyI(e); }
    static DDS_Entity *entity(Entity *e) { return &e->as_entity; }
    static bool initialized(Entity *e) { return DDS_Publisher_isInitialized(e) != 0; }
    // Returns a reference to the participant's field, so deleteGroup can both compare it with the
    // entity and clear it through the same function.
    static Entity *&implicit(DDS_DomainParticipant *p) { return p->implicit_publisher; }
    // Goes through the public delete function, so a rollback in create<K> runs the same hooks,
    // checks and monitoring calls as a delete the application asks for.
    static DDS_ReturnCode_t deleteEntity(DDS_DomainParticipant *p, Entity *e) {
        return DDS_DomainParticipant_delete_publisher(p, e);
    }
    static bool ownedSeq(const Seq *s) { return DDS_PublisherSeq_has_ownership(s) != 0; }
    static DDS_Long maximum(const Seq *s) { return DDS_PublisherSeq_get_maximum(s); }
    static bool setMaximum(Seq *s, DDS_Long m) { return DDS_PublisherSeq_set_maximum(s, m) != 0; }
    static bool setLength(Seq *s, DDS_Long n) { return DDS_PublisherSeq_set_length(s, n) != 0; }
    static Entity **at(Seq *s, DDS_Long i) { return DDS_PublisherSeq_get_reference(s, i); }
};

// The templates below reach these members by name, so a member they use has to exist in both kinds
// with matching meaning. Beyond names and types, the subscriber differs in checking ownership
// first, in having no unsupported QoS combination, and in taking a creation argument from its QoS.
struct SubscriberKind {
    using Entity = DDS_Subscriber;
    using Qos = DDS_SubscriberQos;
    using EntityListener = DDS_SubscriberListener;
    using Seq = DDS_SubscriberSeq;
    using BeforeCreate = DDS_SubscriberOnBeforeCreateHook;
    using AfterCreate = DDS_SubscriberOnAfterCreateHook;
    using BeforeDelete = DDS_SubscriberOnBeforeDeleteHook;
    using AfterDelete = DDS_SubscriberOnAfterDeleteHook;
    static constexpr const char *kTag = "Su";
    static constexpr const char *kWord = "subscriber";
    static constexpr const char *kSequenceWord = "subscribers";
    static constexpr const char *kEnableFailure = "Subscriber with error code %d";
    static constexpr const char *kPermissionMethod = "DDS_DomainParticipant_get_delete_subscriber_permissionI";
    static constexpr bool kOwnershipFirst = true;
    static constexpr uint8_t kCoreKind = PRES_ENTITY_KIND_READER_GROUP;
    static constexpr HookSlot kBeforeCreate = &Listener::on_before_subscriber_create;
    static constexpr HookSlot kAfterCreate = &Listener::on_after_subscriber_create;
    static constexpr HookSlot kBeforeDelete = &Listener::on_before_subscriber_delete;
    static constexpr HookSlot kAfterDelete = &Listener::on_after_subscriber_delete;
    static const Qos *sentinel() { return &DDS_SUBSCRIBER_QOS_DEFAULT; }
    static DDS_ReturnCode_t participantDefault(DDS_DomainParticipant *p, Qos *out) {
        return DDS_DomainParticipant_get_default_subscriber_qos(p, out);
    }
    static const EntityListener &noop() { return qolv::kNoopSubscriberListener; }
    static const ZUVLogMessageTemplate *deleted() { return DDS_LOG_DELETE_SUBSCRIBER; }
    static const ZUVLogMessageTemplate *listing() { return DDS_ACTIVITY_GET_SUBSCRIBERS; }
    static DDS_ReturnCode_t initialize(Qos *q) { return DDS_SubscriberQos_initialize(q); }
    static DDS_ReturnCode_t finalize(Qos *q) { return DDS_SubscriberQos_finalize(q); }
    static DDS_ReturnCode_t copy(Qos *out, const Qos *in) { return DDS_SubscriberQos_copy(out, in); }
    static bool consistent(const Qos *q, DDS_DomainParticipant *p) { return DDS_SubscriberQos_is_consistentI(q, p); }
    // Subscribers have no combination to refuse here; the function exists so that createDisabled
    // can call it for either kind.
    static bool supported(const Qos *, const char *) { return true; }
    static bool listenerFits(const EntityListener *l, DDS_StatusMask mask) {
        return DDS_Subscriber_check_listener_maskI(l, mask, DDS_BOOLEAN_TRUE);
    }
    static constexpr MonitoringSlot kCreateAfter = &DDS_MonitoringListener::subscriber_create_after;
    static constexpr MonitoringSlot kDeleteBefore = &DDS_MonitoringListener::subscriber_delete_before;
    static Entity *create(DDS_Boolean *needsEnable, DDS_DomainParticipant *p, const Qos *q, const EntityListener *l,
                          DDS_StatusMask mask, REDAWorker *worker) {
        return DDS_Subscriber_createI(needsEnable, p, q, q->protocol.vendor_specific_entity, l, mask, 0,
                                      monitoringOf(p), worker);
    }
    static DDS_ReturnCode_t destroy(Entity *e) { return DDS_Subscriber_destroyI(e); }
    static DDS_Entity *entity(Entity *e) { return &e->as_entity; }
    static bool initialized(Entity *e) { return DDS_Subscriber_isInitialized(e) != 0; }
    static Entity *&implicit(DDS_DomainParticipant *p) { return p->implicit_subscriber; }
    static DDS_ReturnCode_t deleteEntity(DDS_DomainParticipant *p, Entity *e) {
        return DDS_DomainParticipant_delete_subscriber(p, e);
    }
    static bool ownedSeq(const Seq *s) { return DDS_SubscriberSeq_has_ownership(s) != 0; }
    static DDS_Long maximum(const Seq *s) { return DDS_SubscriberSeq_get_maximum(s); }
    static bool setMaximum(Seq *s, DDS_Long m) { return DDS_SubscriberSeq_set_maximum(s, m) != 0; }
    static bool setLength(Seq *s, DDS_Long n) { return DDS_SubscriberSeq_set_length(s, n) != 0; }
    static Entity **at(Seq *s, DDS_Long i) { return DDS_SubscriberSeq_get_reference(s, i); }
};

// The factory listener stores its hooks under one generic function type, and this casts a slot
// back to the typed form it must be called through. Hook and slot have to belong together: the
// compiler cannot notice BeforeCreate paired with kAfterCreate. A null listener and an empty slot
// both give null.
template <typename Hook>
Hook hookOf(Listener *listener, HookSlot slot) {
    return listener != nullptr ? reinterpret_cast<Hook>(listener->*slot) : nullptr;
}

// Asks whether the calling worker may operate on the participant now. Creation and listing pass
// null for both the entity and the area; deletion passes the entity that is going and its
// exclusive area.
bool legal(DDS_DomainParticipant *self, void *entityBeingDeleted, REDAExclusiveArea *area, REDAWorker *worker) {
    return DDS_DomainParticipant_is_operation_legalI(&self->entity, area, DDS_BOOLEAN_TRUE, entityBeingDeleted,
                                                     worker) != 0;
}

// A QoS record initialized for its scope.
template <typename K>
struct LocalQos {
    typename K::Qos value;
    LocalQos() { K::initialize(&value); }
    ~LocalQos() { K::finalize(&value); }
    LocalQos(const LocalQos &) = delete;
    LocalQos &operator=(const LocalQos &) = delete;
};

// Creates the entity without enabling it. The order is: check the arguments, resolve the default
// QoS, check the QoS, check legality, run the before-hook, create, run the after-hook, tell
// monitoring. A failure before the hooks returns null without calling either of them.
template <typename K>
typename K::Entity *createDisabled(DDS_DomainParticipant *self, DDS_Boolean *needsEnable, const typename K::Qos *qos,
                                   const typename K::EntityListener *listener, DDS_StatusMask mask,
                                   const char *method) {
    // Cleared before any check, so a caller that passed a flag reads false after an early failure.
    // The pointer itself may be null.
    if (needsEnable != nullptr) *needsEnable = DDS_BOOLEAN_FALSE;
    if (self == nullptr || qos == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "qos");
        return nullptr;
    }
    if (!K::listenerFits(listener, mask)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "listener (mask mismatch)");
        return nullptr;
    }
    // Both records live to the end of the function because effective may point into either of
    // them; moving one into an inner block would leave it dangling before the create call.
    LocalQos<K> resolved;
    LocalQos<K> hooked;
    const typename K::Qos *effective = qos;
    // Pointer identity decides. A caller's own copy of the default QoS constant has another
    // address and is taken literally, not replaced by the participant's default.
    if (qos == K::sentinel()) {
        if (K::participantDefault(self, &resolved.value) != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "default QoS");
            return nullptr;
        }
        effective = &resolved.value;
    }
    if (!K::consistent(effective, self)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_INCONSISTENT_QOS);
        return nullptr;
    }
    // No log here, since supported() has already reported what it refuses.
    if (!K::supported(effective, method)) return nullptr;
    REDAWorker *worker = qolv::participant::workerOf(self);
    qolv::CategoryScope category(qolv::kLogCategoryLifecycle);
    if (!legal(self, nullptr, nullptr, worker)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_ILLEGAL_OPERATION);
        return nullptr;
    }
    Listener *hooks = qolv::participant::entityListenerOf(self);
    typename K::EntityListener listenerCopy = K::noop();
    const typename K::EntityListener *used = listener;
    // Held in a local because the before-hook may rewrite it; without a hook the caller's mask is
    // used as it came.
    DDS_StatusMask usedMask = mask;
    DDS_Long veto = 0;
    void *cookie = nullptr;
    // The hook works on copies, so the caller's const QoS and listener stay untouched while its
    // edits still reach the new entity. Once a hook exists the copies are used even if it changed
    // nothing, so a null listener becomes a copy of the no-op listener.
    if (auto before = hookOf<typename K::BeforeCreate>(hooks, K::kBeforeCreate); before != nullptr) {
        if (listener != nullptr) listenerCopy = *listener;
        if (K::copy(&hooked.value, effective) != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_COPY_FAILURE_s, "qos");
            return nullptr;
        }
        // The hook may change the QoS, the listener, the mask and the veto word. What it returns
        // is kept only to be handed to the after-hook.
        cookie = before(self, &hooked.value, &listenerCopy, &usedMask, &veto, hooks->listener_data);
        effective = &hooked.value;
        used = &listenerCopy;
    }
    typename K::Entity *entity = nullptr;
    // Any non-zero veto skips creation. If the hook leaves 5, entity stays null, the after-hook
    // receives null and 5, and the function logs a creation failure and returns null.
    if (veto == 0) entity = K::create(needsEnable, self, effective, used, usedMask, worker);
    // Runs on success, failure and veto alike, so whatever the before-hook set up can be released
    // through the cookie. If only an after-hook is installed, it gets a null cookie and a veto of
    // 0.
    if (auto after = hookOf<typename K::AfterCreate>(hooks, K::kAfterCreate); after != nullptr) {
        after(entity, veto, cookie, hooks->listener_data);
    }
    if (entity == nullptr) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_CREATION_FAILURE_s, K::kWord);
        return nullptr;
    }
    // Reached only for an entity that exists, and before create<K> enables it, so the callback
    // sees an entity this road has not yet enabled.
    tellMonitoring(self, K::kCreateAfter, entity);
    return entity;
}

// Creates the entity disabled and then enables it if the creation asked for that. The caller gets
// either a usable entity or null; one that fails to enable is deleted again here.
template <typename K>
typename K::Entity *create(DDS_DomainParticipant *self, const typename K::Qos *qos,
                           const typename K::EntityListener *listener, DDS_StatusMask mask, const char *method) {
    qolv::ActivityScope scope;
    // A null self is not rejected here: createDisabled reports it. The test only keeps self->name
    // from being read through null.
    if (self != nullptr) scope.entity(self, "DP", self->name);
    scope.activity(DDS_ACTIVITY_CREATE_e, K::kTag);
    DDS_Boolean needsEnable = DDS_BOOLEAN_FALSE;
    typename K::Entity *entity = createDisabled<K>(self, &needsEnable, qos, listener, mask, method);
    // A false flag is not a failure: the entity goes back to the caller as created, without an
    // enable call.
    if (entity == nullptr || !needsEnable) return entity;
    const DDS_ReturnCode_t rc = DDS_Entity_enable(K::entity(entity));
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_ENABLE_TEMPLATE, K::kEnableFailure, rc);
        // Hooks and monitoring have already been told of the creation, so the rollback takes the
        // full delete road and they hear of the removal too.
        K::deleteEntity(self, entity);
        return nullptr;
    }
    return entity;
}

// Deletes one group between its two hooks. After the argument checks there is a single way out, so
// the after-hook learns the result whether the hook, a check, monitoring or the destruction
// decided it.
template <typename K>
DDS_ReturnCode_t deleteGroup(DDS_DomainParticipant *self, typename K::Entity *entity, const char *method) {
    if (self == nullptr || entity == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : K::kWord);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    qolv::ActivityScope scope;
    scope.entity(self, "DP", self->name);
    scope.activity(DDS_ACTIVITY_DELETE_e, K::kTag);
    // Noted before the hook and the destruction run, while the participant's field still tells; it
    // is used only after the destruction has succeeded.
    const bool wasImplicit = K::implicit(self) == entity;
    Listener *hooks = qolv::participant::entityListenerOf(self);
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    void *cookie = nullptr;
    if (auto before = hookOf<typename K::BeforeDelete>(hooks, K::kBeforeDelete); before != nullptr) {
        // The hook can stop the deletion by leaving something other than OK in result. That code
        // is then returned to the caller as it is, and the entity is not touched.
        cookie = before(self, entity, &result, hooks->listener_data);
    }
    if (result == DDS_RETCODE_OK) {
        DDS_Entity *base = K::entity(entity);
        REDAWorker *worker = qolv::participant::workerOf(self);
        // An entity belongs to this participant when its back pointer is this participant's own
        // entity base; a group of another participant fails the test.
        const bool owned = base->participant == &self->entity;
        auto permitted = [&]() {
            if (!legal(self, base, base->exclusive_area, worker)) {
                DDSLog_warn(SUBMODULE, K::kPermissionMethod, DDS_LOG_ILLEGAL_OPERATION);
                return DDS_RETCODE_ILLEGAL_OPERATION;
            }
            return DDS_RETCODE_OK;
        };
        // Take a group of another participant, deleted from a place where the operation is
        // illegal: a subscriber gives PRECONDITION_NOT_MET without asking permission, a publisher
        // gives ILLEGAL_OPERATION. With only one of the two faults, both kinds return the same
        // code.
        if (K::kOwnershipFirst) {
            result = owned ? permitted() : DDS_RETCODE_PRECONDITION_NOT_MET;
        } else {
            result = permitted();
            if (result == DDS_RETCODE_OK && !owned) result = DDS_RETCODE_PRECONDITION_NOT_MET;
        }
        if (result != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, method, ZUV_LOG_DESTRUCTION_FAILURE_s, K::kWord);
        } else {
            // Comes before any teardown so that the callback can still look at the live entity.
            tellMonitoring(self, K::kDeleteBefore, entity);
            // No collect walks the entity while it goes.
            const qolv::monitoring::DeletionScope deleting;
            // While the monitoring library still reads its metrics the
            // entity stays: deleting it would pull it from under the reader.
            const ZUV_MonitoringResourceHandle handle = DDS_Entity_get_monitoring_resource_handle(base);
            if (!ZUV_Monitoring_pause_resource_metrics(0, &handle)) {
                DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_PROCESS_TEMPLATE, "%s",
                                         "Pausing monitoring resource");
                result = DDS_RETCODE_ERROR;
            } else {
                result = K::destroy(entity);
                // The handle was read before the destruction, as the entity can no longer be asked
                // for it now. The resource is removed only after a successful destroy, so a
                // refused one does not lose its monitoring record.
                if (result == DDS_RETCODE_OK) ZUV_Monitoring_delete_resource(0, &handle);
            }
            if (result != DDS_RETCODE_OK) {
                DDSLog_exception(SUBMODULE, method, ZUV_LOG_DESTRUCTION_FAILURE_s, K::kWord);
            } else {
                DDSLog_local(SUBMODULE, method, K::deleted());
                // Drops the participant's record of its implicit group, which would otherwise keep
                // pointing at the destroyed entity. After a failed delete the entity still exists
                // and the record stays.
                if (wasImplicit) K::implicit(self) = nullptr;
            }
        }
    }
    if (auto after = hookOf<typename K::AfterDelete>(hooks, K::kAfterDelete); after != nullptr) {
        // After an OK result the entity has already been destroyed, so the hook may use the
        // pointer to tell which one it was but must not look into it.
        after(self, entity, result, cookie, hooks->listener_data);
    }
    return result;
}

// Holds the lock over all groups for its scope.
class GroupsLock {
public:
    explicit GroupsLock(DDS_DomainParticipant *self) : self_(self) {
        // A constructor cannot return the failure, so it is kept in locked_; the user has to ask
        // locked() before relying on the lock.
        locked_ = DDS_DomainParticipant_lock_all_groupsI(self) == DDS_RETCODE_OK;
    }
    ~GroupsLock() {
        // Only a lock that was really taken is given back.
        if (locked_) DDS_DomainParticipant_unlock_all_groupsI(self_);
    }
    // A copy would unlock a second time when it is destroyed.
    GroupsLock(const GroupsLock &) = delete;
    GroupsLock &operator=(const GroupsLock &) = delete;
    bool locked() const { return locked_; }

private:
    DDS_DomainParticipant *self_;
    bool locked_;
};

// Fills the sequence with the application's own groups of one kind. The checks before the lock
// leave the sequence as it was; a failure inside the loop leaves it holding the entities stored so
// far.
template <typename K>
DDS_ReturnCode_t list(DDS_DomainParticipant *self, typename K::Seq *sequence, const char *method) {
    if (self == nullptr || sequence == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : K::kSequenceWord);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    REDAWorker *worker = qolv::participant::workerOf(self);
    if (worker == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "worker");
        return DDS_RETCODE_ERROR;
    }
    qolv::ActivityScope scope;
    scope.entity(self, "DP", self->name);
    scope.activity(K::listing());
    PRESParticipant *core = DDS_DomainParticipant_get_presentation_participantI(self);
    if (core == nullptr || self->service.service == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "service");
        return DDS_RETCODE_ERROR;
    }
    if (!legal(self, nullptr, nullptr, worker)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    // Held until return, so that the user count, the two enumeration calls and the walk see the
    // same groups. Every return below releases it through the destructor.
    GroupsLock lock(self);
    if (!lock.locked()) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "lock");
        return DDS_RETCODE_ERROR;
    }
    const DDS_Long users = PRESPsService_getUserGroupCount(self->service.service, K::kCoreKind);
    // Only a sequence that owns its memory is grown: with a maximum of 4 and 6 user groups it goes
    // to 6, while a maximum of 10 stays. A sequence without ownership keeps its maximum and may
    // run out of room in the loop.
    if (K::ownedSeq(sequence) && K::maximum(sequence) < users && !K::setMaximum(sequence, users)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_SET_FAILURE_s, "maximum");
        return DDS_RETCODE_ERROR;
    }
    // The first call, with no array, only gives the count to size the vector; the second fills it
    // and trims it to the number returned. The vector is needed because the core returns all
    // groups of the kind, not just those the application should see.
    std::vector<PRESGroup *> groups(size_t(PRESParticipant_getGroups(core, K::kCoreKind, nullptr, 0, worker)));
    groups.resize(
        size_t(PRESParticipant_getGroups(core, K::kCoreKind, groups.data(), DDS_Long(groups.size()), worker)));
    K::setLength(sequence, 0);
    // Read after the possible growth above, so the loop is bounded by the new maximum.
    const DDS_Long maximum = K::maximum(sequence);
    DDS_Long length = 0;
    for (PRESGroup *group : groups) {
        auto *entity = static_cast<typename K::Entity *>(PRESGroup_getUserObject(group));
        if (entity == nullptr) {
            DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s", "Userdata");
            return DDS_RETCODE_ERROR;
        }
        // Groups still being created, and the built-in ones, are not the
        // application's.
        if (!K::initialized(entity) || !DDS_Entity_is_user(K::entity(entity))) continue;
        // Tested before storing, and only for groups that passed the filter. An owned sequence was
        // sized for the user count, so reaching this means the two counts disagree: an error. In a
        // borrowed one it is simply full: with a maximum of 2 and three publishers, two are stored
        // and the third gives OUT_OF_RESOURCES.
        if (length >= maximum) {
            if (K::ownedSeq(sequence)) {
                DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "length inconsistent with max_length");
                return DDS_RETCODE_ERROR;
            }
            DDSLog_warn(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "sequence out of space");
            return DDS_RETCODE_OUT_OF_RESOURCES;
        }
        // The length grows first so that the index handed to at() lies inside the sequence. It
        // also keeps the length equal to the entries written if the loop returns early.
        K::setLength(sequence, length + 1);
        *K::at(sequence, length) = entity;
        ++length;
    }
    return DDS_RETCODE_OK;
}

}  // namespace

extern "C" {

// ---- Publishers ---------------------------------------------------------------------------

DDS_Publisher *DDS_DomainParticipant_create_publisher_disabledI(DDS_DomainParticipant *self, DDS_Boolean *needs_enable,
                                                                const DDS_PublisherQos *qos,
                                                                const DDS_PublisherListener *listener,
                                                                DDS_StatusMask mask) {
    // Leaves enabling to the caller, who learns through needs_enable whether it is wanted; the
    // flag pointer may be null.
    return createDisabled<PublisherKind>(self, needs_enable, qos, listener, mask,
                                         "DDS_DomainParticipant_create_publisher_disabledI");
}

DDS_Publisher *DDS_DomainParticipant_create_publisher(DDS_DomainParticipant *self, const DDS_PublisherQos *qos,
                                                      const DDS_PublisherListener *listener, DDS_StatusMask mask) {
    return create<PublisherKind>(self, qos, listener, mask, "DDS_DomainParticipant_create_publisher");
}

// Also the rollback road of the create function above when enabling fails, so a change here
// affects creation as well.
DDS_ReturnCode_t DDS_DomainParticipant_delete_publisher(DDS_DomainParticipant *self, DDS_Publisher *publisher) {
    return deleteGroup<PublisherKind>(self, publisher, "DDS_DomainParticipant_delete_publisher");
}

// The entries are pointers to live publishers and the lock is released on return, so nothing here
// keeps a listed publisher from being deleted afterwards.
DDS_ReturnCode_t DDS_DomainParticipant_get_publishers(DDS_DomainParticipant *self, DDS_PublisherSeq *publishers) {
    return list<PublisherKind>(self, publishers, "DDS_DomainParticipant_get_publishers");
}

// ---- Subscribers ---------------------------------------------------------------------------

DDS_Subscriber *DDS_DomainParticipant_create_subscriber_disabledI(DDS_DomainParticipant *self,
                                                                  DDS_Boolean *needs_enable,
                                                                  const DDS_SubscriberQos *qos,
                                                                  const DDS_SubscriberListener *listener,
                                                                  DDS_StatusMask mask) {
    // Follows the publisher's road with the subscriber's kind; enabling is again left to the
    // caller.
    return createDisabled<SubscriberKind>(self, needs_enable, qos, listener, mask,
                                          "DDS_DomainParticipant_create_subscriber_disabledI");
}

DDS_Subscriber *DDS_DomainParticipant_create_subscriber(DDS_DomainParticipant *self, const DDS_SubscriberQos *qos,
                                                        const DDS_SubscriberListener *listener, DDS_StatusMask mask) {
    return create<SubscriberKind>(self, qos, listener, mask, "DDS_DomainParticipant_create_subscriber");
}

// Unlike the publisher's delete, a subscriber of another participant is turned away before
// permission is asked.
DDS_ReturnCode_t DDS_DomainParticipant_delete_subscriber(DDS_DomainParticipant *self, DDS_Subscriber *subscriber) {
    return deleteGroup<SubscriberKind>(self, subscriber, "DDS_DomainParticipant_delete_subscriber");
}

// Fills an owned sequence by growing it and a borrowed one up to its maximum, just as for
// publishers.
DDS_ReturnCode_t DDS_DomainParticipant_get_subscribers(DDS_DomainParticipant *self, DDS_SubscriberSeq *subscribers) {
    return list<SubscriberKind>(self, subscribers, "DDS_DomainParticipant_get_subscribers");
}

// ---- Both ----------------------------------------------------------------------------------

DDS_Boolean DDS_DomainParticipant_is_implicit_publisherI(DDS_DomainParticipant *self, DDS_Publisher *publisher) {
    // The null test on the publisher matters: without it, null would match a participant that has
    // no implicit publisher and the answer would be true.
    return self != nullptr && publisher != nullptr && self->implicit_publisher == publisher ? DDS_BOOLEAN_TRUE
                                                                                            : DDS_BOOLEAN_FALSE;
}

// Null is ruled out first for the same reason as with the publisher.
DDS_Boolean DDS_DomainParticipant_is_implicit_subscriberI(DDS_DomainParticipant *self, DDS_Subscriber *subscriber) {
    return self != nullptr && subscriber != nullptr && self->implicit_subscriber == subscriber ? DDS_BOOLEAN_TRUE
                                                                                               : DDS_BOOLEAN_FALSE;
}

// Only forgets the record; the publisher itself is neither deleted nor disabled. A null
// participant is ignored.
void DDS_DomainParticipant_set_implicit_publisher_nullI(DDS_DomainParticipant *self) {
    if (self != nullptr) self->implicit_publisher = nullptr;
}

// Forgets the record without deleting the subscriber; a null participant is ignored.
void DDS_DomainParticipant_set_implicit_subscriber_nullI(DDS_DomainParticipant *self) {
    if (self != nullptr) self->implicit_subscriber = nullptr;
}

// Only an OK result means the lock is held and needs a matching unlock; after any other code there
// is nothing to give back. GroupsLock keeps this pairing for a scope.
DDS_ReturnCode_t DDS_DomainParticipant_lock_all_groupsI(DDS_DomainParticipant *self) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_lock_all_groupsI";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    int reason = ZUV_RESULT_OK;
    if (!PRESParticipant_lockAllGroups(DDS_DomainParticipant_get_presentation_participantI(self), &reason,
                                       qolv::participant::workerOf(self))) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "lock");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// For a caller whose lock call returned OK. It looks up the core participant and the worker again,
// so the caller has nothing to carry over from the lock but the participant.
DDS_ReturnCode_t DDS_DomainParticipant_unlock_all_groupsI(DDS_DomainParticipant *self) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_unlock_all_groupsI";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    int reason = ZUV_RESULT_OK;
    if (!PRESParticipant_unlockAllGroups(DDS_DomainParticipant_get_presentation_participantI(self), &reason,
                                         qolv::participant::workerOf(self))) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "unlock");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// Zero can mean no groups or an error, and only the log tells them apart. The function does not
// take the lock over all groups, so a caller that needs the number to stay true must hold that
// lock itself.
DDS_Long DDS_DomainParticipant_get_user_group_countI(DDS_DomainParticipant *self, DDS_Long group_kind) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_get_user_group_countI";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self");
        return 0;
    }
    // Checked strictly because the choice below treats whatever is not 0 as subscribers; without
    // this test a kind of 2 would count reader groups.
    if (group_kind != 0 && group_kind != 1) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "groupKind");
        return 0;
    }
    if (self->service.service == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "service");
        return 0;
    }
    return PRESPsService_getUserGroupCount(
        self->service.service, group_kind == 0 ? PRES_ENTITY_KIND_WRITER_GROUP : PRES_ENTITY_KIND_READER_GROUP);
}

}  // extern "C"
