// What a participant reports to its monitoring library: the 25 life-cycle
// callbacks of its monitoring listener, the walks over contained entities
// when they are enabled or deleted together, and the writer-locator and
// matching pairs the core reports.  Nothing here fails its caller: every
// problem is logged and the notification dropped.
#include "dds_c/dds_c_datareader.h"
#include "dds_c/dds_c_datawriter.h"
#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_monitoring_listener.h"
#include "dds_c/dds_c_publisher.h"
#include "dds_c/dds_c_subscriber.h"
#include "dds_c/dds_c_topic.h"
#include "domain/domain_participant_impl.h"
#include "domain/domain_participant_service.h"
#include "qolvcore/osapi.h"
#include "runtime/log_private.h"
#include "runtime/monitoring_seam.h"

// Turns entity events into numeric codes and passes them, with the entity, to the notify function
// of the attached monitoring class. Events arrive by three routes: the callbacks in the listener
// that create_listener builds, the functions that walk contained entities, and the pair functions,
// which first find the local entity from its GUID. All three end in
// DDS_DomainParticipantMonitoringListener_notify_library, which checks that a library is attached.
// The shared state is the participant's monitoring record, whose instance pointer goes along with
// each notification. Deletions of entities are reported beforehand, while the entity can still be
// examined.
#define SUBMODULE DDS_SUBMODULE_MASK_MONITORING

namespace {

// The numeric values go into the code the library receives, so reordering or inserting an
// enumerator here or in the two enums below changes what existing libraries see.
enum Kind : DDS_UnsignedLong { kParticipant, kTopic, kPublisher, kSubscriber, kWriter, kReader, kLocatorPair, kPair };
enum Event : DDS_UnsignedLong { kCreated, kEnabled, kQosChanged, kDeleted, kContainedDeleted };
// Creation, enabling and QoS changes are reported after the fact and entity deletions before it.
// Deleted pairs are the exception: they are reported after, and the entity handed over is the
// local one.
enum Phase : DDS_UnsignedLong { kAfter, kBefore };

// Being constexpr, it gives each callback instantiation a code fixed at compile time.
constexpr DDS_UnsignedLong code(Kind kind, Event event, Phase phase) {
    return DDS_MONITORING_NOTIFY_CODE(DDS_UnsignedLong(kind), DDS_UnsignedLong(event), DDS_UnsignedLong(phase));
}

// The data pointer of a listener callback is the monitoring record that create_listener stored as
// its last member. The pair functions get a participant there instead and must not use this cast.
DDS_DomainParticipantMonitoring *recordOf(void *data) { return static_cast<DDS_DomainParticipantMonitoring *>(data); }

// For events without additional data; pairs call the library function directly to pass their extra
// pointer.
void notify(DDS_DomainParticipantMonitoring *self, DDS_Entity *entity, DDS_UnsignedLong c) {
    DDS_DomainParticipantMonitoringListener_notify_library(self, entity, c, nullptr);
}

// One kind of list: how to fill it, read it and let it go.
template <typename Seq, typename Owner, typename T>
struct ListKind {
    DDS_ReturnCode_t (*list)(Owner *, Seq *);
    DDS_Long (*length)(const Seq *);
    T (*get)(const Seq *, DDS_Long);
    DDS_Boolean (*finalize)(Seq *);
    const char *listName;  // logged when listing fails
    const char *seqName;   // logged when finalizing fails
};

// Lists into a fresh sequence and calls each for every member; a failing
// list is logged and what it returned is walked.
template <typename Seq, typename Owner, typename T, typename Each>
void walk(Owner *owner, const ListKind<Seq, Owner, T> &kind, Each each) {
    static const char *const METHOD_NAME = "DDS_DomainParticipantMonitoring_walk";
    Seq seq = DDS_SEQUENCE_INITIALIZER;
    if (kind.list(owner, &seq) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, kind.listName);
    }
    for (DDS_Long i = 0; i < kind.length(&seq); ++i) each(kind.get(&seq, i));
    if (!kind.finalize(&seq)) DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_FINALIZE_FAILURE_s, kind.seqName);
}

const ListKind<DDS_PublisherSeq, DDS_DomainParticipant, DDS_Publisher *> kPublishers{
    DDS_DomainParticipant_get_publishers,
    DDS_PublisherSeq_get_length,
    DDS_PublisherSeq_get,
    DDS_PublisherSeq_finalize,
    "publisher sequence",
    "Publisher sequence"};
const ListKind<DDS_SubscriberSeq, DDS_DomainParticipant, DDS_Subscriber *> kSubscribers{
    DDS_DomainParticipant_get_subscribers,
    DDS_SubscriberSeq_get_length,
    DDS_SubscriberSeq_get,
    DDS_SubscriberSeq_finalize,
    "subscriber sequence",
    "Subscriber sequence"};
const ListKind<DDS_TopicSeq, DDS_DomainParticipant, DDS_Topic *> kTopics{DDS_DomainParticipant_get_topics,
                                                                         DDS_TopicSeq_get_length,
                                                                         DDS_TopicSeq_get,
                                                                         DDS_TopicSeq_finalize,
                                                                         "topic sequence",
                                                                         "Topic sequence"};
// Writers hang below a publisher, not the participant, so reaching all of them takes a walk over
// kPublishers with this one nested inside.
const ListKind<DDS_DataWriterSeq, DDS_Publisher, DDS_DataWriter *> kWriters{
    DDS_Publisher_get_all_datawriters, DDS_DataWriterSeq_get_length, DDS_DataWriterSeq_get,
    DDS_DataWriterSeq_finalize,        "DataWriter sequence",        "DataWriter sequence"};
const ListKind<DDS_DataReaderSeq, DDS_Subscriber, DDS_DataReader *> kReaders{
    DDS_Subscriber_get_all_datareaders, DDS_DataReaderSeq_get_length, DDS_DataReaderSeq_get,
    DDS_DataReaderSeq_finalize,         "dataReader sequence",        "DataReader sequence"};

// The code is a parameter because enabling and deleting visit the same writers and differ in
// nothing else.
void notifyWriters(DDS_DomainParticipantMonitoring *self, DDS_Publisher *publisher, DDS_UnsignedLong c) {
    walk(publisher, kWriters, [&](DDS_DataWriter *w) { notify(self, DDS_DataWriter_as_entity(w), c); });
}

void notifyReaders(DDS_DomainParticipantMonitoring *self, DDS_Subscriber *subscriber, DDS_UnsignedLong c) {
    walk(subscriber, kReaders, [&](DDS_DataReader *r) { notify(self, DDS_DataReader_as_entity(r), c); });
}

// Whether the group enables the entities created in it; false after
// logging when its QoS cannot be read.
template <typename Qos, typename Group>
bool autoenables(Group *group, DDS_ReturnCode_t (*initialize)(Qos *), DDS_ReturnCode_t (*get)(Group *, Qos *),
                 DDS_ReturnCode_t (*finalize)(Qos *), const char *what) {
    Qos qos;
    initialize(&qos);
    const bool read = get(group, &qos) == DDS_RETCODE_OK;
    if (!read) DDSLog_exception(SUBMODULE, "DDS_DomainParticipantMonitoring_autoenables", DDS_LOG_GET_FAILURE_s, what);
    // The flag is looked at only after a successful read, and copied out before finalize releases
    // the structure. Finalize runs even when the read failed, since initialize has already run. An
    // unreadable QoS therefore counts as not enabling, and the contained entities go unreported.
    const bool result = read && qos.entity_factory.autoenable_created_entities;
    finalize(&qos);
    return result;
}

bool publisherAutoenables(DDS_Publisher *p) {
    return autoenables(p, DDS_PublisherQos_initialize, DDS_Publisher_get_qos, DDS_PublisherQos_finalize,
                       "publisher qos");
}

bool subscriberAutoenables(DDS_Subscriber *s) {
    return autoenables(s, DDS_SubscriberQos_initialize, DDS_Subscriber_get_qos, DDS_SubscriberQos_finalize,
                       "subscriber qos");
}

// ---- The 25 callbacks -----------------------------------------------------------------

template <Kind K>
DDS_Entity *asEntity(void *entity) {
    if constexpr (K == kPublisher) return DDS_Publisher_as_entity(static_cast<DDS_Publisher *>(entity));
    if constexpr (K == kSubscriber) return DDS_Subscriber_as_entity(static_cast<DDS_Subscriber *>(entity));
    if constexpr (K == kTopic) return DDS_Topic_as_entity(static_cast<DDS_Topic *>(entity));
    if constexpr (K == kWriter) return DDS_DataWriter_as_entity(static_cast<DDS_DataWriter *>(entity));
    if constexpr (K == kReader) return DDS_DataReader_as_entity(static_cast<DDS_DataReader *>(entity));
    return static_cast<DDS_Entity *>(entity);  // the participant
}

// One instantiation per listener entry. Kind, event and phase are template parameters because a
// plain function pointer has no room to carry them.
template <Kind K, Event E, Phase P>
void callback(void *entity, void *data) {
    notify(recordOf(data), asEntity<K>(entity), code(K, E, P));
}

// The group is reported before its writers, so the library hears of the parent first. The writers
// follow only if the publisher enables what it contains; otherwise they are still disabled and
// report through their own callback when enabled.
void publisherEnableAfter(void *entity, void *data) {
    auto *publisher = static_cast<DDS_Publisher *>(entity);
    notify(recordOf(data), DDS_Publisher_as_entity(publisher), code(kPublisher, kEnabled, kAfter));
    if (publisherAutoenables(publisher)) {
        DDS_DomainParticipantMonitoring_publisherNotifyEnableContainedEntities(recordOf(data), publisher);
    }
}

// Mirrors publisherEnableAfter for a subscriber and its readers.
void subscriberEnableAfter(void *entity, void *data) {
    auto *subscriber = static_cast<DDS_Subscriber *>(entity);
    notify(recordOf(data), DDS_Subscriber_as_entity(subscriber), code(kSubscriber, kEnabled, kAfter));
    if (subscriberAutoenables(subscriber)) {
        DDS_DomainParticipantMonitoring_subscriberNotifyEnableContainedEntities(recordOf(data), subscriber);
    }
}

// ---- Pairs ----------------------------------------------------------------------------

// The local entity of a core GUID (twelve octets of prefix, four of entity
// id), or null.
DDS_Entity *localEntity(DDS_DomainParticipant *participant, const void *guid) {
    DDS_BuiltinTopicKey_t key{};
    const auto *octets = static_cast<const unsigned char *>(guid);
    for (int i = 0; i < 4; ++i) {
        // Each group of four octets becomes one word with the first octet highest, whatever the
        // host's byte order: 00 00 01 02 gives 0x00000102 = 258. The casts come before the shifts
        // because an octet promoted to int could be shifted into the sign bit.
        key.value[i] = DDS_UnsignedLong(octets[4 * i]) << 24 | DDS_UnsignedLong(octets[4 * i + 1]) << 16 |
                       DDS_UnsignedLong(octets[4 * i + 2]) << 8 | DDS_UnsignedLong(octets[4 * i + 3]);
    }
    // The lookup goes through the factory with the complete key, prefix and entity id together.
    return DDS_DomainParticipantFactory_lookup_entity(
        DDS_DomainParticipant_get_participant_factoryI(&participant->entity), &key);
}

// Here data is the participant, and the record is fetched from it. A null argument or a
// participant without a record is dropped silently, while a GUID that matches no local entity is
// logged under the name in what. The extra pointer is passed on untouched, so it must stay valid
// for the duration of the call.
void notifyPair(void *data, const void *guid, void *extra, DDS_UnsignedLong c, const char *what) {
    if (data == nullptr || guid == nullptr) return;
    auto *participant = static_cast<DDS_DomainParticipant *>(data);
    DDS_DomainParticipantMonitoring *self = DDS_DomainParticipant_get_monitoringI(participant);
    if (self == nullptr) return;
    DDS_Entity *entity = localEntity(participant, guid);
    if (entity == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_DomainParticipantMonitoring_notifyPair", DDS_LOG_GET_FAILURE_s, what);
        return;
    }
    DDS_DomainParticipantMonitoringListener_notify_library(self, entity, c, extra);
}

}  // namespace

extern "C" {

void DDS_DomainParticipantMonitoringListener_notify_library(DDS_DomainParticipantMonitoring *self, DDS_Entity *entity,
                                                            DDS_UnsignedLong c, void *extra) {
    static const char *const METHOD_NAME = "DDS_DomainParticipantMonitoringListener_notify_library";
    // Both pointers are tested before either is used, and the log names self when both are null.
    if (self == nullptr || entity == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "entity");
        return;
    }
    // A record can exist without a library, as when no monitoring property is set. That case is
    // logged here once per notification, which is why the walking functions test the value before
    // they start.
    if (self->value == nullptr || self->value->monitoring_class == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_MONITORING_LIBRARY_NOT_ATTACHED);
        return;
    }
    DDS_DomainParticipantMonitoringClass *cls = self->value->monitoring_class;
    // A class may leave notify out, and the event is then dropped without a log entry.
    if (cls->notify != nullptr) cls->notify(self->instance, c, entity, extra);
}

// Builds the table that enableI installs. The caller owns the result and must free it. The
// record's address is stored in the table, so self must neither move nor be destroyed while the
// listener is installed.
DDS_MonitoringListener *DDS_DomainParticipantMonitoring_create_listener(DDS_DomainParticipantMonitoring *self) {
    DDS_MonitoringListener *l = nullptr;
    // The entries below are matched to the structure's fields by position alone. They share one
    // signature, so two swapped lines would still compile and report the wrong event.
    if (!ZUVOsapiHeap_allocateStructure(&l, DDS_MonitoringListener)) {
        DDSLog_exception(SUBMODULE, "DDS_DomainParticipantMonitoring_create_listener", ZUV_LOG_CREATION_FAILURE_s,
                         "monitoring listener");
        return nullptr;
    }
    *l = DDS_MonitoringListener{callback<kParticipant, kEnabled, kAfter>,
                                callback<kParticipant, kQosChanged, kAfter>,
                                callback<kParticipant, kContainedDeleted, kBefore>,
                                callback<kTopic, kCreated, kAfter>,
                                callback<kTopic, kEnabled, kAfter>,
                                callback<kTopic, kQosChanged, kAfter>,
                                callback<kTopic, kDeleted, kBefore>,
                                callback<kPublisher, kCreated, kAfter>,
                                publisherEnableAfter,
                                callback<kPublisher, kQosChanged, kAfter>,
                                callback<kPublisher, kDeleted, kBefore>,
                                callback<kPublisher, kContainedDeleted, kBefore>,
                                callback<kSubscriber, kCreated, kAfter>,
                                subscriberEnableAfter,
                                callback<kSubscriber, kQosChanged, kAfter>,
                                callback<kSubscriber, kDeleted, kBefore>,
                                callback<kSubscriber, kContainedDeleted, kBefore>,
                                callback<kWriter, kCreated, kAfter>,
                                callback<kWriter, kEnabled, kAfter>,
                                callback<kWriter, kQosChanged, kAfter>,
                                callback<kWriter, kDeleted, kBefore>,
                                callback<kReader, kCreated, kAfter>,
                                callback<kReader, kEnabled, kAfter>,
                                callback<kReader, kQosChanged, kAfter>,
                                callback<kReader, kDeleted, kBefore>,
                                self};
    return l;
}

// Does not ask whether the publisher autoenables its writers; publisherEnableAfter checks that
// before calling, and any other caller has to do the same.
void DDS_DomainParticipantMonitoring_publisherNotifyEnableContainedEntities(DDS_DomainParticipantMonitoring *self,
                                                                            DDS_Publisher *publisher) {
    if (self != nullptr && self->value != nullptr) notifyWriters(self, publisher, code(kWriter, kEnabled, kAfter));
}

// Call it while the writers still exist, since each one is listed and handed to the library. It
// ignores the autoenable setting, because a writer is deleted whether or not it was enabled. The
// publisher itself is not reported here.
void DDS_DomainParticipantMonitoring_publisherNotifyDeleteContainedEntities(DDS_DomainParticipantMonitoring *self,
                                                                            DDS_Publisher *publisher) {
    if (self != nullptr && self->value != nullptr) notifyWriters(self, publisher, code(kWriter, kDeleted, kBefore));
}

// As for the publisher, the caller decides whether the readers were enabled along with the
// subscriber.
void DDS_DomainParticipantMonitoring_subscriberNotifyEnableContainedEntities(DDS_DomainParticipantMonitoring *self,
                                                                             DDS_Subscriber *subscriber) {
    if (self != nullptr && self->value != nullptr) notifyReaders(self, subscriber, code(kReader, kEnabled, kAfter));
}

// Reports the readers only, and has to run before they are deleted.
void DDS_DomainParticipantMonitoring_subscriberNotifyDeleteContainedEntities(DDS_DomainParticipantMonitoring *self,
                                                                             DDS_Subscriber *subscriber) {
    if (self != nullptr && self->value != nullptr) notifyReaders(self, subscriber, code(kReader, kDeleted, kBefore));
}

// Walks from the top down: topics first, then each publisher followed by its writers, then each
// subscriber followed by its readers. The participant itself is reported by its own callback.
void DDS_DomainParticipantMonitoring_participantNotifyEnableContainedEntities(DDS_DomainParticipantMonitoring *self,
                                                                              DDS_DomainParticipant *participant) {
    if (self == nullptr || self->value == nullptr) return;
    walk(participant, kTopics,
         [&](DDS_Topic *t) { notify(self, DDS_Topic_as_entity(t), code(kTopic, kEnabled, kAfter)); });
    walk(participant, kPublishers, [&](DDS_Publisher *p) {
        notify(self, DDS_Publisher_as_entity(p), code(kPublisher, kEnabled, kAfter));
        // Each group is asked separately, so one publisher's writers can be reported while those
        // of another, with autoenable off, are passed over.
        if (publisherAutoenables(p)) notifyWriters(self, p, code(kWriter, kEnabled, kAfter));
    });
    walk(participant, kSubscribers, [&](DDS_Subscriber *s) {
        notify(self, DDS_Subscriber_as_entity(s), code(kSubscriber, kEnabled, kAfter));
        if (subscriberAutoenables(s)) notifyReaders(self, s, code(kReader, kEnabled, kAfter));
    });
}

// Runs in the reverse direction: writers before their publisher, readers before their subscriber,
// and topics last. DDS does not let a topic be deleted while readers or writers use it, so this
// matches the order in which the entities can go.
void DDS_DomainParticipantMonitoring_participantNotifyDeleteContainedEntities(DDS_DomainParticipantMonitoring *self,
                                                                              DDS_DomainParticipant *participant) {
    // Without a value there is nobody to tell, so the lists are not even fetched.
    if (self == nullptr || self->value == nullptr) return;
    walk(participant, kPublishers, [&](DDS_Publisher *p) {
        notifyWriters(self, p, code(kWriter, kDeleted, kBefore));
        notify(self, DDS_Publisher_as_entity(p), code(kPublisher, kDeleted, kBefore));
    });
    walk(participant, kSubscribers, [&](DDS_Subscriber *s) {
        notifyReaders(self, s, code(kReader, kDeleted, kBefore));
        notify(self, DDS_Subscriber_as_entity(s), code(kSubscriber, kDeleted, kBefore));
    });
    walk(participant, kTopics,
         [&](DDS_Topic *t) { notify(self, DDS_Topic_as_entity(t), code(kTopic, kDeleted, kBefore)); });
}

// The locator travels as the extra pointer. The cast removes const just because that parameter is
// a plain void pointer; nothing here writes through it.
void DDS_DomainParticipantMonitoring_onNewWriterLocatorPair(void *participant, const void *writer,
                                                            const PRESLocator *locator) {
    notifyPair(participant, writer, const_cast<PRESLocator *>(locator), code(kLocatorPair, kCreated, kAfter),
               "writer entity");
}

// The writer must still be found by its GUID at this point, or the event is logged and dropped.
void DDS_DomainParticipantMonitoring_onDeletedWriterLocatorPair(void *participant, const void *writer,
                                                                const PRESLocator *locator) {
    notifyPair(participant, writer, const_cast<PRESLocator *>(locator), code(kLocatorPair, kDeleted, kAfter),
               "writer entity");
}

// Only the local side is looked up as an entity. The remote side is passed as the extra pointer
// without being read here.
void DDS_DomainParticipantMonitoring_onNewMatchingPair(void *participant, const void *local, const void *remote) {
    notifyPair(participant, local, const_cast<void *>(remote), code(kPair, kCreated, kAfter), "entity");
}

// Differs from the new pair in the event alone, so the library can match the two by entity and
// remote side.
void DDS_DomainParticipantMonitoring_onDeletedMatchingPair(void *participant, const void *local, const void *remote) {
    notifyPair(participant, local, const_cast<void *>(remote), code(kPair, kDeleted, kAfter), "entity");
}

}  // extern "C"
