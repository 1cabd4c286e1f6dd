// The records behind a participant's types, topics, groups and local
// endpoints, and the participant's table of them.
//
// Locks, in the order they may be taken: the participant's entity table
// (PsEntities::mutex), a group's mutex, a topic's mutex, then the engine's
// own (directory, writer, reader).  Writes and takes take none of the
// first three.
#ifndef QOLVCORE_PRES_PS_ENTITIES_H
#define QOLVCORE_PRES_PS_ENTITIES_H

#include <array>
#include <atomic>
#include <condition_variable>
#include <map>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "pres/local_reader.h"
#include "pres/local_writer.h"
#include "pres/plugin_type.h"
#include "pres/topic_query_pacing.h"
#include "qolvcore/disc.h"
#include "qolvcore/osapi_spin_lock.h"
#include "qolvcore/pres_content_filter.h"
#include "qolvcore/pres_group.h"
#include "qolvcore/pres_participant.h"
#include "qolvcore/pres_ps_reader.h"
#include "qolvcore/pres_ps_writer.h"
#include "qolvcore/pres_topic.h"

namespace zuv::pres {

// The zero-filled block an entity carries for the library's record.
class UserObject {
public:
    UserObject() = default;
    UserObject(const UserObject &) = delete;
    UserObject &operator=(const UserObject &) = delete;
    ~UserObject() { release(); }
    // size 0 (or below): none.  False when the settings are invalid or
    // memory runs out.
    bool allocate(int32_t size, int32_t alignment, const char *typeName);
    void release();
    void *get() const { return aligned_; }

private:
    void *raw_ = nullptr;
    void *aligned_ = nullptr;
};

// A registered type: the participant's copy of the plug-in record.
struct TypeEntry {
    std::string name;
    PRESTypePlugin record{};  // as registered (what a second registration is compared with)
    std::string endpointTypeName;
    std::unique_ptr<TypePluginRegistration> registration;
    int32_t users = 0;  // topics of the type
};

// A registered content-filter type.
struct FilterTypeEntry {
    std::string name;
    PRESContentFilterType record{};
    int32_t users = 0;  // filtered topics of the class
};

struct PsEntities {
    std::mutex mutex;
    // Held (by the library, across its walk of the groups) to keep groups
    // from joining or leaving the table; taken before mutex.
    std::recursive_mutex groupTable;
    std::condition_variable topicsChanged;
    std::vector<std::unique_ptr<TypeEntry>> types;
    std::vector<PRESTopic *> topics;  // creation order
    std::vector<PRESGroup *> groups;
    std::vector<std::unique_ptr<FilterTypeEntry>> filterTypes;  // registration order
    std::vector<PRESContentFilteredTopic *> filteredTopics;     // creation order
    // The writers whose participant asserts their liveliness: one of them
    // written or asserted asserts them all.  Its own lock, taken by writes
    // before a writer's (never with the table's or a group's held).
    std::mutex participantAssertedMutex;
    std::vector<LocalWriter *> participantAsserted;
};

// The participant's table (made on first use; null only when memory runs
// out).
PsEntities *entitiesOf(PRESParticipant *participant);
// What PRESParticipant_delete runs: every entity destroyed, the table
// freed.
void destroyEntities(PRESParticipant *participant, REDAWorker *worker);
// Enables every topic, group and endpoint still disabled (groups before
// their endpoints); false when one of them refused.
int enableEntities(PRESParticipant *participant, REDAWorker *worker);

// The participant's property and finalize hooks as the entities need them.
int32_t participantAutoenable(PRESParticipant *participant);
PRESListenerPair participantFinalizeHook(PRESParticipant *participant, int index);
void participantTopicUserObject(PRESParticipant *participant, int32_t *size, int32_t *alignment);
PRESGuid participantGuid(PRESParticipant *participant);
int32_t participantDomain(PRESParticipant *participant);
REDAExclusiveArea *participantTableArea(PRESParticipant *participant);

inline void setReason(int *failReason, int reason) {
    if (failReason != nullptr) *failReason = reason;
}

// 1 for a core result of OK; else 0, with the result as the fail reason.
inline int result(int *failReason, int rc) {
    if (rc == ZUV_RESULT_OK) return 1;
    setReason(failReason, rc);
    return 0;
}

inline void callFinalizeHook(const PRESListenerPair &hook, void *userObject, REDAWorker *worker) {
    if (hook.callback != nullptr && userObject != nullptr) {
        reinterpret_cast<PRESEntityFinalizeCallback>(hook.callback)(hook.data, userObject, worker);
    }
}

// The finalize hooks of the service: reader, writer, subscriber,
// publisher, read condition, topic query.
enum ServiceHook { kHookReader = 0, kHookWriter = 1, kHookSubscriber = 2, kHookPublisher = 3, kHookTopicQuery = 5 };
PRESListenerPair serviceFinalizeHook(PRESParticipant *participant, int index);
// The service's enable hook (topic queries).
PRESListenerPair serviceEnableHook(PRESParticipant *participant);

void destroyTopic(PRESTopic *topic, REDAWorker *worker);
// Filtered topics (content_filtered_topic.cpp): destroyed with the rest
// (readers first), and a reader that goes stops filtering.
void destroyFilteredTopics(PRESParticipant *participant, REDAWorker *worker);
void forgetReaderFilter(PRESPsReader *reader);
void destroyGroup(PRESGroup *group, REDAWorker *worker);
int enableTopic(PRESTopic *topic, REDAWorker *worker);
int enableGroup(PRESGroup *group, REDAWorker *worker);
int enableEndpoint(struct PsEndpoint *endpoint, REDAWorker *worker);
// Unmatches and frees an endpoint its group is deleting with it, whatever
// the application still holds of it (a reader's loans and conditions go
// too); 0 (with the reason) when it is not the group's.
int destroyContainedEndpoint(PRESParticipant *participant, int *failReason, PRESGroup *group,
                             struct PsEndpoint *endpoint, REDAWorker *worker);
// Suspended publications: the writer's samples wait in its group; the
// samples a writer leaves behind when it goes are dropped.
void suspendWriter(PRESPsWriter *writer);
void forgetHeldSamples(PRESPsWriter *writer);
// The name of an enabled topic of the domain by its GUID; false when the
// domain has none.
bool enabledTopicName(int32_t domainId, const PRESGuid &guid, std::string *name);
// The enabled topics of the domain that a participant's built-in topic
// reader lists: those of every other participant (the service-request
// channel's own left out), each with the changes of it announced so far.
std::vector<std::pair<PRESGuid, uint64_t>> listedTopics(int32_t domainId, const PRESGuid &participant);
// One listed topic as its own participant holds it now, in the record the
// built-in topic reader's transform reads (which points into this one).
struct TopicDescription {
    std::string name;
    std::string typeName;
    PRESTopicProperty property{};
    std::vector<uint8_t> topicData;
    uint64_t changes = 0;
};
// False when the domain lists no topic of the GUID.
bool describeTopic(int32_t domainId, const PRESGuid &guid, TopicDescription *out);
bool listedTopicChanges(int32_t domainId, const PRESGuid &guid, uint64_t *changes);
// Asserts the liveliness of the participant's writers that assert it
// through their participant.
void assertParticipantWriters(PRESParticipant *participant);
// A writer asserted by its participant joins its siblings at creation and
// leaves them before it goes.
void joinParticipantAsserted(PRESPsWriter *writer);
void leaveParticipantAsserted(PRESPsWriter *writer);
// The participant whose service it is.
PRESParticipant *serviceParticipant(PRESPsService *service);
// A reader is going: its received samples stay in the participant's
// statistics.
void retireReaderCounts(PRESPsReader *reader);
// Topic use by endpoints.
void useTopic(PRESTopic *topic, int delta);
// Calls the inconsistent-topic listener the topic's masks choose, with its
// current status, on the calling thread (the listener thread's).
void callInconsistentTopicListener(PRESTopic *topic, REDAWorker *worker);
TypeEntry *topicType(const PRESTopic *topic);

}  // namespace zuv::pres

struct PRESTopic {
    PRESEntityHead head{};
    PRESParticipant *participant = nullptr;
    std::string name;
    std::string typeName;
    zuv::pres::TypeEntry *type = nullptr;
    zuv::pres::UserObject userObject;
    mutable std::mutex mutex;  // guards what follows
    PRESTopicProperty property{};
    std::vector<uint8_t> topicData;
    std::string storageFileName;
    std::string storageTraceFileName;
    const PRESTopicListener *listener = nullptr;
    uint32_t mask = 0;
    PRESInconsistentTopicStatus inconsistent{};
    uint32_t changes = 0;
    int32_t endpoints = 0;          // writers and readers on it
    uint64_t announcedChanges = 0;  // QoS changes of it, enabled, the domain was told of
};

namespace zuv::pres {

struct PsEndpoint {
    PRESEntityHead head{};  // first
    bool writer = false;
    PRESParticipant *participant = nullptr;
    PRESGroup *group = nullptr;
    PRESTopic *topic = nullptr;
    UserObject userObject;
    const void *listener = nullptr;
    uint32_t listenerMask = 0;
    uint32_t requestedMask = 0;
    int32_t domainId = 0;
    uint32_t handleKind = 1;
    std::unique_ptr<TypePluginEndpoint> type;
    // Set under the group mutex and this lock both: a describer reads
    // them under this one alone, never waiting for the group's work
    // (creating and matching its other endpoints).
    zuv::osapi::SpinLock namesLock;
    std::vector<uint8_t> userData;
    std::string entityName;
    std::string roleName;
    bool inDirectory = false;
    // The cryptography plug-in's handle of a secure participant's endpoint
    // (null otherwise), from enabling to deletion.
    void *crypto = nullptr;
    // Property changes the domain was told of (group mutex).
    uint64_t propertyEpoch = 0;
    // Listener events waiting for the participant's listener thread (its
    // lock guards them).
    uint32_t pendingEvents = 0;
    // Changed statuses to report to process monitoring (same lock).
    uint32_t pendingMonitored = 0;
    bool eventsQueued = false;
    bool eventsClosed = false;
    bool deadlineWatched = false;
    // Application calls under way that may wait (writes, acknowledgment
    // waits); deletion lets them leave before it frees the endpoint.
    std::atomic<int32_t> calls{0};

    LocalEndpoint *engine() const;
};

// One such call, counted while it lasts.  Its last touch of the endpoint
// is the count going down: after that the endpoint may be gone.
class EndpointCall {
public:
    explicit EndpointCall(PsEndpoint *endpoint) : endpoint_(endpoint) {
        endpoint_->calls.fetch_add(1, std::memory_order_acq_rel);
    }
    ~EndpointCall() { endpoint_->calls.fetch_sub(1, std::memory_order_acq_rel); }
    EndpointCall(const EndpointCall &) = delete;
    EndpointCall &operator=(const EndpointCall &) = delete;

private:
    PsEndpoint *endpoint_;
};

// Returns once no call is under way on the endpoint (deletion, after it
// woke the waiting ones).
void waitForCalls(const PsEndpoint *endpoint);

}  // namespace zuv::pres

namespace zuv::pres {
struct KeptPropertyList;
}  // namespace zuv::pres

struct PRESPsWriter : zuv::pres::PsEndpoint {
    PRESPsWriterProperty property{};
    // What property.property and property.dataTags refer to (made with the
    // writer).
    std::unique_ptr<zuv::pres::KeptPropertyList> keptProperties;
    std::unique_ptr<zuv::pres::KeptPropertyList> keptDataTags;
    std::unique_ptr<zuv::pres::LocalWriter> local;
    // Its topic-query answers' periods (stopped before local goes).
    zuv::pres::TopicQueryPacing topicQueryPacing;
    // The writer's own listener table as a deferred write reads it on the
    // sending thread, whatever lock that thread holds.
    std::atomic<const void *> sendListener{nullptr};
    // Protocol statuses planted towards one reader or one locator.
    std::mutex plantedMutex;
    std::map<std::array<uint32_t, 4>, PRESMatchedSubscriptionDataWriterProtocolStatus> plantedBySubscription;
    std::map<std::array<uint8_t, 24>, PRESMatchedDestinationDataWriterProtocolStatus> plantedByLocator;
};

namespace zuv::pres {
// Deferred write (deferred_write_source.cpp): whether a writer's
// properties ask for it, and the data source that asks the writer's own
// listener table for the data, whatever its mask.
bool deferredWriteRequested(const PRESSequenceProperty &properties);
DataSource deferredWriteSource(PRESPsWriter *writer);
}  // namespace zuv::pres

namespace zuv::pres {
struct TopicQuery;
// The participant's handler of received topic queries (data: the
// participant; record: a PRESTopicQueryRequest): its dispatching writers
// matched with the asking reader answer it.
int answerTopicQuery(void *data, int *failReason, int32_t serviceId, const void *record, const void *info,
                     REDAWorker *worker);
// Deletes every topic query of the reader (each finalize hook once).
void deleteTopicQueries(PRESPsReader *reader, REDAWorker *worker);
// Enables the queries created while the reader was disabled; false when
// a hook refused one.
bool enablePendingTopicQueries(PRESPsReader *reader, REDAWorker *worker);
struct ReadCondition;
// A named ordering of a reader's samples; index conditions that use it
// keep it.
struct ReaderIndex {
    std::string name;
    PRESIndexOrder order{};
    int32_t users = 0;
};
// Deletes every read, query and index condition of the reader (each
// finalize hook once).
void deleteReadConditions(PRESPsReader *reader, REDAWorker *worker);
// The selection of one of the reader's conditions (masks, and the test
// of a query or index condition); false when the condition is not one of
// them.
bool readConditionSelection(PRESPsReader *reader, const PRESCondition *condition, ConditionSelection *selection);
}  // namespace zuv::pres

namespace zuv::pres {
// A property list the endpoint owns: the kept property's sequence refers
// to its elements and their strings.
struct KeptPropertyList {
    std::vector<std::string> names;
    std::vector<std::string> values;
    std::vector<PRESProperty> elements;
    // Copies the list (throws std::bad_alloc) and gives its view.
    PRESSequenceProperty assign(const PRESSequenceProperty &list);
};
}  // namespace zuv::pres

namespace zuv::pres {
// What fills a built-in reader from its participant's discovery: told of
// each change as it happens, and caught up before an access of the reader
// (holding no lock) with what it was told and what it may have missed.
struct ReaderFeed {
    virtual ~ReaderFeed() = default;
    virtual void catchUp() = 0;
};
// Discovery fills the reader from now on: kind 0 participants, 1
// publications, 2 subscriptions, 3 topics, each turned into a sample by
// transform.
// False (nothing changed) for another kind or when memory runs out.
bool feedBuiltinReader(PRESParticipant *participant, PRESPsReader *reader, int32_t kind,
                       DISCBuiltinTopicTransform transform);
// The reader is going: discovery stops filling it.
void stopFeeding(PRESPsReader *reader);
// What discovery knows of the domain's participants changed: the built-in
// readers of its participants (of that one only when it is given) catch
// up as a whole.  The caller holds no lock of the engine.
void announceDiscoveryChange(int32_t domainId, const PRESParticipant *only = nullptr);
// The writer (or reader) of the GUID appeared, changed or went: the
// built-in readers update its instance alone.  The caller holds no lock of
// the engine.
void announceEndpointChange(int32_t domainId, const PRESGuid &endpoint, bool writer,
                            const PRESParticipant *only = nullptr);
// The topic of the GUID was enabled, changed its QoS or went: the
// built-in topic readers update its instance alone.  The caller holds no
// lock of the engine.
void announceTopicChange(int32_t domainId, const PRESGuid &topic);
}  // namespace zuv::pres

namespace zuv::pres {
// A reader discovery fills is brought up to date before its cache is read
// (nothing for any other reader).  The caller holds no lock of the engine.
void catchUpFeed(PRESPsReader *reader);
}  // namespace zuv::pres

struct PRESPsReader : zuv::pres::PsEndpoint {
    PRESPsReaderProperty property{};
    // What property.property and property.dataTags refer to.
    zuv::pres::KeptPropertyList keptProperties;
    zuv::pres::KeptPropertyList keptDataTags;
    // Its read conditions (their triggers follow the cache).
    std::mutex conditionsMutex;
    std::vector<zuv::pres::ReadCondition *> conditions;
    std::vector<std::unique_ptr<zuv::pres::ReaderIndex>> indexes;  // conditionsMutex
    // The plug-in's sample pools of a fed reader: the feed fills samples
    // from them outside the reader's lock, the cache gives them back under
    // it (this one is taken after the reader's, never before; it outlives
    // the cache).  Held for a sample's get, fill or return alone.
    zuv::osapi::SpinLock nativePoolLock;
    std::unique_ptr<zuv::pres::LocalReader> local;  // goes first
    // Its topic queries in creation order (topic_query.cpp).
    std::mutex topicQueriesMutex;
    std::vector<zuv::pres::TopicQuery *> topicQueries;
    // Set while discovery feeds the reader (null for every other reader).
    std::atomic<zuv::pres::ReaderFeed *> feed{nullptr};
    // Protocol statuses planted towards one writer.
    std::mutex plantedMutex;
    std::map<std::array<uint32_t, 4>, PRESMatchedPublicationDataReaderProtocolStatus> plantedByPublication;
};

struct PRESGroup {
    PRESEntityHead head{};  // first
    bool writers = true;    // a writer group
    bool builtin = false;   // not one of the application's
    PRESParticipant *participant = nullptr;
    REDAExclusiveArea *area = nullptr;
    zuv::pres::UserObject userObject;
    mutable std::mutex mutex;  // guards what follows
    PRESPsWriterGroupProperty writerProperty{};
    PRESPsReaderGroupProperty readerProperty{};
    std::string partition;
    std::vector<std::string> partitionNames;
    std::vector<uint8_t> groupData;
    std::string entityName;
    std::string roleName;
    const void *listener = nullptr;
    uint32_t mask = 0;
    std::vector<zuv::pres::PsEndpoint *> endpoints;
    int32_t coherentDepth = 0;
    int64_t coherentSequence = 0;  // the group's coherent sets so far
    int32_t suspensionDepth = 0;
    int32_t accessDepth = 0;
    // Samples held while publications are suspended, in write order.
    std::mutex heldMutex;
    std::vector<std::pair<PRESPsWriter *, zuv::pres::SerializedSample *>> held;
};

struct PRESPsWriterGroup : PRESGroup {};
struct PRESPsReaderGroup : PRESGroup {};

#endif
