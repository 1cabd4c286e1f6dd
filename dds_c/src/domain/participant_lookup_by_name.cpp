// A participant's publishers, subscribers, writers and readers found by
// entity name.  A writer's (reader's) full name is "<publisher>::<writer>",
// or the writer's name alone for one of the implicit publisher, which a
// lookup never creates.
#include "dds_c/dds_c_domain_endpoints.h"
#include "dds_c/dds_c_publisher.h"
#include "dds_c/dds_c_subscriber.h"
#include "domain/domain_participant_groups.h"
#include "domain/domain_participant_impl.h"
#include "infrastructure/activity_scope.h"
#include "infrastructure/named_child_lookup.h"
#include "xml/entity_full_name.h"

// Resolves names in two stages: a group (publisher or subscriber) is searched among the
// participant's children, and an endpoint is then searched inside the group. Two templates hold
// the logic, and constant tables supply the functions and message words for each kind, so writers
// and readers share one path. The four exported functions only pick a table and pass their own
// name for the logs. An endpoint lookup with a two-part name comes back through the exported group
// lookup. Every failure ends in a null result.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

// The initializers are matched to the fields of ChildKind by position, so their order must follow
// that type. The table gives the generic search what it needs to list publishers, read the QoS of
// each and reach the name stored in it.
const qolv::ChildKind<DDS_DomainParticipant, DDS_Publisher, DDS_PublisherSeq, DDS_PublisherQos> kPublishers = {
    DDS_DomainParticipant_get_publishers,
    DDS_Publisher_get_qos,
    DDS_PublisherQos_initialize,
    DDS_PublisherQos_finalize,
    &DDS_PublisherQos::publisher_name,
    DDS_PublisherSeq_get_length,
    DDS_PublisherSeq_get,
    DDS_PublisherSeq_finalize,
    "Publishers",
    "PublisherQos"};

const qolv::ChildKind<DDS_DomainParticipant, DDS_Subscriber, DDS_SubscriberSeq, DDS_SubscriberQos> kSubscribers = {
    DDS_DomainParticipant_get_subscribers,
    DDS_Subscriber_get_qos,
    DDS_SubscriberQos_initialize,
    DDS_SubscriberQos_finalize,
    &DDS_SubscriberQos::subscriber_name,
    DDS_SubscriberSeq_get_length,
    DDS_SubscriberSeq_get,
    DDS_SubscriberSeq_finalize,
    "Subscribers",
    "SubscriberQos"};

// Validates the arguments, opens the activity scope and leaves the search to firstChildNamed. The
// entity name is kept in the QoS, which is why kind carries QoS functions and a member pointer as
// well as the list functions.
template <class Group, class Seq, class Qos>
Group *groupByName(const qolv::ChildKind<DDS_DomainParticipant, Group, Seq, Qos> &kind, DDS_DomainParticipant *self,
                   const char *name, const char *nameWord, const char *kindTag, const char *method) {
    if (self == nullptr || name == nullptr) {
        // When both arguments are null, only "self" is reported.
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : nameWord);
        return nullptr;
    }
    qolv::ActivityScope scope;
    // Must stay after the null check, since self->name is read here.
    scope.entity(self, "DP", self->name);
    scope.activity(DDS_ACTIVITY_LOOKUP_e, kindTag);
    return qolv::firstChildNamed(kind, self, &self->entity, name, SUBMODULE, method);
}

// How a writer (reader) is found from its full name.
template <class Group, class Endpoint>
struct EndpointRoad {
    // Called with null for both output flags and false for create_if_missing, so the function put
    // here has to accept null flags.
    Group *(*implicitGroupI)(DDS_DomainParticipant *participant, DDS_Boolean *created, DDS_Boolean *needs_enable,
                             DDS_Boolean create_if_missing);
    // Filled with the exported lookup of this kind, which checks its arguments again and opens its
    // own activity scope inside the caller's.
    Group *(*groupNamed)(DDS_DomainParticipant *participant, const char *name);
    Endpoint *(*endpointNamed)(Group *group, const char *name);
    const char *nameWord;
    const char *kindTag;
    const char *parseFailure;
    const char *tooManyNames;
};

// Positional like the tables above, and the two function pairs must belong together: the group
// type returned by the first two entries is the one that the third entry searches.
const EndpointRoad<DDS_Publisher, DDS_DataWriter> kWriterRoad = {
    DDS_DomainParticipant_get_implicit_publisherI,
    DDS_DomainParticipant_lookup_publisher_by_name,
    DDS_Publisher_lookup_datawriter_by_name,
    "datawriter_full_name",
    "DW",
    "Parse data writer full name: ",
    "Found more than two names in the data writer full name.\n"
    "Expected a maximum of two: <publisher_name>::<writer_name>"};

const EndpointRoad<DDS_Subscriber, DDS_DataReader> kReaderRoad = {
    DDS_DomainParticipant_get_implicit_subscriberI,
    DDS_DomainParticipant_lookup_subscriber_by_name,
    DDS_Subscriber_lookup_datareader_by_name,
    "datareader_full_name",
    "DR",
    "Parse data reader full name: ",
    "Found more than two names in the data reader full name.\n"
    "Expected a maximum of two: <subscriber_name>::<reader_name>"};

// Splits the full name, chooses the group from the number of parts, then asks that group for the
// endpoint. The template holds no writer or reader specifics; they all come from road, so a change
// here affects both kinds.
template <class Group, class Endpoint>
Endpoint *endpointByFullName(const EndpointRoad<Group, Endpoint> &road, DDS_DomainParticipant *self,
                             const char *fullName, const char *method) {
    if (self == nullptr || fullName == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : road.nameWord);
        return nullptr;
    }
    qolv::ActivityScope scope;
    scope.entity(self, "DP", self->name);
    scope.activity(DDS_ACTIVITY_LOOKUP_e, road.kindTag);
    DDS_EntityFullName names;
    DDS_EntityFullName_initialize(&names);
    // The text is parsed before any entity is looked up, so a malformed name is logged together
    // with the offending string and the participant is not searched.
    if (!DDS_EntityNameHelper_toEntityFullName(&names, fullName)) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_ss, road.parseFailure, fullName);
        return nullptr;
    }
    Group *group = nullptr;
    const char *endpointName = nullptr;
    // The level is the number of names found. "W" gives level 1, with "W" as name 0 looked up in
    // the implicit group; "P::W" gives level 2, with "P" as the group and "W" as name 1.
    switch (DDS_EntityFullName_getLevel(&names)) {
        case 1:  // the implicit group's, never created by a lookup
            // With creation switched off, a participant that has no implicit group yet yields null
            // here, and the lookup then ends as not found.
            group = road.implicitGroupI(self, nullptr, nullptr, DDS_BOOLEAN_FALSE);
            endpointName = DDS_EntityFullName_getName(&names, 0);
            break;
        case 2:
            // Name 0 is the group here, whereas at level 1 it is the endpoint.
            group = road.groupNamed(self, DDS_EntityFullName_getName(&names, 0));
            endpointName = DDS_EntityFullName_getName(&names, 1);
            break;
        default: DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_s, road.tooManyNames); return nullptr;
    }
    // A missing group gives null without a message from this function. The names object is still
    // in scope at this point, which matters because endpointName was obtained from it.
    return group != nullptr ? road.endpointNamed(group, endpointName) : nullptr;
}

}  // namespace

extern "C" {

// Also serves as the group step of the writer lookup through kWriterRoad, so a change in its
// result for an unknown name reaches that lookup too.
DDS_Publisher *DDS_DomainParticipant_lookup_publisher_by_name(DDS_DomainParticipant *self, const char *publisher_name) {
    return groupByName(kPublishers, self, publisher_name, "publisher_name", "Pu",
                       "DDS_DomainParticipant_lookup_publisher_by_name");
}

DDS_Subscriber *DDS_DomainParticipant_lookup_subscriber_by_name(DDS_DomainParticipant *self,
                                                                const char *subscriber_name) {
    return groupByName(kSubscribers, self, subscriber_name, "subscriber_name", "Su",
                       "DDS_DomainParticipant_lookup_subscriber_by_name");
}

DDS_DataWriter *DDS_DomainParticipant_lookup_datawriter_by_name(DDS_DomainParticipant *self,
                                                                const char *datawriter_full_name) {
    return endpointByFullName(kWriterRoad, self, datawriter_full_name,
                              "DDS_DomainParticipant_lookup_datawriter_by_name");
}

// Takes the same path as the writer lookup; only the table differs, so "S::R" searches subscriber
// "S" for reader "R".
DDS_DataReader *DDS_DomainParticipant_lookup_datareader_by_name(DDS_DomainParticipant *self,
                                                                const char *datareader_full_name) {
    return endpointByFullName(kReaderRoad, self, datareader_full_name,
                              "DDS_DomainParticipant_lookup_datareader_by_name");
}

}  // extern "C"
