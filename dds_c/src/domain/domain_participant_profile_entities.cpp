// Topics, publishers and subscribers created with the QoS of a profile.
// The factory mutex is held only while the profile is read; the entity is
// created after it is given.
#include "dds_c/dds_c_domain_profiles.h"
#include "dds_c/dds_c_publisher.h"
#include "dds_c/dds_c_subscriber.h"
#include "dds_c/dds_c_topic.h"
#include "domain/domain_participant_factory_profiles.h"
#include "domain/domain_participant_impl.h"
#include "infrastructure/participant_access.h"
#include "domain/profile_lookup.h"
#include "infrastructure/activity_scope.h"
#include "runtime/log_private.h"

// Creates topics, publishers and subscribers from a named QoS profile. Each public function checks
// its arguments, opens an activity scope for log messages and prepares an empty QoS.
// qosFromProfile then finds the profile through the participant's factory and lets a small
// callback fill that QoS. The filled QoS goes to the ordinary create function together with the
// caller's listener and mask. A failure at any step gives a null result.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

// Reads the profile's QoS into qos under the factory mutex; false after
// the message.
template <typename Q, typename Read>
bool qosFromProfile(DDS_DomainParticipant *self, const char *library_name, const char *profile_name, Q *qos, Read read,
                    const char *method) {
    // The lookup object takes the factory mutex on construction, so locked() must be checked
    // before find is called. SUBMODULE and method go along so that its messages name the public
    // function.
    qolv::FactoryProfileLookup lookup(DDS_DomainParticipant_get_participant_factoryI(&self->entity), SUBMODULE, method);
    if (!lookup.locked()) return false;
    // The participant's own defaults accompany the requested names to find. The initializers are
    // positional: default profile, that profile's library, then the default library. Swapping them
    // would still compile.
    const qolv::ProfileDefaults defaults{DDS_DomainParticipant_get_default_profile(self),
                                         DDS_DomainParticipant_get_default_profile_library(self),
                                         DDS_DomainParticipant_get_default_library(self)};
    DDS_XMLObject *object = lookup.find(library_name, profile_name, defaults);
    // The null test comes first, so read never gets a missing object. The result is kept instead
    // of returned at once, so that the unlock below runs on failure too.
    const bool read_ok = object != nullptr && read(object, qos) == DDS_RETCODE_OK;
    // Given back explicitly, so that a failing unlock can be noticed and the mutex is free before
    // the caller creates the entity.
    const bool unlocked = lookup.unlock("unblock factory");
    // Both must hold: if the profile was read but the unlock failed, the result is false and no
    // entity is created.
    return read_ok && unlocked;
}

// Returns true when self is null, so callers leave on true. It must run before the activity scope
// is filled, because that reads self->name.
bool badSelf(const void *self, const char *method) {
    if (self != nullptr) return false;
    DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "self");
    return true;
}

}  // namespace

extern "C" {

DDS_Topic *DDS_DomainParticipant_create_topic_with_profile(DDS_DomainParticipant *self, const char *topic_name,
                                                           const char *type_name, const char *library_name,
                                                           const char *profile_name,
                                                           const struct DDS_TopicListener *listener,
                                                           DDS_StatusMask mask) {
    static const char *const METHOD = "DDS_DomainParticipant_create_topic_with_profile";
    if (badSelf(self, METHOD)) return nullptr;
    // Checked here because the name is used before creation, in the activity text and again when
    // the topic QoS is read from the profile.
    if (topic_name == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "topic_name");
        return nullptr;
    }
    // Declared before the lookup and left open until return, so the entity name and the activity
    // cover both the profile lookup and the creation.
    qolv::ActivityScope activity;
    activity.entity(self, "DP", self->name);
    activity.activity(DDS_ACTIVITY_CREATE_WITH_TOPIC_es, "Topic", topic_name);
    // Pairs the initialize and finalize functions with the scope, so each return below releases
    // the QoS without a call of its own.
    qolv::ScopedQos<DDS_TopicQos, DDS_TopicQos_initialize, DDS_TopicQos_finalize> qos;
    // Topic QoS is looked up with the topic name as well, which is why this callback captures it.
    // METHOD is static and needs no capture.
    const auto read = [topic_name](DDS_XMLObject *object, DDS_TopicQos *out) {
        return DDS_QosProvider_topic_qos_of_objectI(object, out, topic_name, METHOD);
    };
    // No message is added here, since qosFromProfile has already logged the reason.
    if (!qosFromProfile(self, library_name, profile_name, &qos.value, read, METHOD)) return nullptr;
    // Runs after the factory mutex has been given back. The QoS is still alive at this point, as
    // qos is finalized only on return.
    DDS_Topic *topic = DDS_DomainParticipant_create_topic(self, topic_name, type_name, &qos.value, listener, mask);
    if (topic == nullptr) DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_CREATION_FAILURE_s, "topic");
    return topic;
}

DDS_Publisher *DDS_DomainParticipant_create_publisher_with_profile(DDS_DomainParticipant *self,
                                                                   const char *library_name, const char *profile_name,
                                                                   const struct DDS_PublisherListener *listener,
                                                                   DDS_StatusMask mask) {
    static const char *const METHOD = "DDS_DomainParticipant_create_publisher_with_profile";
    if (badSelf(self, METHOD)) return nullptr;
    qolv::ActivityScope activity;
    activity.entity(self, "DP", self->name);
    activity.activity(DDS_ACTIVITY_CREATE_e, "Pu");
    qolv::ScopedQos<DDS_PublisherQos, DDS_PublisherQos_initialize, DDS_PublisherQos_finalize> qos;
    // Captures nothing, because a publisher's QoS depends on the profile object alone and not on
    // an entity name.
    const auto read = [](DDS_XMLObject *object, DDS_PublisherQos *out) {
        return DDS_QosProvider_publisher_qos_of_objectI(object, out, METHOD);
    };
    if (!qosFromProfile(self, library_name, profile_name, &qos.value, read, METHOD)) return nullptr;
    // A null publisher is logged and then returned as it is, so callers have just one failure
    // value to test.
    DDS_Publisher *publisher = DDS_DomainParticipant_create_publisher(self, &qos.value, listener, mask);
    if (publisher == nullptr) DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_CREATION_FAILURE_s, "publisher");
    return publisher;
}

DDS_Subscriber *DDS_DomainParticipant_create_subscriber_with_profile(DDS_DomainParticipant *self,
                                                                     const char *library_name, const char *profile_name,
                                                                     const struct DDS_SubscriberListener *listener,
                                                                     DDS_StatusMask mask) {
    static const char *const METHOD = "DDS_DomainParticipant_create_subscriber_with_profile";
    if (badSelf(self, METHOD)) return nullptr;
    qolv::ActivityScope activity;
    activity.entity(self, "DP", self->name);
    activity.activity(DDS_ACTIVITY_CREATE_e, "Su");
    qolv::ScopedQos<DDS_SubscriberQos, DDS_SubscriberQos_initialize, DDS_SubscriberQos_finalize> qos;
    // Has the same shape as the publisher callback. The Q parameter of qosFromProfile is deduced
    // from the QoS pointer, so the callback's second parameter must match that type.
    const auto read = [](DDS_XMLObject *object, DDS_SubscriberQos *out) {
        return DDS_QosProvider_subscriber_qos_of_objectI(object, out, METHOD);
    };
    if (!qosFromProfile(self, library_name, profile_name, &qos.value, read, METHOD)) return nullptr;
    DDS_Subscriber *subscriber = DDS_DomainParticipant_create_subscriber(self, &qos.value, listener, mask);
    if (subscriber == nullptr) DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_CREATION_FAILURE_s, "subscriber");
    return subscriber;
}

}  // extern "C"
