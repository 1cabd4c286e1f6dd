// Building and deleting the logger's DDS entities: its participant (given
// or its own), the log and State topics (found by name or created), the
// publisher and the two writers, and with remote administration the
// subscriber, the command topics, the reader of the requests addressed to
// this logger and the response writer.  A failure releases what was built.
#include <cstdio>
#include <cstring>

#include "common/diagnostics.h"
#include "dds_c/dds_c_content_filtered_topic.h"
#include "dds_c/dds_c_datareader.h"
#include "dds_c/dds_c_datawriter.h"
#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_entity.h"
#include "dds_c/dds_c_policy_property.h"
#include "dds_c/dds_c_publisher.h"
#include "dds_c/dds_c_subscriber.h"
#include "infrastructure/participant_access.h"
#include "entities/dds_entities_impl.h"
#include "logger/dist_logger_impl.h"
#include "qolvcore/osapi.h"

using zuv::dl::report;

namespace {

// A build step usually fetches one QoS, makes one entity and stores its pointer in the zeroed
// record at once, so the record tells at any moment what exists. ZUV_DL_DDSEntities_create runs
// the steps in order of dependence, and the first one that fails ends the chain and sends the
// half-filled record to ZUV_DL_DDSEntities_destroy. Deletion goes by the non-null pointers, users
// before what they use. The participantCreatedHere flag and the owned topic pointers keep the
// application's own participant and topics out of it. The getters at the end hand out the stored
// pointers and ids.
constexpr const char *kCreate = "ZUV_DL_DDSEntities_create";
constexpr const char *kDelete = "ZUV_DL_DDSEntities_deleteContainedEntities";
// Set to "true" by makeStateWriter on top of whatever the QoS holds; the State writer's data
// request and data return callbacks belong to this mode.
constexpr const char *kDeferredWrite = "dds.data_writer.enable_deferred_write";

// A QoS record initialized for a scope.
template <typename Qos, DDS_ReturnCode_t (*Initialize)(Qos *), DDS_ReturnCode_t (*Finalize)(Qos *)>
struct QosRecord {
    Qos value;
    // While this is false the value must not be read, so the build steps test it first, ahead of
    // the call that fills the value.
    bool ready;
    QosRecord() : ready(Initialize(&value) == DDS_RETCODE_OK) {}
    // Runs on every way out of a build step, early failures included. A value whose initialization
    // failed is not finalized.
    ~QosRecord() {
        if (ready) Finalize(&value);
    }
    // A copy would share the strings and sequences inside the value, and both destructors would
    // then finalize them.
    QosRecord(const QosRecord &) = delete;
    QosRecord &operator=(const QosRecord &) = delete;
};
using ParticipantQos =
    QosRecord<DDS_DomainParticipantQos, DDS_DomainParticipantQos_initialize, DDS_DomainParticipantQos_finalize>;
using TopicQos = QosRecord<DDS_TopicQos, DDS_TopicQos_initialize, DDS_TopicQos_finalize>;
using PublisherQos = QosRecord<DDS_PublisherQos, DDS_PublisherQos_initialize, DDS_PublisherQos_finalize>;
using WriterQos = QosRecord<DDS_DataWriterQos, DDS_DataWriterQos_initialize, DDS_DataWriterQos_finalize>;
using SubscriberQos = QosRecord<DDS_SubscriberQos, DDS_SubscriberQos_initialize, DDS_SubscriberQos_finalize>;
using ReaderQos = QosRecord<DDS_DataReaderQos, DDS_DataReaderQos_initialize, DDS_DataReaderQos_finalize>;

// The filtered topic is made under a name of its own, next to the request topic it is based on.
constexpr const char *kCommandFilterName = "CommandRequestContentFilteredTopic";
// %0 and %1 stand for the first and second parameter, so makeCommandFilter must pass the host id
// before the application id.
constexpr const char *kCommandFilterExpression =
    "targetHostAndAppId.rtps_host_id = %0 and targetHostAndAppId.rtps_app_id = %1";
// Room for a 32-bit identifier in decimal, sign included.
constexpr size_t kIdentifierTextSize = 15;

// What differs between the topics the logger makes.
struct TopicRecipe {
    // Used for the lookup of an existing topic, for the topic's QoS and for its creation.
    const char *name;
    const char *typeName;
    // Called with typeName just before the topic is created, since DDS creates a topic only for a
    // type name registered with that participant.
    DDS_ReturnCode_t (*registerType)(DDS_DomainParticipant *, const char *);
    const char *registerFailure;
    const char *qosFailure;
    const char *createFailure;
};

const TopicRecipe kLogTopic = {ZUV_DL_LOG_TOPIC_NAME,
                               ZUV_DL_LOG_MESSAGE_TYPE_NAME,
                               ZUV_DL_LogMessageTypeSupport_register_type,
                               "Unable to register type for LogMessage",
                               "Unable to create QoS for LogMessage Topic",
                               "Unable to create logTopic"};
const TopicRecipe kStateTopic = {ZUV_DL_STATE_TOPIC_NAME,
                                 ZUV_DL_STATE_TYPE_NAME,
                                 ZUV_DL_ADMIN_StateTypeSupport_register_type,
                                 "Unable to register State type",
                                 "Unable to get QoS of State's Topic",
                                 "Unable to create stateTopic"};

// This recipe and the next are used only with remote administration enabled.
const TopicRecipe kCommandRequestTopic = {ZUV_DL_COMMAND_REQUEST_TOPIC_NAME,
                                          ZUV_DL_COMMAND_REQUEST_TYPE_NAME,
                                          ZUV_DL_ADMIN_CommandRequestTypeSupport_register_type,
                                          "Unable to register CommandRequest type",
                                          "Unable to get QoS for CommandRequest's Topic",
                                          "Unable to create CommandRequest Topic"};
const TopicRecipe kCommandResponseTopic = {ZUV_DL_COMMAND_RESPONSE_TOPIC_NAME,
                                           ZUV_DL_COMMAND_RESPONSE_TYPE_NAME,
                                           ZUV_DL_ADMIN_CommandResponseTypeSupport_register_type,
                                           "Unable to register CommandResponse Type",
                                           "Unable to get QoS for CommandResponse Topic",
                                           "Unable to create commandResponse Topic"};

// The constant false lets a step end with "return fail(...)" or put the call behind "||", as
// makePublisher does.
bool fail(const char *message) {
    report(kCreate, message);
    return false;
}

// The logger's identity: the participant's host and application ids, or,
// for ids left to the middleware (0), the words of its GUID prefix.
bool readIdentity(ZUV_DL_DDSEntities *e) {
    ParticipantQos qos;
    if (!qos.ready || DDS_DomainParticipant_get_qos(e->participant, &qos.value) != DDS_RETCODE_OK) {
        return fail("Unable to get Domain Participant QoS to create update HostId and AppId:");
    }
    DDS_GUID_t guid = DDS_GUID_INITIALIZER;
    DDS_Entity_get_guid(DDS_DomainParticipant_as_entity(e->participant), &guid);
    // Puts four bytes together, most significant first: 0A 00 00 01 becomes 0x0A000001, which is
    // 167772161. The casts to uint32_t come before the shifts because a byte of 0x80 or more moved
    // up 24 bits would not fit a signed int.
    auto word = [&guid](int first) {
        return DDS_Long(uint32_t(guid.value[first]) << 24 | uint32_t(guid.value[first + 1]) << 16 |
                        uint32_t(guid.value[first + 2]) << 8 | uint32_t(guid.value[first + 3]));
    };
    const DDS_WireProtocolQosPolicy &wire = qos.value.wire_protocol;
    // The two ids are chosen independently, so one may come from the QoS and the other from the
    // GUID. An id above 0x7FFFFFFF turns negative in DDS_Long: 0xFFFFFFFE is kept as -2.
    e->hostId = wire.rtps_host_id != 0 ? DDS_Long(wire.rtps_host_id) : word(0);
    e->appId = wire.rtps_app_id != 0 ? DDS_Long(wire.rtps_app_id) : word(4);
    return true;
}

bool makeParticipant(ZUV_DL_DDSEntities *e, const ZUV_DL_Options *options) {
    // A given participant is only borrowed: participantCreatedHere stays false, and deletion
    // leaves the participant to the application. The options' domain_id plays no part then.
    if (options->participant != nullptr) {
        e->participant = options->participant;
        return true;
    }
    ParticipantQos qos;
    if (!qos.ready || ZUV_DL_DDSEntities_getDomainParticipantQos(e, &qos.value) != DDS_RETCODE_OK) {
        return fail("Unable to get Domain Participant QoS");
    }
    e->participant = DDS_DomainParticipantFactory_create_participant(e->factory, options->domain_id, &qos.value,
                                                                     nullptr, DDS_STATUS_MASK_NONE);
    if (e->participant == nullptr) return fail("Unable to create Domain Participant");
    // Set only once the participant exists, because deletion takes this flag as leave to delete
    // it.
    e->participantCreatedHere = DDS_BOOLEAN_TRUE;
    return true;
}

// The topic of the recipe: one of the application's by that name, or a new
// one of the record's own.
bool makeTopic(ZUV_DL_DDSEntities *e, const TopicRecipe &recipe, DDS_Topic **topic, DDS_Topic **owned) {
    // The lookup finds any topic description of that name, a content filtered topic as well as a
    // plain one, so the narrowing decides whether it can be used. On this path *owned stays null,
    // which keeps the application's topic from being deleted, and neither the type nor the QoS is
    // touched.
    DDS_TopicDescription *found = DDS_DomainParticipant_lookup_topicdescription(e->participant, recipe.name);
    if (found != nullptr && (*topic = DDS_Topic_narrow(found)) != nullptr) return true;
    if (recipe.registerType(e->participant, recipe.typeName) != DDS_RETCODE_OK) return fail(recipe.registerFailure);
    TopicQos qos;
    if (!qos.ready || ZUV_DL_DDSEntities_getTopicQos(e, &qos.value, recipe.name) != DDS_RETCODE_OK) {
        return fail(recipe.qosFailure);
    }
    *topic = DDS_DomainParticipant_create_topic(e->participant, recipe.name, recipe.typeName, &qos.value, nullptr,
                                                DDS_STATUS_MASK_NONE);
    if (*topic == nullptr) return fail(recipe.createFailure);
    *owned = *topic;
    return true;
}

bool makePublisher(ZUV_DL_DDSEntities *e) {
    PublisherQos qos;
    if (!qos.ready || ZUV_DL_DDSEntities_getPublisherQos(e, &qos.value) != DDS_RETCODE_OK) {
        return fail("Unable to get publisher QoS");
    }
    e->publisher = DDS_DomainParticipant_create_publisher(e->participant, &qos.value, nullptr, DDS_STATUS_MASK_NONE);
    // The failure is reported only for a null publisher; the result is true exactly when the
    // publisher exists.
    return e->publisher != nullptr || fail("Unable to create publisher");
}

bool makeLogWriter(ZUV_DL_DDSEntities *e) {
    WriterQos qos;
    if (!qos.ready || ZUV_DL_DDSEntities_getDataWriterQos(e, &qos.value, ZUV_DL_LOG_TOPIC_NAME) != DDS_RETCODE_OK) {
        return fail("Unable to get QoS for LogMessage DataWriter");
    }
    DDS_DataWriter *writer =
        DDS_Publisher_create_datawriter(e->publisher, e->logTopic, &qos.value, nullptr, DDS_STATUS_MASK_NONE);
    if (writer == nullptr) return fail("Unable to create logMessage DataWriter");
    // The typed pointer refers to the same writer, which belongs to the publisher and is deleted
    // through it.
    e->logWriter = ZUV_DL_LogMessageDataWriter_narrow(writer);
    return true;
}

// Beyond what the other writers need, this one gets the deferred write property before it is
// created and a listener afterwards.
bool makeStateWriter(ZUV_DL_DDSEntities *e, ZUV_DL_DistLogger *logger) {
    WriterQos qos;
    if (!qos.ready || ZUV_DL_DDSEntities_getDataWriterQos(e, &qos.value, ZUV_DL_STATE_TOPIC_NAME) != DDS_RETCODE_OK) {
        return fail("Unable to get QoS of State's DataWriter");
    }
    // Every send asks for the State current then.
    if (DDS_PropertyQosPolicyHelper_assert_property(&qos.value.property, kDeferredWrite, "true", DDS_BOOLEAN_FALSE) !=
        DDS_RETCODE_OK) {
        return fail(
            "Unable to set PROPERTY_NAME_DDS_DATA_WRITER_ENABLE_DEFERRED_WRITE property in State DataWriter QoS");
    }
    DDS_DataWriter *writer =
        DDS_Publisher_create_datawriter(e->publisher, e->stateTopic, &qos.value, nullptr, DDS_STATUS_MASK_NONE);
    if (writer == nullptr) return fail("Unable to create State DataWriter");
    e->stateWriter = ZUV_DL_ADMIN_StateDataWriter_narrow(writer);
    DDS_DataWriterListener &listener = e->stateWriterListener;
    // Clears the callbacks that are not set below, so that the middleware finds null there.
    listener = DDS_DataWriterListener{};
    // Handed back to each callback as its first argument; this is how the callbacks reach the
    // logger, so the logger must outlive the State writer.
    listener.listener_data = logger;
    listener.on_publication_matched = ZUV_DL_DDSEntities_stateWriterOnPublicationMatched;
    listener.on_data_request = ZUV_DL_DDSEntities_stateWriterOnDataRequest;
    listener.on_data_return = ZUV_DL_DDSEntities_stateWriterOnDataReturn;
    // The writer is created without a listener and gets it here, after stateWriter is stored and
    // the listener is complete. From this call on a callback may run on a middleware thread, even
    // before the build has ended.
    if (DDS_DataWriter_set_listener(writer, &listener, DDS_PUBLICATION_MATCHED_STATUS) != DDS_RETCODE_OK) {
        return fail("Unable to set listener in State DataWrite");
    }
    return true;
}

bool makeSubscriber(ZUV_DL_DDSEntities *e) {
    SubscriberQos qos;
    if (!qos.ready || ZUV_DL_DDSEntities_getSubscriberQos(e, &qos.value) != DDS_RETCODE_OK) {
        return fail("Unable to get Subscriber QoS");
    }
    e->subscriber = DDS_DomainParticipant_create_subscriber(e->participant, &qos.value, nullptr, DDS_STATUS_MASK_NONE);
    return e->subscriber != nullptr || fail("Unable to create Subscriber");
}

// The requests addressed to this logger: its host and application ids,
// in decimal, are the filter's two parameters.
bool makeCommandFilter(ZUV_DL_DDSEntities *e) {
    char host[kIdentifierTextSize];
    char app[kIdentifierTextSize];
    // The longest text, "-2147483648", takes 11 characters and a terminator, so it fits. The
    // decimal form is signed: a host id of 167772161 and an application id of -2 give the
    // parameters "167772161" and "-2".
    std::snprintf(host, sizeof host, "%d", int(e->hostId));
    std::snprintf(app, sizeof app, "%d", int(e->appId));
    char *values[] = {host, app};
    DDS_StringSeq parameters = DDS_SEQUENCE_INITIALIZER;
    // The sequence borrows the array on the stack: length 2, room for 2, nothing allocated.
    if (!DDS_StringSeq_loan_contiguous(&parameters, values, 2, 2)) {
        return fail("Unable to initialize the parameters of commandRequest's Content Filtered Topic");
    }
    DDS_ContentFilteredTopic *filtered = DDS_DomainParticipant_create_contentfilteredtopic(
        e->participant, kCommandFilterName, e->commandRequestTopic, kCommandFilterExpression, &parameters);
    // Comes before the test of the result, so the loan ends on both outcomes and the sequence
    // never holds on to the local array.
    DDS_StringSeq_unloan(&parameters);
    if (filtered == nullptr) return fail("Unable to create commandRequest Content Filtered Topic");
    // Kept as a topic description, the form a reader is created from; deletion narrows it back.
    e->commandRequestFilteredTopic = DDS_ContentFilteredTopic_as_topicdescription(filtered);
    return true;
}

bool makeCommandReader(ZUV_DL_DDSEntities *e) {
    ReaderQos qos;
    if (!qos.ready ||
        ZUV_DL_DDSEntities_getDataReaderQos(e, &qos.value, ZUV_DL_COMMAND_REQUEST_TOPIC_NAME) != DDS_RETCODE_OK) {
        return fail("Unable to get QoS for CommandRequest Reader");
    }
    // Reads from the filtered topic and not from commandRequestTopic, so requests for other
    // loggers do not show up in this reader.
    DDS_DataReader *reader = DDS_Subscriber_create_datareader(e->subscriber, e->commandRequestFilteredTopic, &qos.value,
                                                              nullptr, DDS_STATUS_MASK_NONE);
    if (reader == nullptr) return fail("Unable to create CommandRequest DataReader");
    e->commandRequestReader = ZUV_DL_ADMIN_CommandRequestDataReader_narrow(reader);
    return true;
}

bool makeCommandResponseWriter(ZUV_DL_DDSEntities *e) {
    WriterQos qos;
    if (!qos.ready ||
        ZUV_DL_DDSEntities_getDataWriterQos(e, &qos.value, ZUV_DL_COMMAND_RESPONSE_TOPIC_NAME) != DDS_RETCODE_OK) {
        return fail("Unable to get QoS for CommandResponse DataWriter");
    }
    DDS_DataWriter *writer = DDS_Publisher_create_datawriter(e->publisher, e->commandResponseTopic, &qos.value, nullptr,
                                                             DDS_STATUS_MASK_NONE);
    if (writer == nullptr) return fail("Unable to create CommandResponse DataWriter");
    e->commandResponseWriter = ZUV_DL_ADMIN_CommandResponseDataWriter_narrow(writer);
    return true;
}

// What remote administration adds: a reader of the requests addressed to
// this logger and a writer of the responses.
bool buildAdministration(ZUV_DL_DDSEntities *e) {
    // The filter needs the request topic, and the reader needs the subscriber and the filter. The
    // response writer goes into the publisher that build made earlier, so this must run after it.
    return makeSubscriber(e) &&
           makeTopic(e, kCommandRequestTopic, &e->commandRequestTopic, &e->ownedCommandRequestTopic) &&
           makeCommandFilter(e) &&
           makeTopic(e, kCommandResponseTopic, &e->commandResponseTopic, &e->ownedCommandResponseTopic) &&
           makeCommandReader(e) && makeCommandResponseWriter(e);
}

bool build(ZUV_DL_DDSEntities *e, ZUV_DL_DistLogger *logger) {
    const ZUV_DL_Options *options = zuv::dl::optionsOf(logger);
    // The order matters: topics, identity and publisher need the participant, and the writers need
    // their topics and the publisher. Each "&&" keeps the later steps from running on a null
    // pointer.
    const bool published = makeParticipant(e, options) && readIdentity(e) &&
                           makeTopic(e, kLogTopic, &e->logTopic, &e->ownedLogTopic) &&
                           makeTopic(e, kStateTopic, &e->stateTopic, &e->ownedStateTopic) && makePublisher(e) &&
                           makeLogWriter(e) && makeStateWriter(e, logger);
    if (!published) return false;
    // Without remote administration the build is complete here and the subscriber and command
    // fields stay null.
    return !options->remote_administration_enabled || buildAdministration(e);
}

// Reports a failed deletion; the code is kept as the result.
void check(DDS_ReturnCode_t rc, const char *message, DDS_ReturnCode_t *result) {
    if (rc == DDS_RETCODE_OK) return;
    report(kDelete, message, ZUV_DL_WARNING_LEVEL);
    *result = rc;
}

void deleteOwnedTopic(ZUV_DL_DDSEntities *e, DDS_Topic **owned, DDS_ReturnCode_t *result) {
    // Null means that the topic was found and not made here, or that the build never got to it.
    if (*owned == nullptr) return;
    check(DDS_DomainParticipant_delete_topic(e->participant, *owned), "Unable to delete topic", result);
    *owned = nullptr;
}

}  // namespace

extern "C" {

// Returns a complete record, which the caller gives back to ZUV_DL_DDSEntities_destroy, or null
// after a reported failure.
ZUV_DL_DDSEntities *ZUV_DL_DDSEntities_create(ZUV_DL_DistLogger *logger, DDS_DomainParticipantFactory *factory) {
    if (logger == nullptr) {
        report(kCreate, "ZUV_DL_Distlogger is NULL");
        return nullptr;
    }
    const ZUV_DL_Options *options = zuv::dl::optionsOf(logger);
    if (options == nullptr) {
        report(kCreate, "ZUV_DL_Options is NULL, expected initialized variable");
        return nullptr;
    }
    ZUV_DL_DDSEntities *e = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&e, ZUV_DL_DDSEntities)) {
        report(kCreate, "Unable to allocate memory for ZUV_DL_DDSEntities");
        return nullptr;
    }
    // Must come before the first field is set: deletion trusts null pointers, also after a build
    // that stopped halfway.
    ZUV_DL_DDSEntities_initialize(e);
    // The three names point into the options and are read again by the QoS functions, so the
    // options' strings must stay valid for as long as those are used with this record.
    e->qosLibrary = options->qos_library;
    e->qosProfile = options->qos_profile;
    e->applicationKind = options->application_kind;
    // With a given participant the factory argument is ignored in favour of the participant's own
    // factory, where the QoS profiles are then looked up.
    e->factory =
        options->participant != nullptr
            ? DDS_DomainParticipant_get_participant_factoryI(DDS_DomainParticipant_as_entity(options->participant))
            : factory;
    // Only a warning: each QoS function makes the same check again and falls back to the defaults.
    // No message appears when either name is null.
    if (e->qosLibrary != nullptr && e->qosProfile != nullptr && !zuv::dl::usesProfile(e)) {
        report(kCreate, "QoS Library and Profile cannot be found, using default QoS", ZUV_DL_WARNING_LEVEL);
    }
    // Comes before the build, because the State writer's callbacks can start as soon as its
    // listener is set.
    zuv::dl::resetInitialStateSent();
    if (!build(e, logger)) {
        // Deletes the entities made so far and frees the record.
        ZUV_DL_DDSEntities_destroy(e);
        return nullptr;
    }
    return e;
}

// Frees the record even when a deletion failed; the return code is dropped, and only the printed
// warnings tell of it.
void ZUV_DL_DDSEntities_destroy(ZUV_DL_DDSEntities *entities) {
    if (entities == nullptr) return;
    ZUV_DL_DDSEntities_deleteContainedEntities(entities);
    ZUVOsapiHeap_freeStructure(entities);
}

DDS_ReturnCode_t ZUV_DL_DDSEntities_deleteContainedEntities(ZUV_DL_DDSEntities *e) {
    if (e == nullptr) {
        report(kDelete, "ZUV_DL_DDSEntities is NULL. Cannot delete it again", ZUV_DL_WARNING_LEVEL);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    // Covers a build that failed at the participant and a second call on the same record; both
    // return OK.
    if (e->participant == nullptr) return result;
    if (e->subscriber != nullptr) {
        // The reader goes first, since DDS refuses to delete a subscriber that still has readers.
        check(DDS_Subscriber_delete_contained_entities(e->subscriber),
              "Unable to delete subscriber's contained entities", &result);
        check(DDS_DomainParticipant_delete_subscriber(e->participant, e->subscriber), "Unable to delete subscriber",
              &result);
        e->subscriber = nullptr;
        // The reader went with its subscriber, so the getter must not hand it out any more.
        e->commandRequestReader = nullptr;
    }
    if (e->publisher != nullptr) {
        // Takes the log, State and response writers together; their pointers are cleared below
        // even when the call fails.
        check(DDS_Publisher_delete_contained_entities(e->publisher), "Unable to delete publisher's contained entities",
              &result);
        check(DDS_DomainParticipant_delete_publisher(e->participant, e->publisher), "Unable to delete publisher",
              &result);
        e->publisher = nullptr;
        e->logWriter = nullptr;
        e->stateWriter = nullptr;
        e->commandResponseWriter = nullptr;
    }
    // Stands between its reader, deleted above, and the request topic it is based on, deleted
    // below. DDS refuses to delete a topic that is still in use.
    if (e->commandRequestFilteredTopic != nullptr) {
        check(DDS_DomainParticipant_delete_contentfilteredtopic(
                  e->participant, DDS_ContentFilteredTopic_narrow(e->commandRequestFilteredTopic)),
              "Unable to delete commandRequest Content Filtered Topic", &result);
        e->commandRequestFilteredTopic = nullptr;
    }
    deleteOwnedTopic(e, &e->ownedLogTopic, &result);
    deleteOwnedTopic(e, &e->ownedStateTopic, &result);
    deleteOwnedTopic(e, &e->ownedCommandRequestTopic, &result);
    deleteOwnedTopic(e, &e->ownedCommandResponseTopic, &result);
    if (e->participantCreatedHere) {
        // DDS does not delete a participant that still contains entities, so leftovers are removed
        // first. This would also remove an application's entities, hence the test of the flag.
        check(DDS_DomainParticipant_delete_contained_entities(e->participant),
              "Unable to delete contained entities from Domain Participant", &result);
        check(DDS_DomainParticipantFactory_delete_participant(e->factory, e->participant),
              "Unable to delete participant", &result);
        e->participantCreatedHere = DDS_BOOLEAN_FALSE;
    }
    // Cleared for a borrowed participant too, which turns a repeated call into a no-op.
    e->participant = nullptr;
    return result;
}

void ZUV_DL_DDSEntities_initialize(ZUV_DL_DDSEntities *entities) {
    if (entities == nullptr) {
        report("ZUV_DL_DDSEntities_initialize", "ZUV_DL_DDSEntities is NULL");
        return;
    }
    // Releases nothing: on a record already built, the pointers would be lost and the entities
    // left behind.
    std::memset(static_cast<void *>(entities), 0, sizeof *entities);
}

// This getter and those below read the record without a null test, so they need a valid one.
DDS_Long ZUV_DL_DDSEntities_getRtpsHostId(const ZUV_DL_DDSEntities *e) { return e->hostId; }
DDS_Long ZUV_DL_DDSEntities_getRtpsAppId(const ZUV_DL_DDSEntities *e) { return e->appId; }
DDS_DomainParticipant *ZUV_DL_DDSEntities_getDomainParticipant(const ZUV_DL_DDSEntities *e) { return e->participant; }
ZUV_DL_LogMessageDataWriter *ZUV_DL_DDSEntities_getLogMessageWriter(const ZUV_DL_DDSEntities *e) {
    return e->logWriter;
}
ZUV_DL_ADMIN_StateDataWriter *ZUV_DL_DDSEntities_getStateWriter(const ZUV_DL_DDSEntities *e) { return e->stateWriter; }
// Null without remote administration, as is the response writer.
ZUV_DL_ADMIN_CommandRequestDataReader *ZUV_DL_DDSEntities_getCommandRequestReader(const ZUV_DL_DDSEntities *e) {
    return e->commandRequestReader;
}
ZUV_DL_ADMIN_CommandResponseDataWriter *ZUV_DL_DDSEntities_getCommandResponseWriter(const ZUV_DL_DDSEntities *e) {
    return e->commandResponseWriter;
}

}  // extern "C"
