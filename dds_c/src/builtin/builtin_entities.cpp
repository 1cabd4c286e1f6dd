// The lifecycle of the built-in entities: enabling them in one fixed
// order with the participant, the internal service-request endpoints,
// and their deletion (the internal groups when the application empties
// the participant, everything when the participant goes).
#include "builtin/builtin_registry.h"
#include "builtin/instance_state_channel.h"
#include "builtin/participant_generic_message_listener.h"
#include "builtin/service_request_channel.h"
#include "dds_c/dds_c_datareader.h"
#include "dds_c/dds_c_datareader_qos.h"
#include "dds_c/dds_c_datawriter_qos.h"
#include "dds_c/dds_c_entity.h"
#include "dds_c/dds_c_log.h"
#include "infrastructure/activity_scope.h"
#include "infrastructure/endpoint_access.h"
#include "domain/domain_participant_service.h"
#include "infrastructure/participant_access.h"
#include "qolvcore/pres_ps_reader.h"
#include "security/trust_plugins.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"

// Brings up and tears down the entities held in a DDS_Builtin. DDS_Builtin_enableI drives the way
// up: topics first, then the discovery readers, then the internal groups with their endpoints, and
// last the secure endpoints. DDS_Builtin_shutdownI runs the other way, starting with
// DDS_Builtin_delete_non_user_entities, so that endpoints are gone before their groups and topics.
// The slots in DDS_Builtin are the shared state: a null slot means there is nothing to enable or
// delete, and the service-request creators fill a slot only while it is null. Steps log their own
// failure and stop the sequence, except for the instance-state response topics.
#define SUBMODULE DDS_SUBMODULE_MASK_BUILTIN

extern "C" {
// These functions are declared here by hand with C linkage, which carries no parameter types. A
// signature that drifts from the definition would still link, so both must be changed together.
// The calls below pass null for the created and needs_enable outputs.
DDS_Subscriber *DDS_DomainParticipant_get_builtin_subscriberI(DDS_DomainParticipant *self, DDS_Boolean *created,
                                                              DDS_Boolean *needs_enable, DDS_Boolean create,
                                                              DDS_Long kind);
DDS_Publisher *DDS_DomainParticipant_get_builtin_publisherI(DDS_DomainParticipant *self, DDS_Boolean *created,
                                                            DDS_Boolean *needs_enable, DDS_Boolean create);
DDS_Topic *DDS_DomainParticipant_create_builtin_topic_disabledI(DDS_DomainParticipant *self, DDS_Boolean *needs_enable,
                                                                const char *topic_name);
REDAWorker *DDS_DomainParticipant_get_workerI(DDS_Entity *self);
}

namespace {

constexpr const char *kEnable = "DDS_Builtin_enableI";
constexpr const char *kShutdown = "DDS_Builtin_shutdownI";
constexpr const char *kDeleteNonUser = "DDS_Builtin_delete_non_user_entities";
// All 32 bits are set, so a listener installed with this mask is registered for every status kind.
constexpr DDS_StatusMask kAllStatuses = 0xFFFFFFFFu;

// Ties a reader QoS to a scope, so each early return in the functions that fill it still finalizes
// it. Copying is deleted because a member-wise copy would have two destructors finalize what one
// initialize set up.
struct LocalReaderQos {
    DDS_DataReaderQos value;
    LocalReaderQos() { DDS_DataReaderQos_initialize(&value); }
    ~LocalReaderQos() { DDS_DataReaderQos_finalize(&value); }
    LocalReaderQos(const LocalReaderQos &) = delete;
    LocalReaderQos &operator=(const LocalReaderQos &) = delete;
};

// The writer counterpart of LocalReaderQos, with the same rule: one initialize, one finalize, no
// copies.
struct LocalWriterQos {
    DDS_DataWriterQos value;
    LocalWriterQos() { DDS_DataWriterQos_initialize(&value); }
    ~LocalWriterQos() { DDS_DataWriterQos_finalize(&value); }
    LocalWriterQos(const LocalWriterQos &) = delete;
    LocalWriterQos &operator=(const LocalWriterQos &) = delete;
};

// Enables the entity when there is one; false (logged) when that fails.
bool enableEntity(DDS_Entity *entity, const char *name) {
    // A null entity counts as success. The && chains below rely on this to pass over entities that
    // this participant does not have, such as the secure topics when security is off.
    if (entity == nullptr || DDS_Entity_enable(entity) == DDS_RETCODE_OK) return true;
    DDSLog_exception(SUBMODULE, kEnable, ZUV_LOG_ENABLE_FAILURE_s, name);
    return false;
}

// These overloads turn each typed pointer into the DDS_Entity that enableEntity takes, and keep
// null as null so that the conversion functions are not called without an object.
DDS_Entity *entity(DDS_Topic *t) { return t != nullptr ? DDS_Topic_as_entity(t) : nullptr; }
DDS_Entity *entity(DDS_DataReader *r) { return r != nullptr ? DDS_DataReader_as_entity(r) : nullptr; }
DDS_Entity *entity(DDS_DataWriter *w) { return w != nullptr ? DDS_DataWriter_as_entity(w) : nullptr; }
DDS_Entity *entity(DDS_Subscriber *s) { return s != nullptr ? DDS_Subscriber_as_entity(s) : nullptr; }
DDS_Entity *entity(DDS_Publisher *p) { return p != nullptr ? DDS_Publisher_as_entity(p) : nullptr; }

// The text travels as an argument to "%s", so a percent sign in it would be printed and not read
// as a format.
void logEnabled(const char *text) {
    DDSLog_messageParamString(DDS_LOG_LEVEL_LOCAL, SUBMODULE, kEnable, ZUV_LOG_ENABLE_TEMPLATE, "%s", text);
}

// The service-request channel runs once it is configured and its type is
// known to the participant.
bool channelOn(DDS_DomainParticipant *participant) {
    // DDS_Builtin_enableI asks this once and hands the answer on, so that the topics, the
    // endpoints and the secure endpoints of one enable run all follow the same decision.
    return DDS_DomainParticipant_is_service_request_channel_enabledI(participant) &&
           DDS_Builtin_has_service_request_typeI(participant);
}

bool enableDiscoveryTopics(DDS_Builtin *self) {
    // The chain stops at the first topic that fails. Topics already enabled by then stay enabled,
    // since nothing here undoes them.
    return enableEntity(entity(self->subscription_topic), "built-in subscription topic") &&
           enableEntity(entity(self->publication_topic), "built-in publication topic") &&
           enableEntity(entity(self->topic_topic), "built-in topic topic") &&
           enableEntity(entity(self->participant_topic), "built-in participant topic");
}

bool enableInternalTopics(DDS_Builtin *self) {
    // The secure and message topics may be null here and are then skipped. When the channel runs,
    // DDS_Builtin_assert_service_request_internal_topics has to come first, or a topic it makes
    // would miss this enable step.
    return enableEntity(entity(self->internal_service_request_topic), "internal service request topic") &&
           enableEntity(entity(self->internal_secure_service_request_topic), "internal secure service request topic") &&
           enableEntity(entity(self->stateless_message_topic), "built-in participant stateless message topic") &&
           enableEntity(entity(self->volatile_message_secure_topic),
                        "built-in participant volatile message secure topic");
}

bool enableDiscoveryReaders(DDS_Builtin *self) {
    // The subscriber comes before its readers because DDS refuses to enable an entity whose
    // factory is not yet enabled.
    return enableEntity(entity(self->subscriber), "built-in subscriber") &&
           enableEntity(entity(self->subscription_reader), "built-in subscription data reader") &&
           enableEntity(entity(self->publication_reader), "built-in publication data reader") &&
           enableEntity(entity(self->topic_reader), "built-in topic data reader") &&
           enableEntity(entity(self->participant_reader), "built-in participant data reader") &&
           enableEntity(entity(self->service_request_user_reader), "service request user data reader");
}

// Creates the plain, non-secure pair and does not enable it itself. enableInternalGroups does that
// later, once the handlers are in place and each group is enabled.
bool createChannelEndpoints(DDS_Builtin *self, DDS_DomainParticipant *participant) {
    if (!DDS_Builtin_create_service_request_datareader(self, participant, DDS_BOOLEAN_FALSE)) {
        DDSLog_exception(SUBMODULE, kEnable, ZUV_LOG_CREATION_FAILURE_s, "service request data reader");
        return false;
    }
    // The two creators report differently: the reader's returns a boolean, the writer's returns
    // the writer itself, with null for failure.
    if (DDS_Builtin_create_service_request_datawriter(self, participant, DDS_BOOLEAN_FALSE) == nullptr) {
        DDSLog_exception(SUBMODULE, kEnable, ZUV_LOG_CREATION_FAILURE_s, "service request data writer");
        return false;
    }
    return true;
}

// Another participant's report of the locators its pings reach: the
// forwarder refused it unless it was about its sender, and the
// application's "DDSServiceRequest" reader has shown it before the
// dispatch.  The participant itself needs nothing more of it.
int acceptReachabilityReport(void *, int *, int32_t, const void *, const void *, REDAWorker *) { return 1; }

// The groups of the meta subscriber and the publisher, with the plain
// service-request endpoints when the channel runs.
bool enableInternalGroups(DDS_Builtin *self, DDS_DomainParticipant *participant, bool channel) {
    // Passing true for create asks the participant to make the meta subscriber if it does not have
    // one yet.
    DDS_Subscriber *meta = DDS_DomainParticipant_get_builtin_subscriberI(
        participant, nullptr, nullptr, DDS_BOOLEAN_TRUE, DDS_BUILTIN_META_SUBSCRIBER_KIND);
    // The endpoint creators use self->meta_subscriber and not the pointer returned here, so the
    // two must be the same object. A mismatch ends the enable before any reader is made in the
    // wrong group.
    if (meta == nullptr || meta != self->meta_subscriber) {
        DDSLog_exception(SUBMODULE, kEnable, DDS_LOG_GET_FAILURE_s, "builtin meta subscriber");
        return false;
    }
    if (channel && !createChannelEndpoints(self, participant)) return false;
    // The handlers are registered before this function enables the service-request reader, so a
    // request that arrives right after the enable already finds its handler. The participant is
    // passed as the handler's parameter and so has to stay valid while the handler is registered.
    if (channel &&
        !PRESParticipant_setChannelHandler(DDS_DomainParticipant_get_presentation_participantI(participant),
                                           DDS_SERVICE_REQUEST_CHANNEL_NAME, DDS_INSTANCE_STATE_SERVICE_REQUEST_ID,
                                           DDS_InstanceStateService_onRequest, participant)) {
        DDSLog_exception(SUBMODULE, kEnable, ZUV_LOG_CREATION_FAILURE_s, "instance state request handler");
        return false;
    }
    // The same channel gets a second handler under another service id. It takes no parameter, as
    // acceptReachabilityReport ignores all its arguments.
    if (channel && !PRESParticipant_setChannelHandler(DDS_DomainParticipant_get_presentation_participantI(participant),
                                                      DDS_SERVICE_REQUEST_CHANNEL_NAME,
                                                      DDS_LOCATOR_REACHABILITY_SERVICE_REQUEST_ID,
                                                      acceptReachabilityReport, nullptr)) {
        DDSLog_exception(SUBMODULE, kEnable, ZUV_LOG_CREATION_FAILURE_s, "locator reachability report handler");
        return false;
    }
    // The listener object lives inside self. DDS_Builtin_delete_non_user_entities is the matching
    // step that stops the listening, and it does so before it deletes any endpoint.
    if (channel && !DDS_InstanceStateRequests_listen(participant, &self->instance_state_listener)) {
        DDSLog_exception(SUBMODULE, kEnable, ZUV_LOG_CREATION_FAILURE_s, "instance state request sender");
        return false;
    }
    // Each group is enabled ahead of its own endpoint, as DDS demands of a factory and its
    // children: meta subscriber, reader, publisher, writer. The receiving side is therefore up
    // before the sending side.
    if (!enableEntity(entity(self->meta_subscriber), "built-in meta subscriber")) return false;
    logEnabled("Built-in subscriber.\n");
    if (channel) {
        if (!enableEntity(entity(self->service_request_reader), "service request data reader")) return false;
        logEnabled("Built-in service request DataReader.\n");
    }
    // With the channel off, nothing earlier in this enable run asks for the publisher, so the slot
    // may still be null and the call then succeeds without doing anything. enableSecureChannel
    // obtains the publisher itself when security needs it.
    if (!enableEntity(entity(self->publisher), "built-in publisher")) return false;
    logEnabled("Built-in publisher.\n");
    if (channel) {
        if (!enableEntity(entity(self->service_request_writer), "service request data writer")) return false;
        logEnabled("Built-in service request DataWriter.\n");
    }
    return true;
}

// A secure-channel reader or writer: made from its QoS, stored, enabled.
template <typename Qos, typename Endpoint>
struct SecureEndpoint {
    // The three names serve only the log messages for a failed QoS, a failed creation and a failed
    // enable. The qos function fills the QoS, and slot is a pointer to member that selects the
    // DDS_Builtin field to receive the endpoint. One function per direction can thus serve both
    // the stateless and the volatile pair.
    const char *qosName;
    const char *creationName;
    const char *enableName;
    DDS_Boolean (*qos)(DDS_Builtin *, Qos *, DDS_DomainParticipant *);
    Endpoint *DDS_Builtin::*slot;
};

bool enableSecureReader(DDS_Builtin *self, DDS_DomainParticipant *participant, DDS_Topic *topic,
                        const SecureEndpoint<DDS_DataReaderQos, DDS_DataReader> &e) {
    LocalReaderQos qos;
    // The QoS is already initialized by LocalReaderQos, so the callback fills a valid structure,
    // and it is finalized on each return path.
    if (!e.qos(self, &qos.value, participant)) {
        DDSLog_exception(SUBMODULE, kEnable, DDS_LOG_GET_FAILURE_s, e.qosName);
        return false;
    }
    // The result goes into the slot before it is enabled. If the enable then fails, the reader is
    // still recorded in self, and deleting the meta subscriber's contained entities removes it. A
    // null topic stays null instead of going through the conversion.
    self->*e.slot = DDS_Subscriber_create_datareader(
        self->meta_subscriber, topic != nullptr ? DDS_Topic_as_topicdescription(topic) : nullptr, &qos.value,
        &DDS_PARTICIPANT_GENERIC_MESSAGE_SUBSCRIPTION_LISTENER_GLOBAL, kAllStatuses);
    if (self->*e.slot == nullptr) {
        DDSLog_exception(SUBMODULE, kEnable, ZUV_LOG_CREATION_FAILURE_s, e.creationName);
        return false;
    }
    return enableEntity(entity(self->*e.slot), e.enableName);
}

bool enableSecureWriter(DDS_Builtin *self, DDS_DomainParticipant *participant, DDS_Topic *topic,
                        const SecureEndpoint<DDS_DataWriterQos, DDS_DataWriter> &e) {
    LocalWriterQos qos;
    if (!e.qos(self, &qos.value, participant)) {
        DDSLog_exception(SUBMODULE, kEnable, DDS_LOG_GET_FAILURE_s, e.qosName);
        return false;
    }
    // Follows the same order as enableSecureReader: store, check, then enable. Here the topic is
    // passed as it is, because a writer is created from a DDS_Topic and not from a topic
    // description.
    self->*e.slot = DDS_Publisher_create_datawriter(
        self->publisher, topic, &qos.value, &DDS_PARTICIPANT_GENERIC_MESSAGE_PUBLICATION_LISTENER_GLOBAL, kAllStatuses);
    if (self->*e.slot == nullptr) {
        DDSLog_exception(SUBMODULE, kEnable, ZUV_LOG_CREATION_FAILURE_s, e.creationName);
        return false;
    }
    return enableEntity(entity(self->*e.slot), e.enableName);
}

bool enableSecureChannel(DDS_Builtin *self, DDS_DomainParticipant *participant) {
    // Creates the publisher when it does not exist yet, which matters when the service-request
    // channel is off and no writer has asked for it. As with the meta subscriber, the returned
    // object must be the one in self, because enableSecureWriter creates its writers through
    // self->publisher.
    DDS_Publisher *publisher =
        DDS_DomainParticipant_get_builtin_publisherI(participant, nullptr, nullptr, DDS_BOOLEAN_TRUE);
    if (publisher == nullptr || publisher != self->publisher) {
        DDSLog_exception(SUBMODULE, kEnable, DDS_LOG_GET_FAILURE_s, "builtin publisher");
        return false;
    }
    // With the channel on, enableInternalGroups has already enabled the publisher and this step is
    // skipped. With the channel off, the publisher may have just been created and must be enabled
    // before its writers.
    if (!DDS_Entity_is_enabled(entity(publisher)) && !enableEntity(entity(publisher), "built-in publisher")) {
        return false;
    }
    // Runs reader then writer for the stateless topic, then reader then writer for the volatile
    // one, and stops at the first failure. The initializers follow the field order of
    // SecureEndpoint: QoS name, creation name, enable name, QoS function, slot. The name strings
    // may be swapped without a compile error, so keep the order in mind when editing.
    return enableSecureReader(
               self, participant, self->stateless_message_topic,
               {"participant stateless datareader QoS", "participant stateless message data reader",
                "participant stateless message data reader", DDS_Builtin_get_participant_stateless_datareader_qosI,
                &DDS_Builtin::stateless_message_reader}) &&
           enableSecureWriter(
               self, participant, self->stateless_message_topic,
               {"participant stateless datawriter QoS", "participant stateless message data writer",
                "participant stateless message data writer", DDS_Builtin_get_participant_stateless_datawriter_qosI,
                &DDS_Builtin::stateless_message_writer}) &&
           enableSecureReader(
               self, participant, self->volatile_message_secure_topic,
               {"participant volatile message secure datareader QoS", "participant volatile message secure data reader",
                "participant volatile message data reader",
                DDS_Builtin_get_participant_secure_volatile_message_datareader_qosI,
                &DDS_Builtin::volatile_message_secure_reader}) &&
           enableSecureWriter(
               self, participant, self->volatile_message_secure_topic,
               {"participant volatile message secure datawriter QoS", "participant volatile message secure data writer",
                "participant volatile message data writer",
                DDS_Builtin_get_participant_secure_volatile_message_datawriter_qosI,
                &DDS_Builtin::volatile_message_secure_writer});
}

bool enableSecureServiceRequests(DDS_Builtin *self, DDS_DomainParticipant *participant) {
    // True selects the secure slot, QoS and topic in the creators. Creation is tested first
    // because enableEntity accepts null, so a failed creation would otherwise pass as success.
    // This runs after enableInternalGroups, which guarantees the meta subscriber that the reader
    // is created in.
    if (!DDS_Builtin_create_service_request_datareader(self, participant, DDS_BOOLEAN_TRUE) ||
        !enableEntity(entity(self->secure_service_request_reader), "service request secure data reader")) {
        DDSLog_exception(SUBMODULE, kEnable, DDS_LOG_GET_FAILURE_s, "service request secure data reader");
        return false;
    }
    logEnabled("Built-in service request secure DataReader.\n");
    if (DDS_Builtin_create_service_request_datawriter(self, participant, DDS_BOOLEAN_TRUE) == nullptr ||
        !enableEntity(entity(self->secure_service_request_writer), "service request secure data writer")) {
        DDSLog_exception(SUBMODULE, kEnable, DDS_LOG_GET_FAILURE_s, "service request secure data writer");
        return false;
    }
    logEnabled("Built-in service request secure DataWriter.\n");
    return true;
}

// Logs the failed deletion and returns false in each case, so a bool helper can report and leave
// in one statement. Callers that return a DDS code ignore the result.
bool deleteFailed(const char *method, const char *name) {
    DDSLog_exception(SUBMODULE, method, ZUV_LOG_DESTRUCTION_FAILURE_s, name);
    return false;
}

template <typename Endpoint>
bool deleteTopic(DDS_DomainParticipant *participant, Endpoint *slot, const char *name) {
    // The slot is cleared only after a successful deletion, or when it was null already. After a
    // failure it keeps its pointer, so a repeated shutdown skips what is gone and resumes at the
    // topic that failed.
    if (*slot != nullptr && DDS_DomainParticipant_delete_topic(participant, *slot) != DDS_RETCODE_OK) {
        return deleteFailed(kShutdown, name);
    }
    *slot = nullptr;
    return true;
}

bool deleteReader(DDS_Subscriber *subscriber, DDS_DataReader **slot, const char *name) {
    // Same slot rule as deleteTopic. The reader must belong to the subscriber passed in, since DDS
    // rejects deleting a reader through another subscriber.
    if (*slot != nullptr && DDS_Subscriber_delete_datareader(subscriber, *slot) != DDS_RETCODE_OK) {
        return deleteFailed(kShutdown, name);
    }
    *slot = nullptr;
    return true;
}

// This reader needs one step more than the other built-in readers: if it was enabled, its remote
// writer queues are removed before the reader itself. A reader that was never enabled goes
// straight to deletion.
bool deleteServiceRequestUserReader(DDS_Builtin *self, DDS_DomainParticipant *participant) {
    DDS_DataReader *reader = self->service_request_user_reader;
    if (reader == nullptr) return true;
    if (DDS_Entity_is_enabled(entity(reader))) {
        // The core answers 1 once the queues are gone.
        const int deleted = PRESPsReader_deleteAllRemoteWriterQueues(
            DDS_DataReader_get_presentation_readerI(reader),
            DDS_DomainParticipant_get_workerI(reinterpret_cast<DDS_Entity *>(participant)));
        // Zero means the queues are still there. The reader is then left alone with its slot set,
        // and the shutdown stops with an error.
        if (!deleted) {
            return deleteFailed(kShutdown, "service request user data reader remote writer queues");
        }
    }
    return deleteReader(self->subscriber, &self->service_request_user_reader, "service request user data reader");
}

bool deleteBuiltinSubscriber(DDS_Builtin *self, DDS_DomainParticipant *participant) {
    if (self->subscriber == nullptr) return true;
    // All five readers have to go before the subscriber, because DDS refuses to delete a
    // subscriber that still contains readers. The first failure keeps the subscriber and its slot
    // for a later attempt.
    if (!deleteReader(self->subscriber, &self->subscription_reader, "built-in subscription data reader") ||
        !deleteReader(self->subscriber, &self->publication_reader, "built-in publication data reader") ||
        !deleteReader(self->subscriber, &self->topic_reader, "built-in topic data reader") ||
        !deleteReader(self->subscriber, &self->participant_reader, "built-in participant data reader") ||
        !deleteServiceRequestUserReader(self, participant)) {
        return false;
    }
    if (DDS_DomainParticipant_delete_subscriber(participant, self->subscriber) != DDS_RETCODE_OK) {
        return deleteFailed(kShutdown, "built-in subscriber");
    }
    self->subscriber = nullptr;
    return true;
}

// The instance-state response topics: a failure is logged and the
// shutdown goes on without the topic.
void deleteResponseTopic(DDS_DomainParticipant *participant, DDS_Topic **slot) {
    if (*slot == nullptr) return;
    // The name is fetched while the topic certainly exists, ahead of the deletion, for use in the
    // failure message.
    const char *name = DDS_TopicDescription_get_name(DDS_Topic_as_topicdescription(*slot));
    // Unlike deleteTopic, this clears the slot whatever the result, so a second shutdown does not
    // try the same topic again and the caller's return code is not affected.
    const DDS_ReturnCode_t rc = DDS_DomainParticipant_delete_topic(participant, *slot);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, kShutdown, ZUV_LOG_FAILED_TO_DELETE_TEMPLATE, "%s topic with error '%s'",
                                 name, DDS_ReturnCode_toString(rc));
    }
    *slot = nullptr;
}

}  // namespace

extern "C" {

DDS_ReturnCode_t DDS_Builtin_enableI(DDS_Builtin *self, DDS_DomainParticipant *participant,
                                     DDS_Boolean enable_discovery_entities) {
    // The scope object sets the log category for everything logged until this function returns, on
    // each of its return paths.
    qolv::CategoryScope categories(qolv::kLogCategoryLifecycle);
    const bool channel = channelOn(participant);
    // The flag governs only the discovery topics and the group of readers under the built-in
    // subscriber. The service-request topic, the internal topics and the internal groups are
    // handled either way.
    if (enable_discovery_entities && !enableDiscoveryTopics(self)) return DDS_RETCODE_ERROR;
    if (!enableEntity(entity(self->service_request_topic), "built-in service request topic")) return DDS_RETCODE_ERROR;
    // Must precede enableInternalTopics, which enables whatever internal topics self holds at that
    // moment.
    if (channel && !DDS_Builtin_assert_service_request_internal_topics(self, participant)) {
        DDSLog_exception(SUBMODULE, kEnable, ZUV_LOG_CREATION_FAILURE_s, "internal service request topic");
        return DDS_RETCODE_ERROR;
    }
    if (!enableInternalTopics(self)) return DDS_RETCODE_ERROR;
    // The readers follow the topics they read. With the flag off, the built-in subscriber is not
    // enabled here, and neither is the service-request user reader that belongs to it.
    if (enable_discovery_entities && !enableDiscoveryReaders(self)) return DDS_RETCODE_ERROR;
    if (!enableInternalGroups(self, participant, channel)) return DDS_RETCODE_ERROR;
    // The remaining steps need security. For example, with the channel on and security off the run
    // ends here with OK, having enabled the plain service-request endpoints only. With security on
    // and the channel off, it goes on to the stateless and volatile endpoints and ends after
    // those.
    if (!DDS_DomainParticipant_isSecurityEnabled(participant)) return DDS_RETCODE_OK;
    if (!enableSecureChannel(self, participant)) return DDS_RETCODE_ERROR;
    if (!channel) return DDS_RETCODE_OK;
    return enableSecureServiceRequests(self, participant) ? DDS_RETCODE_OK : DDS_RETCODE_ERROR;
}

DDS_Boolean DDS_Builtin_assert_service_request_internal_topics(DDS_Builtin *self, DDS_DomainParticipant *participant) {
    static const char *const kMethod = "DDS_Builtin_assert_service_request_internal_topics";
    // Each topic is asked for only while its slot is null, so the function can be called again
    // without making a duplicate. Both DDS_Builtin_enableI and the writer creator call it. The
    // returned topic is only tested for null and is not stored here, while later steps read it
    // from self.
    if (self->internal_service_request_topic == nullptr &&
        DDS_DomainParticipant_create_builtin_topic_disabledI(participant, nullptr, "PRESServiceRequest") == nullptr) {
        DDSLog_exception(SUBMODULE, kMethod, ZUV_LOG_CREATION_FAILURE_s, "internal service request topic");
        return DDS_BOOLEAN_FALSE;
    }
    // Without security the secure topic is passed over and the function still returns true, so
    // success does not promise that the secure slot is set.
    if (self->internal_secure_service_request_topic == nullptr &&
        DDS_DomainParticipant_isSecurityEnabled(participant) &&
        DDS_DomainParticipant_create_builtin_topic_disabledI(participant, nullptr, "PRESServiceRequestSecure") ==
            nullptr) {
        DDSLog_exception(SUBMODULE, kMethod, ZUV_LOG_CREATION_FAILURE_s, "internal secure service request topic");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_Builtin_create_service_request_datareader(DDS_Builtin *self, DDS_DomainParticipant *participant,
                                                          DDS_Boolean secure) {
    static const char *const kMethod = "DDS_Builtin_create_service_request_datareader";
    // The pointer to member picks the slot once, so the duplicate check, the creation and the
    // failure test all act on the same field for either variant.
    DDS_DataReader *DDS_Builtin::*slot =
        secure ? &DDS_Builtin::secure_service_request_reader : &DDS_Builtin::service_request_reader;
    // A second reader would receive, and so dispatch, every request twice.
    if (self->*slot != nullptr) return DDS_BOOLEAN_TRUE;
    LocalReaderQos qos;
    // The slot is still null if this fails, so a later call tries the creation again from the
    // start.
    if (!DDS_Builtin_get_service_request_datareader_qosI(&qos.value, participant, secure)) {
        DDSLog_exception(SUBMODULE, kMethod, DDS_LOG_GET_FAILURE_s, "service request datareader qos");
        return DDS_BOOLEAN_FALSE;
    }
    DDS_Topic *topic = secure ? self->internal_secure_service_request_topic : self->internal_service_request_topic;
    // The meta subscriber must already exist, as this function does not ask the participant for
    // it. On the enable path, enableInternalGroups has checked it before either variant is
    // created.
    self->*slot = DDS_Subscriber_create_datareader(
        self->meta_subscriber, topic != nullptr ? DDS_Topic_as_topicdescription(topic) : nullptr, &qos.value,
        &DDS_SERVICE_REQUEST_SUBSCRIPTION_LISTENER_GLOBAL, kAllStatuses);
    if (self->*slot == nullptr) {
        DDSLog_exception(SUBMODULE, kMethod, ZUV_LOG_CREATION_FAILURE_s,
                         secure ? "service request secure data reader" : "service request data reader");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_DataWriter *DDS_Builtin_create_service_request_datawriter(DDS_Builtin *self, DDS_DomainParticipant *participant,
                                                              DDS_Boolean secure) {
    static const char *const kMethod = "DDS_Builtin_create_service_request_datawriter";
    // Works like the slot choice in the reader creator, but the result is the writer itself, which
    // lets a caller use it directly.
    DDS_DataWriter *DDS_Builtin::*slot =
        secure ? &DDS_Builtin::secure_service_request_writer : &DDS_Builtin::service_request_writer;
    // The writer already held is the channel's one writer.
    if (self->*slot != nullptr) return self->*slot;
    LocalWriterQos qos;
    if (!DDS_Builtin_get_service_request_datawriter_qosI(nullptr, &qos.value, participant, secure)) {
        DDSLog_exception(SUBMODULE, kMethod, DDS_LOG_GET_FAILURE_s, "writer qos");
        return nullptr;
    }
    // Called to make sure the publisher exists, as only null is checked here. The creation below
    // goes through self->publisher.
    if (DDS_DomainParticipant_get_builtin_publisherI(participant, nullptr, nullptr, DDS_BOOLEAN_TRUE) == nullptr) {
        DDSLog_exception(SUBMODULE, kMethod, DDS_LOG_GET_FAILURE_s, "builtin publisher");
        return nullptr;
    }
    // Makes the topics if they are not there yet, so the writer can also be created outside the
    // order that DDS_Builtin_enableI follows. The topic must be read from self after this call and
    // not before it.
    if (!DDS_Builtin_assert_service_request_internal_topics(self, participant)) {
        DDSLog_exception(SUBMODULE, kMethod, ZUV_LOG_CREATION_FAILURE_s, "internal service request topic");
        return nullptr;
    }
    // The assert above succeeds without a secure topic when security is off. This check therefore
    // turns a secure request away before it can reach the creation with a null topic.
    if (secure && !DDS_DomainParticipant_isSecurityEnabled(participant)) {
        DDSLog_exception(SUBMODULE, kMethod, ZUV_LOG_PRECONDITION_FAILURE_s, "security is not enabled");
        return nullptr;
    }
    DDS_Topic *topic = secure ? self->internal_secure_service_request_topic : self->internal_service_request_topic;
    self->*slot = DDS_Publisher_create_datawriter(self->publisher, topic, &qos.value,
                                                  &DDS_SERVICE_REQUEST_PUBLICATION_LISTENER_GLOBAL, kAllStatuses);
    // A failed creation leaves the slot null, and that null is returned as the failure result. The
    // next call will try again.
    if (self->*slot == nullptr) {
        DDSLog_exception(SUBMODULE, kMethod, ZUV_LOG_CREATION_FAILURE_s,
                         secure ? "service request secure data writer" : "service request data writer");
    }
    return self->*slot;
}

DDS_ReturnCode_t DDS_Builtin_delete_non_user_entities(DDS_Builtin *self, DDS_DomainParticipant *participant) {
    // No request leaves once the service-request writer goes.
    DDS_InstanceStateRequests_stopListening(participant);
    if (self->meta_subscriber != nullptr) {
        // Deletes the plain, secure, stateless and volatile readers in one call, since all of them
        // were created in the meta subscriber. A group must be empty before the participant can
        // delete it.
        if (DDS_Subscriber_delete_contained_entities(self->meta_subscriber) != DDS_RETCODE_OK) {
            deleteFailed(kDeleteNonUser, "meta-subscriber contained entities");
            return DDS_RETCODE_ERROR;
        }
        // The readers no longer exist, so their slots must not keep the old pointers. A stale one
        // would make DDS_Builtin_create_service_request_datareader return true without creating
        // anything, and a later enable would then act on a deleted reader.
        self->secure_service_request_reader = self->service_request_reader = nullptr;
        self->stateless_message_reader = self->volatile_message_secure_reader = nullptr;
        if (DDS_DomainParticipant_delete_subscriber(participant, self->meta_subscriber) != DDS_RETCODE_OK) {
            deleteFailed(kDeleteNonUser, "built-in meta-subscriber");
            return DDS_RETCODE_ERROR;
        }
        self->meta_subscriber = nullptr;
    }
    // The publisher is tested separately from the meta subscriber, so a call repeated after a
    // failure here skips the part that is already done.
    if (self->publisher != nullptr) {
        if (DDS_Publisher_delete_contained_entities(self->publisher) != DDS_RETCODE_OK) {
            deleteFailed(kDeleteNonUser, "builtin publisher contained entities");
            return DDS_RETCODE_ERROR;
        }
        // Same reason as for the readers: the writer creator returns any slot that is not null,
        // and would hand out a deleted writer.
        self->service_request_writer = self->secure_service_request_writer = nullptr;
        self->stateless_message_writer = self->volatile_message_secure_writer = nullptr;
        if (DDS_DomainParticipant_delete_publisher(participant, self->publisher) != DDS_RETCODE_OK) {
            deleteFailed(kDeleteNonUser, "built-in publisher");
            return DDS_RETCODE_ERROR;
        }
        self->publisher = nullptr;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_Builtin_shutdownI(DDS_Builtin *self, DDS_DomainParticipant *participant) {
    // The endpoints go first because DDS does not delete a topic while a reader or writer still
    // uses it. The internal, stateless and volatile topics further down depend on this step.
    if (DDS_Builtin_delete_non_user_entities(self, participant) != DDS_RETCODE_OK) {
        deleteFailed(kShutdown, "non-user entities");
        return DDS_RETCODE_ERROR;
    }
    // The || chain stops at the first failure and leaves the remaining slots set. The built-in
    // subscriber is at its head, since its readers use the discovery topics that follow.
    if (!deleteBuiltinSubscriber(self, participant) ||
        !deleteTopic(participant, &self->subscription_topic, "built-in subscription topic") ||
        !deleteTopic(participant, &self->publication_topic, "built-in publication topic") ||
        !deleteTopic(participant, &self->topic_topic, "built-in topic topic") ||
        !deleteTopic(participant, &self->participant_topic, "built-in participant topic") ||
        !deleteTopic(participant, &self->service_request_topic, "service request topic") ||
        !deleteTopic(participant, &self->internal_service_request_topic, "internal service request topic") ||
        !deleteTopic(participant, &self->internal_secure_service_request_topic,
                     "internal secure service request topic")) {
        return DDS_RETCODE_ERROR;
    }
    // The results of these three deletions do not reach the return code: the shutdown can still
    // return OK when one of them has only logged an error.
    deleteResponseTopic(participant, &self->user_instance_state_response_topic);
    deleteResponseTopic(participant, &self->instance_state_response_topic);
    deleteResponseTopic(participant, &self->secure_instance_state_response_topic);
    // The endpoints on these two topics were removed at the start, with the contents of the meta
    // subscriber and the publisher. When security was not in use the slots may be null, and
    // deleteTopic then counts them as done.
    if (!deleteTopic(participant, &self->stateless_message_topic, "participant stateless message topic") ||
        !deleteTopic(participant, &self->volatile_message_secure_topic, "participant volatile message secure topic")) {
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

}  // extern "C"
