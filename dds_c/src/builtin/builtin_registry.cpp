// The built-in entity registry's record: the references it keeps, the
// lookups and setters by topic name, the names it treats as built-in, the
// discovery topic kinds with their transforms, and the registration of
// the built-in types with a participant.
#include <atomic>
#include <cstring>

#include "builtin/builtin_registry.h"

#include "dds_c/dds_c_instance_state.h"
#include "builtin/service_request_channel.h"
#include "dds_c/dds_c_log.h"
#include "dds_c/dds_c_participant_builtin_topic_data.h"
#include "dds_c/dds_c_participant_generic_message.h"
#include "dds_c/dds_c_publication_builtin_topic_data.h"
#include "dds_c/dds_c_subscription_builtin_topic_data.h"
#include "dds_c/dds_c_topic_builtin_topic_data.h"
#include "dds_c/dds_c_datareader.h"
#include "domain/domain_participant_topics.h"
#include "infrastructure/noop_listeners.h"
#include "qolvcore/disc_builtin.h"
#include "runtime/log_private.h"

// Resolves built-in topic names against a per-participant record of entity pointers. A name goes
// through slotsOf, which yields pointers to members, and the topic and reader lookups and setters
// apply those to the record they are given, so both directions agree on the slot. Writers and the
// core service-request readers are picked by separate branches, and the subscribers by kind, with
// atomic access. The discovery topics also have a kind from 0 to 3 that indexes their transforms.
// Type registration comes before has_service_request_typeI can answer true.
#define SUBMODULE DDS_SUBMODULE_MASK_BUILTIN

extern "C" {

// The functions below compare against their own literals, not these variables, so changing a topic
// name here leaves slotsOf and the name tests matching the old spelling.
const char *DDS_PARTICIPANT_TOPIC_NAME = "DCPSParticipant";
const char *DDS_PARTICIPANT_BOOTSTRAP_TOPIC_NAME = "DISCParticipantBootstrap";
const char *DDS_PARTICIPANT_CONFIG_TOPIC_NAME = "DISCParticipantConfig";
const char *DDS_PARTICIPANT_TRUSTED_CONFIG_TOPIC_NAME = "DISCParticipantConfigSecure";
const char *DDS_PARTICIPANT_TRUSTED_TOPIC_NAME = "DCPSParticipantSecure";
const char *DDS_PARTICIPANT_MESSAGE_TOPIC_NAME = "DCPSParticipantMessage";
const char *DDS_PARTICIPANT_MESSAGE_TRUSTED_TOPIC_NAME = "DCPSParticipantMessageSecure";
const char *DDS_PARTICIPANT_PROXY_TOPIC_NAME = "DDSParticipantProxy";
const char *DDS_PARTICIPANT_STATE_TOPIC_NAME = "DDSParticipantState";
const char *DDS_TOPIC_TOPIC_NAME = "DCPSTopic";
const char *DDS_PUBLICATION_TOPIC_NAME = "DCPSPublication";
const char *DDS_PUBLICATION_TRUSTED_TOPIC_NAME = "DCPSPublicationSecure";
const char *DDS_SUBSCRIPTION_TOPIC_NAME = "DCPSSubscription";
const char *DDS_SUBSCRIPTION_TRUSTED_TOPIC_NAME = "DCPSSubscriptionSecure";
const char *DDS_PARTICIPANT_GENERIC_MESSAGE_TOPIC_NAME = "[ParticipantGenericMessage]";
const char *DDS_PARTICIPANT_STATELESS_MESSAGE_TOPIC_NAME = "DCPSParticipantStatelessMessage";
const char *DDS_PARTICIPANT_TRUSTED_VOLATILE_MESSAGE_TOPIC_NAME = "DCPSParticipantVolatileMessageSecure";
const char *DDS_VIRTUAL_SUBSCRIPTION_TOPIC_NAME = "DDSVirtualSubscription";
const char *DDS_SERVICE_REQUEST_TOPIC_NAME = "DDSServiceRequest";
const char *DDS_SERVICE_REQUEST_TRUSTED_TOPIC_NAME = "DDSServiceRequestSecure";
const char *DDS_INSTANCE_STATE_TOPIC_NAME = "DDSInstanceStateDataResponse";
const char *DDS_VirtualSubscriptionBuiltinTopicDataTYPENAME = "DDS_VirtualSubscriptionBuiltinTopicData";
// Registration, has_service_request_typeI and get_type_nameI all read this one variable, so the
// name a type is registered under is also the name it is looked up by.
const char *DDS_SERVICE_REQUEST_TYPE_NAME = "DDS_ServiceRequest";
const char *DDS_PARTICIPANT_GENERIC_MESSAGE_TYPE_NAME = "ParticipantGenericMessage";

// The data-on-readers callback of the meta subscriber: its readers each
// get their own data-available callback instead.
static void DDS_Builtin_onDataOnReaders(void *, DDS_Subscriber *subscriber) {
    // In DDS, a subscriber's data-on-readers callback takes precedence over the readers'
    // data-available callbacks. Passing the event on with notify_datareaders is what lets those
    // callbacks still run; its result is dropped because a listener has nobody to return it to.
    DDSLog_warn(SUBMODULE, "DDS_Builtin_onDataOnReaders", ZUV_LOG_ANY_s,
                "on_data_on_readers not supported for the builtin subscriber. Please contact the maintainers");
    (void)DDS_Subscriber_notify_datareaders(subscriber);
}

// The first member fills the nested reader listener with no-ops, leaving the data-on-readers
// callback as the one entry that does work.
const struct DDS_SubscriberListener DDS_BUILTIN_SUBSCRIBER_LISTENER_GLOBAL = {qolv::kNoopDataReaderListener,
                                                                              DDS_Builtin_onDataOnReaders};
const struct DDS_TopicListener DDS_BUILTIN_TOPIC_LISTENER_GLOBAL = qolv::kNoopTopicListener;

}  // extern "C"

namespace {

// A null name matches nothing, which lets the callers below take null without a check of their
// own. The reserved name must not be null.
bool same(const char *name, const char *reserved) { return name != nullptr && std::strcmp(name, reserved) == 0; }

// The slots a topic name selects in the record; null where the name has
// none.
struct Slots {
    // Pointers to members rather than to entities, so one static table serves every record; they
    // are applied with self->*. Null means that the name has no such slot, not that the slot is
    // empty.
    DDS_Topic *DDS_Builtin::*topic = nullptr;
    DDS_DataReader *DDS_Builtin::*reader = nullptr;
    // When false, set_topicI stores the topic and returns 0, yet lookup_topicI still answers null
    // for that name.
    bool lookupTopic = true;  // the internal topics are set only
};

Slots slotsOf(const char *name) {
    struct Entry {
        const char *name;
        Slots slots;
    };
    // "DDSServiceRequest" selects the user reader; the two core readers of the service-request
    // channel have no entry and come from DDS_Builtin_get_core_service_request_reader. Entries
    // that give a single member leave the reader null, so those names take a topic but refuse a
    // reader.
    static const Entry kEntries[] = {
        {"DCPSParticipant", {&DDS_Builtin::participant_topic, &DDS_Builtin::participant_reader}},
        {"DCPSPublication", {&DDS_Builtin::publication_topic, &DDS_Builtin::publication_reader}},
        {"DCPSSubscription", {&DDS_Builtin::subscription_topic, &DDS_Builtin::subscription_reader}},
        {"DCPSTopic", {&DDS_Builtin::topic_topic, &DDS_Builtin::topic_reader}},
        {"DDSServiceRequest", {&DDS_Builtin::service_request_topic, &DDS_Builtin::service_request_user_reader}},
        {"DCPSParticipantStatelessMessage",
         {&DDS_Builtin::stateless_message_topic, &DDS_Builtin::stateless_message_reader}},
        {"DCPSParticipantVolatileMessageSecure",
         {&DDS_Builtin::volatile_message_secure_topic, &DDS_Builtin::volatile_message_secure_reader}},
        {"PRESServiceRequest", {&DDS_Builtin::internal_service_request_topic, nullptr, false}},
        {"PRESServiceRequestSecure", {&DDS_Builtin::internal_secure_service_request_topic, nullptr, false}},
        {"PRESInstanceStateDataResponse", {&DDS_Builtin::instance_state_response_topic}},
        {"PRESInstanceStateDataResponseSecure", {&DDS_Builtin::secure_instance_state_response_topic}},
        {"DDSInstanceStateDataResponse", {&DDS_Builtin::user_instance_state_response_topic}},
    };
    // The names are distinct, so the order of the entries does not affect the result.
    for (const Entry &e : kEntries) {
        if (same(name, e.name)) return e.slots;
    }
    // Both members stay null for an unknown or null name; lookups turn that into null and setters
    // into 1.
    return {};
}

// Indexed by the kind that DDS_Builtin_get_topic_kindI reports, so the order must match
// kDiscoveryTopics there: participant 0, publication 1, subscription 2, topic 3.
constexpr DISCBuiltinTopicTransform kTransforms[] = {
    DDS_ParticipantBuiltinTopicDataTransform,
    DDS_PublicationBuiltinTopicDataTransform,
    DDS_SubscriptionBuiltinTopicDataTransform,
    DDS_TopicBuiltinTopicDataTransform,
};

}  // namespace

extern "C" {

// Value-initialization nulls every pointer, clears the instance-state listener and sets the
// service id to 0, which stands for every service id. Entities the record pointed at are not
// deleted, since the participant owns them.
void DDS_Builtin_initializeI(DDS_Builtin *self) { *self = DDS_Builtin{}; }

// Forgets references without deleting anything. With all set, the whole record is reset except the
// service id; otherwise just the members listed below are nulled.
void DDS_Builtin_set_entities_nullI(DDS_Builtin *self, DDS_Boolean all) {
    // Read before the reset, which would turn a chosen id into 0: a reader limited to service 7
    // would otherwise come back as one for every service.
    const DDS_Long serviceId = self->user_reader_service_id;
    if (all) {
        DDS_Builtin_initializeI(self);
        self->user_reader_service_id = serviceId;
        return;
    }
    // What stays in this branch: the internal and secure-channel topics, the core service-request
    // and message readers, all the writers, the service id and the instance-state listener.
    self->service_request_topic = nullptr;
    self->service_request_user_reader = nullptr;
    self->user_instance_state_response_topic = nullptr;
    self->subscriber = nullptr;
    self->meta_subscriber = nullptr;
    self->publisher = nullptr;
    self->participant_topic = self->publication_topic = self->subscription_topic = self->topic_topic = nullptr;
    self->participant_reader = self->publication_reader = self->subscription_reader = self->topic_reader = nullptr;
}

// The subscribers are looked up without the lock their making holds
// (listener threads look while the application's thread makes one): the
// slot is read and written whole, and a subscriber found is one made.
DDS_Subscriber *DDS_Builtin_lookup_subscriberI(const DDS_Builtin *self, DDS_Long kind) {
    // Any kind other than the meta subscriber's selects the ordinary subscriber; an unknown kind
    // is not rejected.
    DDS_Subscriber *const &slot = kind == DDS_BUILTIN_META_SUBSCRIBER_KIND ? self->meta_subscriber : self->subscriber;
    // The acquire load pairs with the release store in set_subscriberI, so a thread that sees the
    // pointer also sees what was written to the subscriber before it was stored. The const_cast is
    // there because atomic_ref is given a non-const object; nothing is modified.
    return std::atomic_ref<DDS_Subscriber *>(const_cast<DDS_Subscriber *&>(slot)).load(std::memory_order_acquire);
}

void DDS_Builtin_set_subscriberI(DDS_Builtin *self, DDS_Long kind, DDS_Subscriber *subscriber) {
    DDS_Subscriber *&slot = kind == DDS_BUILTIN_META_SUBSCRIBER_KIND ? self->meta_subscriber : self->subscriber;
    // Store the subscriber once it is ready for use: lookups on other threads can return it from
    // this point on.
    std::atomic_ref<DDS_Subscriber *>(slot).store(subscriber, std::memory_order_release);
}

DDS_Topic *DDS_Builtin_lookup_topicI(const DDS_Builtin *self, const char *topic_name) {
    const Slots s = slotsOf(topic_name);
    // Null has three causes here: a name without a topic slot, a set-only internal topic, or a
    // slot not filled yet.
    return s.topic != nullptr && s.lookupTopic ? self->*s.topic : nullptr;
}

// Returns 1 and leaves the record alone when the name has no topic slot, otherwise 0. The old
// pointer is simply overwritten, so passing null clears the slot.
int DDS_Builtin_set_topicI(DDS_Builtin *self, const char *topic_name, DDS_Topic *topic) {
    const Slots s = slotsOf(topic_name);
    if (s.topic == nullptr) return 1;
    self->*s.topic = topic;
    return 0;
}

DDS_DataReader *DDS_Builtin_lookup_datareaderI(const DDS_Builtin *self, const char *topic_name) {
    const Slots s = slotsOf(topic_name);
    return s.reader != nullptr ? self->*s.reader : nullptr;
}

// Fails for more names than set_topicI does: "DDSInstanceStateDataResponse" has a topic slot, so
// its topic is accepted with 0, but a reader for it is refused with 1.
int DDS_Builtin_set_datareaderI(DDS_Builtin *self, const char *topic_name, DDS_DataReader *reader) {
    const Slots s = slotsOf(topic_name);
    if (s.reader == nullptr) return 1;
    self->*s.reader = reader;
    return 0;
}

// The secure flag matters for "DDSServiceRequest" alone, which has a writer of each sort; the two
// message topics ignore it. Discovery topics have no writer in the record and give null.
DDS_DataWriter *DDS_Builtin_lookup_datawriterI(const DDS_Builtin *self, const char *topic_name, DDS_Boolean secure) {
    if (same(topic_name, "DDSServiceRequest")) {
        return secure ? self->secure_service_request_writer : self->service_request_writer;
    }
    if (same(topic_name, "DCPSParticipantStatelessMessage")) return self->stateless_message_writer;
    if (same(topic_name, "DCPSParticipantVolatileMessageSecure")) return self->volatile_message_secure_writer;
    return nullptr;
}

// These differ from the reader that lookup_datareaderI finds under "DDSServiceRequest", which is
// the user's.
DDS_DataReader *DDS_Builtin_get_core_service_request_reader(const DDS_Builtin *self, DDS_Boolean secure) {
    return secure ? self->secure_service_request_reader : self->service_request_reader;
}

// Narrower than the slot table: the PRES names and "DDSInstanceStateDataResponse" have slots but
// answer false here.
DDS_Boolean DDS_Builtin_is_builtin_topicI(const char *topic_name) {
    static const char *const kNames[] = {"DCPSParticipant",
                                         "DCPSTopic",
                                         "DCPSPublication",
                                         "DCPSSubscription",
                                         "DDSServiceRequest",
                                         "DCPSParticipantStatelessMessage",
                                         "DCPSParticipantVolatileMessageSecure"};
    for (const char *name : kNames) {
        if (same(topic_name, name)) return DDS_BOOLEAN_TRUE;
    }
    return DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_Builtin_is_secure_channel_topicI(const char *topic_name) {
    return same(topic_name, "DCPSParticipantStatelessMessage") ||
                   same(topic_name, "DCPSParticipantVolatileMessageSecure")
               ? DDS_BOOLEAN_TRUE
               : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_Builtin_is_builtin_internal_topicI(const char *topic_name) {
    // Needed because the name goes straight to DISCBuiltin_isBuiltinTopicName, ahead of the
    // comparisons that tolerate null.
    if (topic_name == nullptr) return DDS_BOOLEAN_FALSE;
    return DISCBuiltin_isBuiltinTopicName(topic_name) || same(topic_name, "PRESServiceRequest") ||
                   same(topic_name, "PRESServiceRequestSecure") || same(topic_name, "PRESInstanceStateDataResponse") ||
                   same(topic_name, "PRESInstanceStateDataResponseSecure")
               ? DDS_BOOLEAN_TRUE
               : DDS_BOOLEAN_FALSE;
}

// The core's "PRESServiceRequest" gets the message kind, 138, while the user-facing
// "DDSServiceRequest" gets 63. Unknown and null names also get 63, so the result does not show
// that a name is built-in.
DDS_UnsignedLong DDS_Builtin_get_topic_suffixI(const char *topic_name) {
    const bool message = same(topic_name, "DCPSParticipantStatelessMessage") ||
                         same(topic_name, "DCPSParticipantVolatileMessageSecure") ||
                         same(topic_name, "PRESServiceRequest") || same(topic_name, "PRESServiceRequestSecure");
    return message ? DDS_BUILTIN_MESSAGE_TOPIC_KIND : DDS_BUILTIN_TOPIC_KIND;
}

DDS_Boolean DDS_Builtin_get_topic_kindI(DDS_Long *kind, const char *topic_name) {
    static const char *const kDiscoveryTopics[] = {"DCPSParticipant", "DCPSPublication", "DCPSSubscription",
                                                   "DCPSTopic"};
    // The position in the array is the kind, so "DCPSSubscription" yields 2. When nothing matches,
    // *kind is left unwritten and the caller must test the result first.
    for (DDS_Long k = 0; k < 4; ++k) {
        if (same(topic_name, kDiscoveryTopics[k])) {
            *kind = k;
            return DDS_BOOLEAN_TRUE;
        }
    }
    return DDS_BOOLEAN_FALSE;
}

DISCBuiltinTopicTransform DDS_Builtin_get_transform_functionI(DDS_Long kind) {
    // The unsigned cast turns a negative kind into a large value, -1 into 4294967295, so one
    // comparison rejects both ends. The bound has to grow with kTransforms.
    if (static_cast<DDS_UnsignedLong>(kind) > 3) return nullptr;
    return kTransforms[kind];
}

const char *DDS_Builtin_get_type_nameI(const char *topic_name) {
    if (same(topic_name, "DCPSParticipant")) return DDS_PARTICIPANT_TYPE_NAME;
    if (same(topic_name, "DCPSPublication")) return DDS_PUBLICATION_TYPE_NAME;
    if (same(topic_name, "DCPSSubscription")) return DDS_SUBSCRIPTION_TYPE_NAME;
    if (same(topic_name, "DCPSTopic")) return DDS_TOPIC_TYPE_NAME;
    // The user, core and secure service-request topics share one type, so a single registration
    // serves all three.
    if (same(topic_name, "DDSServiceRequest") || same(topic_name, "PRESServiceRequest") ||
        same(topic_name, "PRESServiceRequestSecure")) {
        return DDS_SERVICE_REQUEST_TYPE_NAME;
    }
    if (same(topic_name, "DCPSParticipantStatelessMessage") ||
        same(topic_name, "DCPSParticipantVolatileMessageSecure")) {
        return DDS_PARTICIPANT_GENERIC_MESSAGE_TYPE_NAME;
    }
    if (same(topic_name, "PRESInstanceStateDataResponse") || same(topic_name, "PRESInstanceStateDataResponseSecure") ||
        same(topic_name, "DDSInstanceStateDataResponse")) {
        return DDS_InstanceStateDataResponseTYPENAME;
    }
    // Null marks a name with no type known here, a null name included.
    return nullptr;
}

const void *DDS_Builtin_get_forwarderI(void) { return &DDS_BUILTIN_CHANNEL_FORWARDER; }

// Turns true once register_typesI has registered the service-request type, whichever value its all
// flag had. A null participant counts as not having the type.
DDS_Boolean DDS_Builtin_has_service_request_typeI(DDS_DomainParticipant *participant) {
    return participant != nullptr &&
                   DDS_DomainParticipant_get_type_pluginI(participant, DDS_SERVICE_REQUEST_TYPE_NAME) != nullptr
               ? DDS_BOOLEAN_TRUE
               : DDS_BOOLEAN_FALSE;
}

// Without all, the four discovery types are skipped; the service-request and generic message types
// are registered either way. The first failure ends the call with its code, and types registered
// before it are not withdrawn.
DDS_ReturnCode_t DDS_Builtin_register_typesI(DDS_DomainParticipant *participant, DDS_Boolean all) {
    if (all) {
        using Register = DDS_ReturnCode_t (*)(DDS_DomainParticipant *, const char *);
        const struct {
            Register registerType;
            const char *typeName;
        } kTypes[] = {
            {DDS_ParticipantBuiltinTopicDataTypeSupport_register_type, DDS_PARTICIPANT_TYPE_NAME},
            {DDS_PublicationBuiltinTopicDataTypeSupport_register_type, DDS_PUBLICATION_TYPE_NAME},
            {DDS_SubscriptionBuiltinTopicDataTypeSupport_register_type, DDS_SUBSCRIPTION_TYPE_NAME},
            {DDS_TopicBuiltinTopicDataTypeSupport_register_type, DDS_TOPIC_TYPE_NAME},
        };
        for (const auto &t : kTypes) {
            const DDS_ReturnCode_t rc = t.registerType(participant, t.typeName);
            if (rc != DDS_RETCODE_OK) return rc;
        }
    }
    const DDS_ReturnCode_t rc = DDS_ServiceRequestTypeSupport_register_type(participant, DDS_SERVICE_REQUEST_TYPE_NAME);
    if (rc != DDS_RETCODE_OK) return rc;
    return DDS_ParticipantGenericMessageTypeSupport_register_type(participant,
                                                                  DDS_PARTICIPANT_GENERIC_MESSAGE_TYPE_NAME);
}

// Packs count strings into buffers supplied by the caller and moves both cursors past what was
// used, so successive calls can share the buffers. For {"ab", "c"} it writes 5 characters,
// terminators included, and moves *chars by 5 and *slots by 2. The caller must provide enough
// room, as nothing is checked, and no string may be null.
DDS_Boolean DDS_Builtin_copy_to_string_seq_from_pointersI(DDS_StringSeq *seq, const char *const *strings, char ***slots,
                                                          char **chars, DDS_Long count) {
    // The sequence borrows the pointer array instead of copying it, so the entries filled in below
    // show through it, and both buffers must outlive the loan. If the loan fails, neither cursor
    // has moved.
    if (!DDS_StringSeq_loan_contiguous(seq, *slots, count, count)) return DDS_BOOLEAN_FALSE;
    for (DDS_Long i = 0; i < count; ++i) {
        // Counts the terminating zero, so the copy carries it and the next string starts right
        // after it.
        const size_t length = std::strlen(strings[i]) + 1;
        std::memcpy(*chars, strings[i], length);
        (*slots)[i] = *chars;
        *chars += length;
    }
    *slots += count;
    return DDS_BOOLEAN_TRUE;
}

}  // extern "C"
