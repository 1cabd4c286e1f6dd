// Registering a participant with everything it contains as monitoring
// resources: the participant under the library's root, its publishers and
// subscribers with their writers and readers, and its topics.  One failing
// child is logged and the others go on.  Collects and deletions of
// entities keep out of each other's way (see CollectScope).
#include <shared_mutex>

#include "dds_c/dds_c_datareader.h"
#include "dds_c/dds_c_datareader_qos.h"
#include "dds_c/dds_c_datawriter_qos.h"
#include "dds_c/dds_c_domain_participant_qos.h"
#include "dds_c/dds_c_publisher_qos.h"
#include "dds_c/dds_c_subscriber_qos.h"
#include "dds_c/dds_c_datawriter.h"
#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_publisher.h"
#include "dds_c/dds_c_subscriber.h"
#include "dds_c/dds_c_topic.h"
#include "infrastructure/entity_impl.h"
#include "monitoring/monitoring_collect.h"
#include "monitoring/monitoring_globals.h"
#include "monitoring/monitoring_metric_groups.h"
#include "runtime/log_private.h"
#include "runtime/monitoring_seam.h"

// Walks the tree of entities from the top down and gives each enabled one a monitoring resource.
// The handle obtained for an entity is stored in it and then serves as the parent for its
// children, so a container must be registered before its contents. A collect first enters a
// CollectScope, then takes the library's main mutex unless the caller has it, and lets go in the
// reverse order. Two counters per thread record nesting, so that a scope inside another does not
// lock the gate again.
#define SUBMODULE DDS_SUBMODULE_MASK_MONITORING

namespace {

const char *const COLLECT = "ZUV_Monitoring_collectParticipantEntities";

// One gate for the whole process, created on first use. Collects lock it exclusively and deletions
// lock it shared, so deletions can overlap each other but not a collect.
std::shared_mutex &collectGate() {
    static std::shared_mutex gate;
    return gate;
}
// How deep the calling thread is in collects and in deletions.
thread_local int t_collects = 0;
thread_local int t_deletions = 0;

// Whether the entity is one to register now.
bool registrable(DDS_Entity *entity) {
    // Callers treat false as nothing to do, not as an error, so a disabled entity is passed over
    // without a log entry.
    return entity != nullptr && DDS_Entity_canBeMonitored(entity) && DDS_Entity_is_enabled(entity);
}

// format must take the kind, the sixteen GUID bytes and two strings, in that order: a %s followed
// by QOLV_GUID_FORMAT. Without a name both strings are empty and the closing bracket follows the
// GUID directly.
void logEntityFailure(const ZUVLogMessageTemplate *tmpl, const char *format, const char *kind, DDS_Entity *entity,
                      const char *name) {
    DDS_GUID_t guid;
    DDS_Entity_get_guid(entity, &guid);
    const DDS_Octet *g = guid.value;
    DDSLog_exceptionTemplate(SUBMODULE, COLLECT, tmpl, format, kind, g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7],
                             g[8], g[9], g[10], g[11], g[12], g[13], g[14], g[15], name != nullptr ? ", NAME: " : "",
                             name != nullptr ? name : "");
}

#define QOLV_GUID_FORMAT "(GUID: 0x%02X%02X%02X%02X,0x%02X%02X%02X%02X,0x%02X%02X%02X%02X:0x%02X%02X%02X%02X%s%s)\n"

// Registers one entity under its parent and keeps the handle in it.
bool assertEntity(DDS_Entity *entity, DDS_UnsignedLong resourceClass, const char *name, const char *kind,
                  ZUV_MonitoringResourceHandle parent) {
    DDS_GUID_t guid;
    DDS_Entity_get_guid(entity, &guid);
    const ZUV_MonitoringResourceHandle handle = ZUV_Monitoring_assert_resource(
        &guid, resourceClass, name, entity, ZUV_Monitoring_forwarderOfClassI(resourceClass), parent, DDS_BOOLEAN_TRUE);
    if (ZUV_MonitoringResourceHandle_is_nil(&handle)) {
        logEntityFailure(ZUV_LOG_FAILED_TO_ASSERT_TEMPLATE, "Monitoring %s resource " QOLV_GUID_FORMAT, kind, entity,
                         name);
        return false;
    }
    // The collect functions read this handle back from the entity as the parent for its children,
    // so it must be stored before they are visited. After a failure the entity's handle is left
    // alone.
    DDS_Entity_set_monitoring_resource_handleI(entity, &handle);
    return true;
}

// Takes the main mutex unless the caller holds it; *proceed is false when
// monitoring went away meanwhile.
bool lockUnlessHeld(bool alreadyLocked, bool *proceed) {
    *proceed = true;
    if (alreadyLocked) return true;
    const int result =
        ZUV_Monitoring_lockI(ZUV_MONITORING_LOCK_KIND_MAIN, 0, DDS_BOOLEAN_TRUE, DDS_BOOLEAN_TRUE, nullptr);
    if (result == ZUV_MONITORING_LOCK_OK) return true;
    *proceed = false;
    // Monitoring being disabled is no failure: the result is true but *proceed is false and the
    // mutex is not held, so the caller must return without unlocking.
    if (result == ZUV_MONITORING_LOCK_DISABLED) return true;
    DDSLog_exceptionTemplate(SUBMODULE, COLLECT, ZUV_LOG_FAILED_TO_LOCK_TEMPLATE, "%s",
                             "Monitoring library main mutex\n");
    return false;
}

// Counterpart of lockUnlessHeld and to be called with the same flag: a mutex that the caller
// brought along stays locked.
bool unlockUnlessHeld(bool alreadyLocked) {
    if (alreadyLocked ||
        ZUV_Monitoring_unlockI(ZUV_MONITORING_LOCK_KIND_MAIN, 0, DDS_BOOLEAN_FALSE) == ZUV_MONITORING_LOCK_OK) {
        return true;
    }
    DDSLog_exceptionTemplate(SUBMODULE, COLLECT, ZUV_LOG_FAILED_TO_UNLOCK_TEMPLATE, "%s",
                             "Monitoring library main mutex\n");
    return false;
}

// False means that the list could not be had or finalized. A writer that fails is logged and
// passed over: if the second of three cannot be registered, the first and third still are and the
// result is true.
bool collectWriters(DDS_Publisher *publisher, ZUV_MonitoringResourceHandle parent) {
    DDS_DataWriterSeq writers = DDS_SEQUENCE_INITIALIZER;
    bool ok = DDS_Publisher_get_all_datawriters(publisher, &writers) == DDS_RETCODE_OK;
    if (!ok) {
        logEntityFailure(ZUV_LOG_FAILED_TO_GET_TEMPLATE, "List of DataWriters of the %s " QOLV_GUID_FORMAT, "Pu",
                         DDS_Publisher_as_entity(publisher), nullptr);
    }
    // One QoS record serves the whole loop and is finalized once after it, also when the list
    // could not be had. The loop therefore skips a writer with continue and never returns early.
    DDS_DataWriterQos qos;
    DDS_DataWriterQos_initialize(&qos);
    for (DDS_Long i = 0; ok && i < DDS_DataWriterSeq_get_length(&writers); ++i) {
        DDS_DataWriter *writer = DDS_DataWriterSeq_get(&writers, i);
        DDS_Entity *entity = DDS_DataWriter_as_entity(writer);
        if (!registrable(entity)) continue;
        if (DDS_DataWriter_get_qos(writer, &qos) != DDS_RETCODE_OK) {
            DDSLog_exceptionTemplate(SUBMODULE, COLLECT, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s", "DataWriter QoS");
            continue;
        }
        assertEntity(entity, ZUV_MONITORING_RESOURCE_CLASS_DATAWRITER, qos.publication_name.name, "DW", parent);
    }
    DDS_DataWriterQos_finalize(&qos);
    if (!DDS_DataWriterSeq_finalize(&writers)) {
        DDSLog_exceptionTemplate(SUBMODULE, COLLECT, ZUV_LOG_FAILED_TO_FINALIZE_TEMPLATE, "%s", "DataWriter list");
        ok = false;
    }
    return ok;
}

// Follows collectWriters step by step, with the same meaning of the result; a change to the error
// handling of one belongs in the other.
bool collectReaders(DDS_Subscriber *subscriber, ZUV_MonitoringResourceHandle parent) {
    DDS_DataReaderSeq readers = DDS_SEQUENCE_INITIALIZER;
    bool ok = DDS_Subscriber_get_all_datareaders(subscriber, &readers) == DDS_RETCODE_OK;
    if (!ok) {
        logEntityFailure(ZUV_LOG_FAILED_TO_GET_TEMPLATE, "List of DataReader of %s " QOLV_GUID_FORMAT, "Su",
                         DDS_Subscriber_as_entity(subscriber), nullptr);
    }
    DDS_DataReaderQos qos;
    DDS_DataReaderQos_initialize(&qos);
    for (DDS_Long i = 0; ok && i < DDS_DataReaderSeq_get_length(&readers); ++i) {
        DDS_DataReader *reader = DDS_DataReaderSeq_get(&readers, i);
        DDS_Entity *entity = DDS_DataReader_as_entity(reader);
        if (!registrable(entity)) continue;
        if (DDS_DataReader_get_qos(reader, &qos) != DDS_RETCODE_OK) {
            DDSLog_exceptionTemplate(SUBMODULE, COLLECT, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s", "DataReader QoS");
            continue;
        }
        assertEntity(entity, ZUV_MONITORING_RESOURCE_CLASS_DATAREADER, qos.subscription_name.name, "DR", parent);
    }
    DDS_DataReaderQos_finalize(&qos);
    if (!DDS_DataReaderSeq_finalize(&readers)) {
        DDSLog_exceptionTemplate(SUBMODULE, COLLECT, ZUV_LOG_FAILED_TO_FINALIZE_TEMPLATE, "%s", "DataReader list");
        ok = false;
    }
    return ok;
}

bool usableParent(const ZUV_MonitoringResourceHandle &parent) {
    return ZUV_MonitoringResourceHandle_is_usable(&parent) != 0;
}

// Topics are registered directly under the participant. Their name comes from the topic
// description, so no QoS is fetched.
bool collectTopics(DDS_DomainParticipant *participant, ZUV_MonitoringResourceHandle parent) {
    DDS_TopicSeq topics = DDS_SEQUENCE_INITIALIZER;
    bool ok = DDS_DomainParticipant_get_topics(participant, &topics) == DDS_RETCODE_OK;
    if (!ok) {
        logEntityFailure(ZUV_LOG_FAILED_TO_GET_TEMPLATE, "List of topics of the %s " QOLV_GUID_FORMAT, "DP",
                         DDS_DomainParticipant_as_entity(participant), nullptr);
    }
    for (DDS_Long i = 0; ok && i < DDS_TopicSeq_get_length(&topics); ++i) {
        DDS_Topic *topic = DDS_TopicSeq_get(&topics, i);
        DDS_Entity *entity = DDS_Topic_as_entity(topic);
        if (!registrable(entity)) continue;
        assertEntity(entity, ZUV_MONITORING_RESOURCE_CLASS_TOPIC,
                     DDS_TopicDescription_get_name(DDS_Topic_as_topicdescription(topic)), "Topic", parent);
    }
    if (!DDS_TopicSeq_finalize(&topics)) {
        DDSLog_exceptionTemplate(SUBMODULE, COLLECT, ZUV_LOG_FAILED_TO_FINALIZE_TEMPLATE, "%s", "Topic list");
        ok = false;
    }
    return ok;
}

}  // namespace

extern "C" {

// Success also covers having nothing to do: monitoring is off, the parent is not usable or the
// publisher is not registrable. alreadyLocked must say whether the calling thread holds the main
// mutex, because it decides both the locking and the unlocking here.
DDS_Boolean ZUV_Monitoring_collectPublisherEntities(DDS_Publisher *publisher, DDS_Boolean alreadyLocked,
                                                    ZUV_MonitoringResourceHandle parent) {
    DDS_Entity *entity = DDS_Publisher_as_entity(publisher);
    if (ZUV_Monitoring_get_classI() == nullptr || !usableParent(parent) || !registrable(entity)) {
        return DDS_BOOLEAN_TRUE;
    }
    // The scope comes before the main mutex and, being a local, ends after the unlock below. Every
    // collect that takes both locks must keep this order.
    const qolv::monitoring::CollectScope scope;
    bool proceed = true;
    if (!lockUnlessHeld(alreadyLocked != 0, &proceed)) return DDS_BOOLEAN_FALSE;
    if (!proceed) return DDS_BOOLEAN_TRUE;
    DDS_PublisherQos qos;
    DDS_PublisherQos_initialize(&qos);
    bool ok = DDS_Publisher_get_qos(publisher, &qos) == DDS_RETCODE_OK;
    if (!ok) DDSLog_exceptionTemplate(SUBMODULE, COLLECT, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s", "Publisher QoS");
    // The name points into qos, so qos is finalized only after this call. If the publisher cannot
    // be registered its writers are skipped, as they would have no parent.
    ok = ok && assertEntity(entity, ZUV_MONITORING_RESOURCE_CLASS_PUBLISHER, qos.publisher_name.name, "Pu", parent);
    ok = ok && collectWriters(publisher, entity->monitoring_resource_handle);
    DDS_PublisherQos_finalize(&qos);
    if (!unlockUnlessHeld(alreadyLocked != 0)) ok = false;
    return ok ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Same steps, lock order and results as for a publisher, with readers in place of writers.
DDS_Boolean ZUV_Monitoring_collectSubscriberEntities(DDS_Subscriber *subscriber, DDS_Boolean alreadyLocked,
                                                     ZUV_MonitoringResourceHandle parent) {
    DDS_Entity *entity = DDS_Subscriber_as_entity(subscriber);
    if (ZUV_Monitoring_get_classI() == nullptr || !usableParent(parent) || !registrable(entity)) {
        return DDS_BOOLEAN_TRUE;
    }
    const qolv::monitoring::CollectScope scope;
    bool proceed = true;
    if (!lockUnlessHeld(alreadyLocked != 0, &proceed)) return DDS_BOOLEAN_FALSE;
    if (!proceed) return DDS_BOOLEAN_TRUE;
    DDS_SubscriberQos qos;
    DDS_SubscriberQos_initialize(&qos);
    bool ok = DDS_Subscriber_get_qos(subscriber, &qos) == DDS_RETCODE_OK;
    if (!ok) DDSLog_exceptionTemplate(SUBMODULE, COLLECT, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s", "Subscriber QoS");
    ok = ok && assertEntity(entity, ZUV_MONITORING_RESOURCE_CLASS_SUBSCRIBER, qos.subscriber_name.name, "Su", parent);
    ok = ok && collectReaders(subscriber, entity->monitoring_resource_handle);
    DDS_SubscriberQos_finalize(&qos);
    if (!unlockUnlessHeld(alreadyLocked != 0)) ok = false;
    return ok ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

}  // extern "C"

namespace {

// The participant's publishers, each with what it contains; false when
// they cannot be listed.  One that fails is logged and the rest go on.
bool collectPublishers(DDS_DomainParticipant *participant, ZUV_MonitoringResourceHandle self) {
    DDS_PublisherSeq publishers = DDS_SEQUENCE_INITIALIZER;
    const bool listed = DDS_DomainParticipant_get_publishers(participant, &publishers) == DDS_RETCODE_OK;
    if (!listed) {
        logEntityFailure(ZUV_LOG_FAILED_TO_GET_TEMPLATE, "List of publishers of the %s " QOLV_GUID_FORMAT, "DP",
                         DDS_DomainParticipant_as_entity(participant), nullptr);
    }
    for (DDS_Long i = 0; listed && i < DDS_PublisherSeq_get_length(&publishers); ++i) {
        // The main mutex is already held by the participant's collect, hence the true. A failure
        // here does not reach the result: if the first of two publishers cannot list its writers,
        // that is logged, the second is still collected and this function returns true.
        if (!ZUV_Monitoring_collectPublisherEntities(DDS_PublisherSeq_get(&publishers, i), DDS_BOOLEAN_TRUE, self)) {
            DDSLog_exceptionTemplate(SUBMODULE, COLLECT, ZUV_LOG_FAILED_TO_ADD_TEMPLATE, "%s",
                                     "Monitoring Publisher resource and all its contained entities");
        }
    }
    bool ok = listed;
    if (!DDS_PublisherSeq_finalize(&publishers)) {
        DDSLog_exceptionTemplate(SUBMODULE, COLLECT, ZUV_LOG_FAILED_TO_FINALIZE_TEMPLATE, "%s", "Publisher list");
        ok = false;
    }
    return ok;
}

// Like collectPublishers, false only when the subscriber list cannot be had or finalized.
bool collectSubscribers(DDS_DomainParticipant *participant, ZUV_MonitoringResourceHandle self) {
    DDS_SubscriberSeq subscribers = DDS_SEQUENCE_INITIALIZER;
    const bool listed = DDS_DomainParticipant_get_subscribers(participant, &subscribers) == DDS_RETCODE_OK;
    if (!listed) {
        logEntityFailure(ZUV_LOG_FAILED_TO_GET_TEMPLATE, "List of subscribers of the %s " QOLV_GUID_FORMAT, "DP",
                         DDS_DomainParticipant_as_entity(participant), nullptr);
    }
    for (DDS_Long i = 0; listed && i < DDS_SubscriberSeq_get_length(&subscribers); ++i) {
        if (!ZUV_Monitoring_collectSubscriberEntities(DDS_SubscriberSeq_get(&subscribers, i), DDS_BOOLEAN_TRUE, self)) {
            DDSLog_exceptionTemplate(SUBMODULE, COLLECT, ZUV_LOG_FAILED_TO_ADD_TEMPLATE, "%s",
                                     "Monitoring subscriber resource and all its contained entities");
        }
    }
    bool ok = listed;
    if (!DDS_SubscriberSeq_finalize(&subscribers)) {
        DDSLog_exceptionTemplate(SUBMODULE, COLLECT, ZUV_LOG_FAILED_TO_FINALIZE_TEMPLATE, "%s", "Subscriber list");
        ok = false;
    }
    return ok;
}

}  // namespace

extern "C" {

// The participant has no parent to check, so only monitoring being off or the participant not
// being registrable ends this early with success. Once the mutex is taken there is no early
// return, so the QoS is finalized and the mutex released on failure as well.
DDS_Boolean ZUV_Monitoring_collectParticipantEntities(DDS_DomainParticipant *participant, int alreadyLocked) {
    DDS_Entity *entity = DDS_DomainParticipant_as_entity(participant);
    if (ZUV_Monitoring_get_classI() == nullptr || !registrable(entity)) return DDS_BOOLEAN_TRUE;
    const qolv::monitoring::CollectScope scope;
    bool proceed = true;
    if (!lockUnlessHeld(alreadyLocked != 0, &proceed)) return DDS_BOOLEAN_FALSE;
    if (!proceed) return DDS_BOOLEAN_TRUE;
    DDS_DomainParticipantQos qos;
    DDS_DomainParticipantQos_initialize(&qos);
    bool ok = DDS_DomainParticipant_get_qos(participant, &qos) == DDS_RETCODE_OK;
    if (!ok)
        DDSLog_exceptionTemplate(SUBMODULE, COLLECT, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s", "DomainParticipant QoS");
    ok = ok && assertEntity(entity, ZUV_MONITORING_RESOURCE_CLASS_PARTICIPANT, qos.participant_name.name, "DP",
                            ZUV_MONITORING_RESOURCE_HANDLE_NIL);
    // A list that cannot be had ends the collect.
    ok = ok && collectPublishers(participant, entity->monitoring_resource_handle) &&
         collectSubscribers(participant, entity->monitoring_resource_handle) &&
         collectTopics(participant, entity->monitoring_resource_handle);
    DDS_DomainParticipantQos_finalize(&qos);
    if (!unlockUnlessHeld(alreadyLocked != 0)) ok = false;
    return ok ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

}  // extern "C"

namespace qolv::monitoring {

// The gate is taken only by a thread's outermost scope, since locking a std::shared_mutex twice on
// one thread is undefined. It is also left out when the thread already holds the main mutex: a
// collect takes the gate first and the mutex second, so waiting for the gate with the mutex in
// hand could deadlock. taken_ is settled before the counter goes up, otherwise the scope would
// count itself as nested.
CollectScope::CollectScope() : taken_(t_collects == 0 && t_deletions == 0 && !mainMutexHeldByCaller()) {
    if (taken_) collectGate().lock();
    ++t_collects;
}

// Unlocks only what this very scope locked. The counters belong to the thread, so a scope must end
// on the thread that began it.
CollectScope::~CollectScope() {
    --t_collects;
    if (taken_) collectGate().unlock();
}

// A shared lock lets several threads delete at once while a collect waits for all of them. A
// deletion inside a collect on the same thread takes no lock, because that thread's outer scope
// has already dealt with the gate.
DeletionScope::DeletionScope() : taken_(t_collects == 0 && t_deletions == 0 && !mainMutexHeldByCaller()) {
    if (taken_) collectGate().lock_shared();
    ++t_deletions;
}

DeletionScope::~DeletionScope() {
    --t_deletions;
    if (taken_) collectGate().unlock_shared();
}

}  // namespace qolv::monitoring
