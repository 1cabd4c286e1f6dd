// The participant's side of its built-in entities: the built-in
// subscriber and publisher made on first request, the built-in topics made
// on first lookup, the QoS of a discovery reader, and the registration of
// a discovery reader with the participant's discovery.
#include <mutex>

#include "builtin/builtin_registry.h"
#include "dds_c/dds_c_entity.h"
#include "dds_c/dds_c_log.h"
#include "domain/domain_participant_impl.h"
#include "domain/domain_participant_parts.h"
#include "domain/domain_participant_topics.h"
#include "infrastructure/activity_scope.h"
#include "publication/publisher_impl.h"
#include "runtime/log_private.h"
#include "subscription/subscriber_impl.h"
#include "topic/topic_impl.h"

#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

// The DDS data-on-readers status, bit 9 of the mask: 1 << 9 = 0x200. It goes with the meta
// subscriber's listener; the other built-in subscribers get an empty mask.
constexpr DDS_StatusMask kDataOnReaders = 0x200;
// The core entity kind of a built-in subscriber: a reader group of the
// system (the meta subscriber's kind already is one).
constexpr DDS_UnsignedLong kBuiltinReaderGroupKind = 0xC9;

// The meta subscriber's kind passes through as its own number, and every other kind becomes 0xC9,
// so the core sees all non-meta built-in subscribers as the same kind of group. The registry still
// tells them apart by the original kind.
DDS_UnsignedLong groupKindOf(DDS_Long kind) {
    return kind == DDS_BUILTIN_META_SUBSCRIBER_KIND ? static_cast<DDS_UnsignedLong>(kind) : kBuiltinReaderGroupKind;
}

// Each creator in this file calls this before it allocates anything. The check is made for the
// calling worker against the participant's table area, so a refusal leaves nothing to undo.
bool legalUnderTableArea(DDS_DomainParticipant *self) {
    return DDS_DomainParticipant_is_operation_legalI(&self->entity, self->concurrency.table_ea, DDS_BOOLEAN_TRUE,
                                                     nullptr, qolv::participant::workerOf(self)) != DDS_BOOLEAN_FALSE;
}

// Out flags are optional: a null pointer means the caller does not want the answer. The public
// getters use this for created.
void clear(DDS_Boolean *flag) {
    if (flag != nullptr) *flag = DDS_BOOLEAN_FALSE;
}

void set(DDS_Boolean *flag, DDS_Boolean value) {
    if (flag != nullptr) *flag = value;
}

// Runs with topicRecordsMutex held by the getter, which has just found no subscriber of this kind.
// It does not look for an existing one itself, so a call from elsewhere must do the same lookup
// first.
DDS_Subscriber *createSubscriber(DDS_DomainParticipant *self, DDS_Boolean *needs_enable, DDS_Long kind) {
    static const char *const kMethod = "DDS_DomainParticipant_create_builtin_subscriber_disabledI";
    // Comes before the QoS is initialized, so this early return has nothing to finalize.
    if (!legalUnderTableArea(self)) {
        DDSLog_exception(SUBMODULE, kMethod, DDS_LOG_ILLEGAL_OPERATION);
        return nullptr;
    }
    DDS_SubscriberQos qos;
    DDS_SubscriberQos_initialize(&qos);
    DDS_Builtin_get_default_subscriber_qosI(&qos);
    // Only the meta subscriber gets the global built-in listener, and the mask follows the same
    // test so that listener and mask are either both set or both empty.
    const bool meta = kind == DDS_BUILTIN_META_SUBSCRIBER_KIND;
    DDS_Subscriber *subscriber = DDS_Subscriber_createI(
        needs_enable, self, &qos, DDS_BOOLEAN_TRUE, meta ? &DDS_BUILTIN_SUBSCRIBER_LISTENER_GLOBAL : nullptr,
        meta ? kDataOnReaders : 0, groupKindOf(kind), nullptr, qolv::participant::workerOf(self));
    // Finalized before the result is tested, so the QoS is released on failure as well as on
    // success.
    DDS_SubscriberQos_finalize(&qos);
    if (subscriber == nullptr) {
        DDSLog_exception(SUBMODULE, kMethod, ZUV_LOG_CREATION_FAILURE_s, "subscriber");
        return nullptr;
    }
    // Stored under the caller's kind, not the one groupKindOf gives, because lookups use the
    // caller's kind. A failed creation has returned already and leaves the registry as it was.
    DDS_Builtin_set_subscriberI(&self->builtin, kind, subscriber);
    DDSLog_messageParamString(DDS_LOG_LEVEL_LOCAL, SUBMODULE, kMethod, ZUV_LOG_CREATE_TEMPLATE, "%s",
                              "Built-in subscriber.\n");
    return subscriber;
}

// Follows the same steps as createSubscriber, but there is only one built-in publisher, so no kind
// is needed and no listener is installed. The getter holds topicRecordsMutex and has checked that
// the slot is empty.
DDS_Publisher *createPublisher(DDS_DomainParticipant *self, DDS_Boolean *needs_enable) {
    static const char *const kMethod = "DDS_DomainParticipant_create_builtin_publisher_disabledI";
    if (!legalUnderTableArea(self)) {
        DDSLog_exception(SUBMODULE, kMethod, DDS_LOG_ILLEGAL_OPERATION);
        return nullptr;
    }
    DDS_PublisherQos qos;
    DDS_PublisherQos_initialize(&qos);
    DDS_Builtin_get_default_publisher_qosI(&qos);
    DDS_Publisher *publisher =
        DDS_Publisher_createI(needs_enable, self, &qos, DDS_BOOLEAN_TRUE, nullptr, 0, DDS_BUILTIN_PUBLISHER_KIND,
                              nullptr, qolv::participant::workerOf(self));
    DDS_PublisherQos_finalize(&qos);
    if (publisher == nullptr) {
        DDSLog_exception(SUBMODULE, kMethod, ZUV_LOG_CREATION_FAILURE_s, "publisher");
        return nullptr;
    }
    // The publisher has a plain field in the registry, and a non-null value here is what makes the
    // getter stop creating.
    self->builtin.publisher = publisher;
    DDSLog_messageParamString(DDS_LOG_LEVEL_LOCAL, SUBMODULE, kMethod, ZUV_LOG_CREATE_TEMPLATE, "%s",
                              "Built-in publisher.\n");
    return publisher;
}

// Enables a group made by a getter, deleting it again when that fails.
template <typename Group>
Group *enableMade(DDS_DomainParticipant *self, Group *group, DDS_Boolean needsEnable, DDS_Entity *entity,
                  const char *what, DDS_ReturnCode_t (*remove)(DDS_DomainParticipant *, Group *),
                  Group *DDS_Builtin::*slot) {
    // Hands the group back untouched when there is none, when it was already there (the getter
    // cleared needsEnable), or when the participant leaves built-in entities to be enabled by
    // hand. A group found in the registry is therefore not enabled by this call.
    if (group == nullptr || !needsEnable || self->builtin_entities_manual) return group;
    const DDS_ReturnCode_t rc = DDS_Entity_enable(entity);
    if (rc == DDS_RETCODE_OK) return group;
    DDSLog_messageParamString(DDS_LOG_LEVEL_EXCEPTION, SUBMODULE, "DDS_DomainParticipant_get_builtin",
                              ZUV_LOG_FAILED_TO_ENABLE_TEMPLATE, "%s with error code %d", what, static_cast<int>(rc));
    // The group goes and its registry slot is emptied, so the next getter call makes a new one
    // instead of returning a deleted pointer. The caller sees null, as for a failed creation.
    remove(self, group);
    self->builtin.*slot = nullptr;
    return nullptr;
}

}  // namespace

extern "C" {

DDS_Subscriber *DDS_DomainParticipant_get_builtin_subscriberI(DDS_DomainParticipant *self, DDS_Boolean *created,
                                                              DDS_Boolean *needs_enable, DDS_Boolean create,
                                                              DDS_Long kind) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_DomainParticipant_get_builtin_subscriberI", DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    // Cleared before the first lookup so that a subscriber found in the registry is reported as
    // neither created nor in need of enabling.
    clear(created);
    clear(needs_enable);
    // The common case ends here without taking the mutex.
    if (DDS_Subscriber *found = DDS_Builtin_lookup_subscriberI(&self->builtin, kind)) return found;
    if (!create) return nullptr;
    std::lock_guard<std::recursive_mutex> lock(qolv::topicRecordsMutex());
    // Another thread may have made the subscriber between the first lookup and the lock; without
    // this second look the kind would get two.
    if (DDS_Subscriber *found = DDS_Builtin_lookup_subscriberI(&self->builtin, kind)) return found;
    DDS_Subscriber *subscriber = createSubscriber(self, needs_enable, kind);
    set(created, subscriber != nullptr ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE);
    return subscriber;
}

// Gives the ordinary built-in subscriber, not the meta one, enabled if this call made it. A null
// participant skips the activity context, is logged by the inner getter and comes back as null.
DDS_Subscriber *DDS_DomainParticipant_get_builtin_subscriber(DDS_DomainParticipant *self) {
    qolv::ActivityScope activity;
    if (self != nullptr) {
        activity.entity(self, "DP", self->name);
        activity.activity(DDS_ACTIVITY_GET_BUILTIN_SUBSCRIBER);
    }
    DDS_Boolean needsEnable = DDS_BOOLEAN_FALSE;
    DDS_Subscriber *subscriber = DDS_DomainParticipant_get_builtin_subscriberI(
        self, nullptr, &needsEnable, DDS_BOOLEAN_TRUE, DDS_BUILTIN_SUBSCRIBER_KIND);
    // The entity is taken only from a non-null subscriber, since the argument is evaluated before
    // enableMade can test the group.
    return enableMade(self, subscriber, needsEnable,
                      subscriber != nullptr ? DDS_Subscriber_as_entity(subscriber) : nullptr, "Builtin subscriber",
                      DDS_DomainParticipant_delete_subscriber, &DDS_Builtin::subscriber);
}

DDS_Publisher *DDS_DomainParticipant_get_builtin_publisherI(DDS_DomainParticipant *self, DDS_Boolean *created,
                                                            DDS_Boolean *needs_enable, DDS_Boolean create) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_DomainParticipant_get_builtin_publisherI", DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    clear(created);
    clear(needs_enable);
    // One test covers two cases: an existing publisher is returned, and with create unset the
    // field is returned as it is, which is null when none was made.
    if (self->builtin.publisher != nullptr || !create) return self->builtin.publisher;
    std::lock_guard<std::recursive_mutex> lock(qolv::topicRecordsMutex());
    // Looked at again under the mutex, for the same reason as in the subscriber getter.
    if (self->builtin.publisher != nullptr) return self->builtin.publisher;
    DDS_Publisher *publisher = createPublisher(self, needs_enable);
    set(created, publisher != nullptr ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE);
    return publisher;
}

DDS_Publisher *DDS_DomainParticipant_get_builtin_publisher(DDS_DomainParticipant *self) {
    qolv::ActivityScope activity;
    if (self != nullptr) {
        activity.entity(self, "DP", self->name);
        activity.activity(DDS_ACTIVITY_GET_BUILTIN_PUBLISHER);
    }
    DDS_Boolean needsEnable = DDS_BOOLEAN_FALSE;
    DDS_Publisher *publisher =
        DDS_DomainParticipant_get_builtin_publisherI(self, nullptr, &needsEnable, DDS_BOOLEAN_TRUE);
    return enableMade(self, publisher, needsEnable, publisher != nullptr ? DDS_Publisher_as_entity(publisher) : nullptr,
                      "Builtin publisher", DDS_DomainParticipant_delete_publisher, &DDS_Builtin::publisher);
}

// Looks up by topic name and never creates; a null participant gives null without a log entry.
DDS_DataReader *DDS_DomainParticipant_get_builtin_datareaderI(DDS_DomainParticipant *self, const char *topic_name) {
    return self != nullptr ? DDS_Builtin_lookup_datareaderI(&self->builtin, topic_name) : nullptr;
}

// The secure flag is part of the lookup, next to the topic name.
DDS_DataWriter *DDS_DomainParticipant_get_builtin_datawriterI(DDS_DomainParticipant *self, const char *topic_name,
                                                              DDS_Boolean secure) {
    return self != nullptr ? DDS_Builtin_lookup_datawriterI(&self->builtin, topic_name, secure) : nullptr;
}

// Creates without looking for an existing topic of that name;
// DDS_DomainParticipant_lookup_builtin_topicI does that first and is the way to get at most one.
DDS_Topic *DDS_DomainParticipant_create_builtin_topic_disabledI(DDS_DomainParticipant *self, DDS_Boolean *needs_enable,
                                                                const char *topic_name) {
    static const char *const kMethod = "DDS_DomainParticipant_create_builtin_topic_disabledI";
    clear(needs_enable);
    if (!legalUnderTableArea(self)) {
        DDSLog_exception(SUBMODULE, kMethod, DDS_LOG_ILLEGAL_OPERATION);
        return nullptr;
    }
    // The type follows from the topic name alone. The log call below allows for a null type name.
    const char *typeName = DDS_Builtin_get_type_nameI(topic_name);
    DDS_TopicQos qos;
    DDS_TopicQos_initialize(&qos);
    DDS_Builtin_get_default_topic_qosI(&qos);
    DDS_Topic *topic = nullptr;
    {
        // The lock covers only the creation. When the call comes from
        // DDS_DomainParticipant_lookup_builtin_topicI, the same thread already holds this mutex,
        // which works because it is recursive; a plain mutex would deadlock here.
        std::lock_guard<std::recursive_mutex> lock(qolv::topicRecordsMutex());
        topic = DDS_Topic_createI(needs_enable, self, topic_name, typeName, &qos, DDS_BOOLEAN_TRUE, nullptr, 0,
                                  DDS_Builtin_get_topic_suffixI(topic_name), nullptr);
    }
    DDS_TopicQos_finalize(&qos);
    if (topic == nullptr) {
        DDSLog_exception(SUBMODULE, kMethod, ZUV_LOG_CREATION_FAILURE_s, "topic");
        return nullptr;
    }
    DDS_Builtin_set_topicI(&self->builtin, topic_name, topic);
    DDSLog_messageParamString(DDS_LOG_LEVEL_LOCAL, SUBMODULE, kMethod, ZUV_LOG_CREATE_TEMPLATE,
                              "Built-in topic \"%s\" of type %s.\n", topic_name, typeName != nullptr ? typeName : "");
    return topic;
}

// The built-in topic of that name: the registry's, else (create set) a new
// disabled one.  The secure channel's topics come only with the
// participant.
DDS_Topic *DDS_DomainParticipant_lookup_builtin_topicI(DDS_DomainParticipant *self, DDS_Boolean *created,
                                                       DDS_Boolean *needs_enable, DDS_Boolean create,
                                                       const char *topic_name) {
    if (DDS_Topic *topic = DDS_Builtin_lookup_topicI(&self->builtin, topic_name)) return topic;
    // A missing secure channel topic gives null even with create set, so such a topic is found
    // only once something else has registered it.
    if (!create || DDS_Builtin_is_secure_channel_topicI(topic_name)) return nullptr;
    std::lock_guard<std::recursive_mutex> lock(qolv::topicRecordsMutex());
    // Repeated under the lock so that a topic made by another thread in the meantime is returned
    // rather than made twice.
    if (DDS_Topic *topic = DDS_Builtin_lookup_topicI(&self->builtin, topic_name)) return topic;
    DDS_Topic *topic = DDS_DomainParticipant_create_builtin_topic_disabledI(self, needs_enable, topic_name);
    set(created, topic != nullptr ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE);
    return topic;
}

// Empties the registry entry by storing null under the name. The topic itself is not deleted here,
// and a later lookup with create set can make a new one.
void DDS_DomainParticipant_forget_builtin_topicI(DDS_DomainParticipant *self, const char *topic_name) {
    DDS_Builtin_set_topicI(&self->builtin, topic_name, nullptr);
}

DDS_Boolean DDS_DomainParticipant_get_default_builtin_datareader_qosI(DDS_DomainParticipant *self,
                                                                      DDS_DataReaderQos *qos, const char *topic_name) {
    return DDS_Builtin_get_default_datareader_qosI(nullptr, qos, self, topic_name);
}

// Supplies the participant's own discovery record and the current worker, and passes the
// discovery's result code back unchanged.
int DDS_DomainParticipant_register_builtin_readerI(DDS_DomainParticipant *self, DDS_DataReader *reader) {
    return DDS_DomainParticipantDiscovery_register_builtin_readerI(&self->discovery, reader,
                                                                   qolv::participant::workerOf(self));
}

}  // extern "C"
